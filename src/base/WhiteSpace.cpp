#include "base/WhiteSpace.h"

#include "base/Utf8.h"

namespace quillory {
namespace {

// The length in bytes of the white-space character that starts at text[pos], or 0. Every byte
// that is no continuation byte starts a character (a malformed sequence is read one byte at a
// time), and the white space outside ASCII begins with one of four lead bytes.
std::size_t whiteSpaceAt(std::string_view text, std::size_t pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return isWhiteSpace(byte) ? 1 : 0;
  if (byte != 0xC2 && byte != 0xE1 && byte != 0xE2 && byte != 0xE3) return 0;
  std::size_t next = pos;
  return isWhiteSpace(utf8::decode(text, next)) ? next - pos : 0;
}

}  // namespace

bool isWhiteSpace(char32_t cp) {
  if (cp <= 0x20) return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20);
  if (cp < 0x85) return false;
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = whiteSpaceAt(text, begin);
    if (length == 0) break;
    begin += length;
  }
  // From the back: a white-space character of k bytes ends the text when it starts k bytes
  // before its end (white space is at most 3 bytes long).
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t length = 1;
    while (length <= 3 && length <= end - begin && whiteSpaceAt(text, end - length) != length)
      ++length;
    if (length > 3 || length > end - begin) break;
    end -= length;
  }
  return text.substr(begin, end - begin);
}

std::string collapseWhiteSpace(std::string_view text) {
  const std::string_view trimmed = trimWhiteSpace(text);
  std::string out;
  out.reserve(trimmed.size());
  for (std::size_t pos = 0; pos < trimmed.size();) {
    std::size_t length = whiteSpaceAt(trimmed, pos);
    if (length > 0) {
      // A trimmed text ends in no white space, so a word follows the run.
      while (length > 0) {
        pos += length;
        length = whiteSpaceAt(trimmed, pos);
      }
      out += ' ';
    }
    std::size_t end = pos + 1;
    while (end < trimmed.size() && whiteSpaceAt(trimmed, end) == 0) ++end;
    out.append(trimmed, pos, end - pos);
    pos = end;
  }
  return out;
}

}  // namespace quillory
