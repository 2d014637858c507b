// Placeholder until the readers land: the reader choice only.
#include "textimport/ConvertText.h"

#include "base/Error.h"

namespace quillory {
namespace {
bool endsWith(const std::string& s, std::string_view end) { return s.ends_with(end); }
}  // namespace

ConvertText::ConvertText(std::string filename_, std::string encoding_)
    : filename(std::move(filename_)), encoding(std::move(encoding_)) {
  if (endsWith(filename, ".txt") || endsWith(filename, ".md")) txt = read_txt();
  else if (endsWith(filename, ".docx")) txt = read_docx();
  else if (endsWith(filename, ".odt")) txt = read_odt();
  else if (filename.starts_with("http")) txt = read_html();
  else if (endsWith(filename, ".html") || endsWith(filename, ".htm")) txt = read_html();
  else if (endsWith(filename, ".pdf")) txt = read_pdf();
}

std::string ConvertText::read_txt() const { throw Error("not yet"); }
std::string ConvertText::read_odt() const { throw Error("not yet"); }
std::string ConvertText::read_docx() const { throw Error("not yet"); }
std::string ConvertText::read_html() const { throw Error("not yet"); }
std::string ConvertText::read_pdf() const { throw Error("not yet"); }

}  // namespace quillory
