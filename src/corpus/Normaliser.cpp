#include "corpus/Normaliser.h"

#include <cstddef>
#include <cstring>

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

void normaliseInPlace(std::string& text) {
  // Unchanged runs move down over the bytes that replacements saved, once each.
  std::size_t written = 0;
  std::size_t copiedUpTo = 0;
  std::size_t pos = 0;
  const auto keepRunUpTo = [&](std::size_t end) {
    if (written != copiedUpTo)
      std::memmove(text.data() + written, text.data() + copiedUpTo, end - copiedUpTo);
    written += end - copiedUpTo;
  };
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
    keepRunUpTo(pos);
    text[written++] = r.with;
    pos += r.length;
    copiedUpTo = pos;
  }
  keepRunUpTo(text.size());
  text.resize(written);
}

std::string normalise(std::string_view text) {
  std::string out(text);
  normaliseInPlace(out);
  return out;
}

}  // namespace quillory
