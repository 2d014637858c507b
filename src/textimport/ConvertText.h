// ConvertText: turns one source (a local file or a web address) into plain UTF-8 text.
//
// The reader is chosen from the source name alone, letter case counting, first match wins:
//   ends with ".txt" or ".md"   -> read_txt (strict decoding in `encoding`)
//   ends with ".docx"           -> read_docx
//   ends with ".odt"            -> read_odt
//   begins with "http"          -> read_html as a web address
//   ends with ".html" / ".htm"  -> read_html as a local file
//   ends with ".pdf"            -> read_pdf
//   anything else               -> no reader; txt is empty (not an error)
//
// Construction converts at once and throws quillory::Error when the source cannot be read (missing
// or unreadable file, bytes invalid in the encoding, a broken document, an unknown encoding name).
// The message names the source. A supported source that holds no text gives the empty text.
// stopRequested, when given, is asked while a web page is fetched and ends the fetch (an Error of
// kind Stopped, HttpClient.h); other sources do not ask it.
#pragma once

#include <string>

#include "textimport/HttpClient.h"

namespace quillory {

class ConvertText {
 public:
  explicit ConvertText(std::string filename = "", std::string encoding = "utf-8",
                       const StopRequest& stopRequested = {});

  enum class Reader { kTxt, kDocx, kOdt, kWebPage, kHtmlFile, kPdf, kNone };
  // The reader that the table above chooses for a source name; kNone when there is none.
  static Reader readerFor(const std::string& filename);

  std::string filename;  // the source name exactly as given
  std::string encoding;  // encoding name for plain-text and HTML sources
  std::string txt;       // the converted text, set by the constructor
  long webStatus = 0;    // the status of a web page's answer (after redirects); 0 for other sources

 private:
  std::string read_txt() const;
  std::string read_odt() const;
  std::string read_docx() const;
  std::string read_html(const StopRequest& stopRequested);  // sets webStatus
  std::string read_pdf() const;
};

}  // namespace quillory
