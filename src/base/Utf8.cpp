/*
 * Converts between UTF-8 bytes and code points and finds where a text stops being well formed.
 * firstInvalid skips ASCII itself and hands every other byte it stops at to decode, which holds
 * the rules of validity; append goes the opposite way and checks nothing. No state is kept between
 * calls, since the position travels in the caller's pos.
 */
#include "base/Utf8.h"

namespace quillory::utf8 {

char32_t decode(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length;
  char32_t cp;
  char32_t minimum;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so these fall
  // to the last branch, as stray continuation bytes do.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kInvalid;
  }
  if (text.size() - pos < length) {
    ++pos;
    return kInvalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kInvalid;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  // Catches what the lead byte cannot rule out: E0 80 AF decodes to 0x2F, below the minimum 0x800
  // of three bytes.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kInvalid;
  }
  pos += length;
  return cp;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t firstInvalid(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Skip ASCII eight bytes at a time; most texts are mostly ASCII.
    while (pos + 8 <= text.size()) {
      unsigned long long word = 0;
      for (int i = 0; i < 8; ++i)
        word |= static_cast<unsigned long long>(static_cast<unsigned char>(text[pos + i]));
      // The OR of eight bytes has bit 0x80 set exactly when one of them is not ASCII.
      if (word & 0x80) break;
      pos += 8;
    }
    // Then byte by byte up to the next non-ASCII one: most word forms are shorter than eight.
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
    if (pos >= text.size()) break;
    const std::size_t start = pos;
    if (decode(text, pos) == kInvalid) return start;
  }
  return std::string_view::npos;
}

}  // namespace quillory::utf8
