#include "textimport/ConvertText.h"

#include "base/Error.h"
#include "textimport/DocxText.h"
#include "textimport/PdfText.h"
#include "textimport/TextFile.h"

namespace quillory {

ConvertText::Reader ConvertText::readerFor(const std::string& filename) {
  const auto endsWith = [&](std::string_view ending) { return filename.ends_with(ending); };
  if (endsWith(".txt") || endsWith(".md")) return Reader::kTxt;
  if (endsWith(".docx")) return Reader::kDocx;
  if (endsWith(".odt")) return Reader::kOdt;
  if (filename.starts_with("http")) return Reader::kWebPage;
  if (endsWith(".html") || endsWith(".htm")) return Reader::kHtmlFile;
  if (endsWith(".pdf")) return Reader::kPdf;
  return Reader::kNone;
}

ConvertText::ConvertText(std::string filename_, std::string encoding_)
    : filename(std::move(filename_)), encoding(std::move(encoding_)) {
  switch (readerFor(filename)) {
    case Reader::kTxt:
      txt = read_txt();
      break;
    case Reader::kDocx:
      txt = read_docx();
      break;
    case Reader::kOdt:
      txt = read_odt();
      break;
    case Reader::kWebPage:
    case Reader::kHtmlFile:
      txt = read_html();
      break;
    case Reader::kPdf:
      txt = read_pdf();
      break;
    case Reader::kNone:
      break;
  }
}

std::string ConvertText::read_txt() const { return readTextFile(filename, encoding); }

std::string ConvertText::read_odt() const {
  throw Error("ODT files cannot be read yet: \"" + filename + "\".");
}

std::string ConvertText::read_docx() const { return docxText(readFileBytes(filename), filename); }

std::string ConvertText::read_html() const {
  throw Error("HTML files and web pages cannot be read yet: \"" + filename + "\".");
}

std::string ConvertText::read_pdf() const { return pdfText(readFileBytes(filename), filename); }

}  // namespace quillory
