#include "base/WhiteSpace.h"

#include "base/Utf8.h"

namespace quillory {

bool isWhiteSpace(char32_t cp) {
  if (cp <= 0x20) return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20);
  if (cp < 0x85) return false;
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view trimWhiteSpace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto byte = static_cast<unsigned char>(text[begin]);
    if (byte < 0x80) {
      if (!isWhiteSpace(byte)) break;
      ++begin;
      continue;
    }
    std::size_t next = begin;
    if (!isWhiteSpace(utf8::decode(text, next))) break;
    begin = next;
  }
  // From the back while the text ends in ASCII (a byte below 0x80 always starts a character);
  // past a non-ASCII end, the characters are read from the front.
  std::size_t end = text.size();
  while (end > begin && static_cast<unsigned char>(text[end - 1]) < 0x80) {
    if (!isWhiteSpace(static_cast<unsigned char>(text[end - 1])))
      return text.substr(begin, end - begin);
    --end;
  }
  if (end == begin) return text.substr(begin, 0);
  const std::size_t asciiEnd = end;
  end = begin;
  for (std::size_t pos = begin; pos < asciiEnd;) {
    if (!isWhiteSpace(utf8::decode(text, pos))) end = pos;
  }
  return text.substr(begin, end - begin);
}

std::string collapseWhiteSpace(std::string_view text) {
  const std::string_view trimmed = trimWhiteSpace(text);
  std::string out;
  out.reserve(trimmed.size());
  bool inRun = false;
  for (std::size_t pos = 0; pos < trimmed.size();) {
    const std::size_t start = pos;
    const auto byte = static_cast<unsigned char>(trimmed[pos]);
    if (byte < 0x80) {
      ++pos;
      if (isWhiteSpace(byte)) {
        inRun = true;
        continue;
      }
      if (inRun) out += ' ';
      inRun = false;
      out += static_cast<char>(byte);
      continue;
    }
    if (isWhiteSpace(utf8::decode(trimmed, pos))) {
      inRun = true;
      continue;
    }
    if (inRun) out += ' ';
    inRun = false;
    out.append(trimmed.substr(start, pos - start));
  }
  return out;
}

}  // namespace quillory
