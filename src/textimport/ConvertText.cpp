/*
 * Turns one named source into text while the object is being constructed: the name picks a reader,
 * and the matching read method loads the source and passes it to the parser or decoder for its
 * format. The result is in txt when the constructor returns, so there is no separate conversion
 * step to call. A failure in a reader leaves the constructor as an exception, and no object then
 * exists.
 */
#include "textimport/ConvertText.h"

#include "base/Error.h"
#include "textimport/DocxText.h"
#include "textimport/Encodings.h"
#include "textimport/HtmlText.h"
#include "textimport/HttpClient.h"
#include "textimport/OdtText.h"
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

// The parameters are moved from before the body runs, so the body and the readers work on the
// members.
ConvertText::ConvertText(std::string filename_, std::string encoding_,
                         const StopRequest& stopRequested)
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
      txt = read_html(stopRequested);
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
  return removeElementMarkers(OpenDocumentTextFile(filename).toString());
}

std::string ConvertText::read_docx() const { return docxText(readFileBytes(filename), filename); }

std::string ConvertText::read_html(const StopRequest& stopRequested) {
  // A web page is decoded whatever it declares, and never fails on invalid bytes; a local file is
  // decoded strictly, as a plain-text file.
  if (readerFor(filename) == Reader::kWebPage) {
    const HttpResponse response = httpGet(filename, {}, {}, stopRequested);
    // The status is only recorded, not judged here: the body becomes text whatever its value.
    webStatus = response.status;
    return extract_text(decodeText(response.body, encoding, OnInvalid::kReplace));
  }
  return extract_text(readTextFile(filename, encoding));
}

std::string ConvertText::read_pdf() const { return pdfText(readFileBytes(filename), filename); }

}  // namespace quillory
