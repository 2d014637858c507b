// Fuzz target of the DOCX reader. The first byte of an input chooses its form:
//   even: the rest is the package as it is, so the ZIP layer is fuzzed;
//   odd:  the rest is "word/document.xml", a NUL byte and "_rels/.rels" (without a NUL byte, only
//         the document), packed here into a package, so that mutations reach the XML parser, the
//         lookup of the main part and the walk over the body.
// The text that comes out must be valid UTF-8, as the store takes nothing else. A quillory::Error
// is the expected outcome for most inputs; anything else (a crash, a sanitizer report, another
// exception, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "StoredPackage.h"
#include "base/Error.h"
#include "base/Utf8.h"
#include "textimport/DocxText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string package;
  if ((data[0] & 1) == 0) {
    package = input;
  } else {
    const std::size_t split = input.find('\0');
    const std::string_view document = input.substr(0, split);
    if (split == std::string_view::npos) {
      package = quillory::fuzz::storedPackage({{"word/document.xml", document}});
    } else {
      package = quillory::fuzz::storedPackage(
          {{"word/document.xml", document}, {"_rels/.rels", input.substr(split + 1)}});
    }
  }
  try {
    const std::string text = quillory::docxText(package, "fuzz.docx", std::size_t{4} << 20);
    if (!quillory::utf8::isValid(text)) std::abort();
  } catch (const quillory::Error&) {
  }
  return 0;
}
