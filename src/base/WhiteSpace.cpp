/*
 * Decides which code points are white space and strips or collapses them in UTF-8 text. Both text
 * functions step by whole characters through utf8::decode(); its kInvalid matches no range here,
 * so malformed bytes are kept as content.
 */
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
    std::size_t next = begin;
    if (!isWhiteSpace(utf8::decode(text, next))) break;
    begin = next;
  }
  std::size_t end = begin;
  // end moves only past characters that are not white space, so a trailing run is left out: " a b
  // " gives begin 1, end 4 and "a b".
  for (std::size_t pos = begin; pos < text.size();) {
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
    if (isWhiteSpace(utf8::decode(trimmed, pos))) {
      inRun = true;
      continue;
    }
    // A run is written only once a character follows it.
    if (inRun) out += ' ';
    inRun = false;
    out.append(trimmed.substr(start, pos - start));
  }
  return out;
}

}  // namespace quillory
