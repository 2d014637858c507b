// Fuzzes the HTML side of a crawl: a page's raw bytes decoded and turned into text (from the
// parser's events and, as a check, from the walk over the parsed tree: both must give one text),
// its links listed with the parser's own encoding detection and resolved against an address.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Utf8.h"
#include "textimport/Encodings.h"
#include "textimport/HtmlText.h"
#include "textimport/LinkLister.h"
#include "textimport/UrlResolve.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string page = quillory::decodeText(bytes, "utf_8", quillory::OnInvalid::kReplace);
  const std::string text = quillory::extract_text(page);
  const quillory::HtmlDocument doc = quillory::parse_html(page);
  if (text != quillory::extract_text(xmlDocGetRootElement(doc.get()))) std::abort();
  if (!quillory::utf8::isValid(text)) std::abort();
  for (const std::string& link : quillory::listLinks(bytes))
    (void)quillory::resolveReference("http://h/a/b.html?q", link);
  return 0;
}
