// Decoding bytes in one of the program's encodings into UTF-8.
//
// Encoding names are those of the encoding menu ("utf_8", "utf_16", "iso8859_1" ... "big5") plus
// "utf-8", the default of callers that name none. Each stands for the standard encoding of that
// name, checked against the published mapping tables (bytes those tables leave undefined are
// invalid, never turned into control characters).
//
// Byte-order marks: "utf_8" and "utf-8" keep a leading BOM as U+FEFF in the text; "utf_16" takes
// the byte order from a leading BOM, removes it, and reads little-endian without one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory {

enum class OnInvalid {
  kFail,     // throw quillory::Error naming the byte offset of the first invalid sequence
  kReplace,  // put U+FFFD in place of each invalid sequence
};

// The names decodeText accepts: the encoding menu's nineteen in menu order, then "iso8859_15"
// (offered by the command line only), then "utf-8".
const std::vector<std::string>& encodingNames();

bool isKnownEncoding(std::string_view name);

// Decodes bytes in the named encoding. Throws quillory::Error for an unknown encoding name, and
// for invalid bytes when onInvalid is kFail. The result is always well-formed UTF-8. Line ends are
// left as they are.
std::string decodeText(std::string_view bytes, std::string_view encoding, OnInvalid onInvalid);

}  // namespace quillory
