#include "base/WhiteSpace.h"

#include "base/Utf8.h"

namespace quillory {
namespace {

// The length in bytes of the white-space character that starts at text[pos], or 0. Every byte
// that is no continuation byte starts a character (a malformed sequence is read one byte at a
// time), and the white space outside ASCII begins with one of four lead bytes.
struct WhiteSpaceStarts {
  bool may[256] = {};
  constexpr WhiteSpaceStarts() {
    for (unsigned byte = 0; byte < 0x80; ++byte) may[byte] = isAsciiWhiteSpace(byte);
    may[0xC2] = may[0xE1] = may[0xE2] = may[0xE3] = true;
  }
  static constexpr bool isAsciiWhiteSpace(unsigned byte) {
    return (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x20);
  }
};
constexpr WhiteSpaceStarts kStarts;

inline bool mayStartWhiteSpace(char byte) { return kStarts.may[static_cast<unsigned char>(byte)]; }

std::size_t whiteSpaceAt(std::string_view text, std::size_t pos) {
  if (!mayStartWhiteSpace(text[pos])) return 0;
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return 1;
  std::size_t next = pos;
  return isWhiteSpace(utf8::decode(text, next)) ? next - pos : 0;
}

// Whether collapsing leaves text as it is: its only white space is single spaces between other
// characters (the common case, read in one pass without decoding).
bool isCollapsed(std::string_view text) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
  bool afterSpace = false;
  for (const char byte : text) {
    if (byte == ' ') {
      if (afterSpace) return false;
      afterSpace = true;
    } else {
      if (mayStartWhiteSpace(byte)) return false;
      afterSpace = false;
    }
  }
  return true;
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
  if (isCollapsed(text)) return std::string(text);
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
    // On to the next run of white space; a single space before a byte that starts none stays.
    std::size_t end = pos + 1;
    while (end < trimmed.size()) {
      const char byte = trimmed[end];
      if (!mayStartWhiteSpace(byte)) {
        ++end;
      } else if (byte == ' ' && end + 1 < trimmed.size() && !mayStartWhiteSpace(trimmed[end + 1])) {
        end += 2;
      } else if (whiteSpaceAt(trimmed, end) == 0) {
        ++end;
      } else {
        break;
      }
    }
    out.append(trimmed, pos, end - pos);
    pos = end;
  }
  return out;
}

}  // namespace quillory
