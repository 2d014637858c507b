/*
 * Loads a PDF from memory with poppler, refuses one that is too large, unreadable or locked, then
 * walks its pages in order and appends their UTF-8 text to one string; a single page that cannot
 * be opened ends the whole extraction with an error.
 */
#include "textimport/PdfText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <climits>
#include <memory>

#include "base/Error.h"

namespace quillory {
namespace {

void ignoreDiagnostic(const std::string&, void*) {}

[[noreturn]] void fail(const std::string& sourceName, const std::string& reason) {
  throw Error("Cannot read PDF file \"" + sourceName + "\": " + reason + ".");
}

}  // namespace

std::string pdfText(std::string_view pdf, const std::string& sourceName) {
  // A static initialiser runs once per process, so the first call installs the handler before it
  // loads a document and later calls skip it.
  static const bool silenced = (poppler::set_debug_error_function(ignoreDiagnostic, nullptr), true);
  (void)silenced;
  // The loader takes its length as an int, so a larger size would not survive the cast below.
  if (pdf.size() > static_cast<std::size_t>(INT_MAX)) fail(sourceName, "the file is too large");
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (!document) fail(sourceName, "it is damaged or not a PDF document");
  if (document->is_locked()) fail(sourceName, "it is encrypted and needs a password");
  std::string text;
  const int pageCount = document->pages();
  for (int index = 0; index < pageCount; ++index) {
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) fail(sourceName, "its page " + std::to_string(index + 1) + " cannot be read");
    const poppler::byte_array utf8 = page->text().to_utf8();
    std::string_view pageText(utf8.data(), utf8.size());
    // The extractor closes every page with a form feed; it marks the page's end, not its text.
    if (pageText.ends_with('\f')) pageText.remove_suffix(1);
    text += pageText;
  }
  return text;
}

}  // namespace quillory
