#include "textimport/ConvertText.h"

#include "base/Error.h"
#include "textimport/DocxText.h"
#include "textimport/PdfText.h"
#include "textimport/TextFile.h"

namespace quillory {

ConvertText::ConvertText(std::string filename_, std::string encoding_)
    : filename(std::move(filename_)), encoding(std::move(encoding_)) {
  const auto endsWith = [this](std::string_view ending) { return filename.ends_with(ending); };
  if (endsWith(".txt") || endsWith(".md")) {
    txt = read_txt();
  } else if (endsWith(".docx")) {
    txt = read_docx();
  } else if (endsWith(".odt")) {
    txt = read_odt();
  } else if (filename.starts_with("http")) {
    txt = read_html();
  } else if (endsWith(".html") || endsWith(".htm")) {
    txt = read_html();
  } else if (endsWith(".pdf")) {
    txt = read_pdf();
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
