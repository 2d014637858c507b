// The text of a PDF document: the extracted text of each page, in page order, with no separator.
//
// The exact text of a page (line breaks, spaces, reading order) is the PDF library's, without the
// form feed that it puts at the end of every page. Failures are thrown as quillory::Error naming
// the source: a damaged or non-PDF file, an encrypted document that needs a password, a file too
// large to load. A PDF without a text layer gives the empty text. The PDF library's own
// diagnostics are kept off stderr.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// `pdf` holds the bytes of the PDF file; `sourceName` is used in messages only.
std::string pdfText(std::string_view pdf, const std::string& sourceName);

}  // namespace quillory
