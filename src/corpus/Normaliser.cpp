#include "corpus/Normaliser.h"

#include <cstddef>

namespace quillory {

namespace {

// Every character that changes is U+00AB, U+00BB or one of U+2012..U+203A, so its UTF-8 form
// starts with 0xC2 or 0xE2; all other bytes are copied in runs. Lead bytes never occur inside
// another sequence, so matching these byte patterns also leaves malformed input untouched.
struct Replacement {
  char with;           // 0 when the sequence stays
  std::size_t length;  // bytes replaced
};

Replacement replacementAt(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t left = text.size() - pos;
  if (byte(0) == 0xC2) {
    if (left >= 2 && (byte(1) == 0xAB || byte(1) == 0xBB)) return {'"', 2};  // « »
    return {0, 1};
  }
  if (left < 3 || byte(1) != 0x80) return {0, 1};
  switch (byte(2)) {
    case 0x92:  // figure dash
    case 0x93:  // en dash
    case 0x94:  // em dash
    case 0x95:  // horizontal bar
      return {'-', 3};
    case 0x98:  // ‘
    case 0x99:  // ’
    case 0x9A:  // ‚
    case 0xB9:  // ‹
    case 0xBA:  // ›
      return {'\'', 3};
    case 0x9C:  // “
    case 0x9D:  // ”
    case 0x9E:  // „
      return {'"', 3};
    default:
      return {0, 1};
  }
}

}  // namespace

std::string normalise(std::string_view text) {
  std::string out;
  out.reserve(text.size());  // replacements only ever shorten the text
  std::size_t copiedUpTo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead != 0xC2 && lead != 0xE2) {
      ++pos;
      continue;
    }
    const Replacement r = replacementAt(text, pos);
    if (r.with == 0) {
      pos += r.length;
      continue;
    }
    out.append(text.data() + copiedUpTo, pos - copiedUpTo);
    out += r.with;
    pos += r.length;
    copiedUpTo = pos;
  }
  out.append(text.data() + copiedUpTo, text.size() - copiedUpTo);
  return out;
}

}  // namespace quillory
