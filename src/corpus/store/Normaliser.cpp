#include "corpus/store/Normaliser.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/Error.h"
#include "base/Utf8.h"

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

void replacePunctuationInPlace(std::string& text) {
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

const icu::Normalizer2& nfc() {
  static const icu::Normalizer2* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* made = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
      throw Error(std::string("Unicode normalisation is not available: ") + u_errorName(status));
    return made;
  }();
  return *instance;
}

// Puts text in Form C. Every character below U+0300 is in Form C and starts no composition with
// what precedes it, so a text without a UTF-8 byte from 0xCC up is already composed.
void composeInPlace(std::string& text) {
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return static_cast<unsigned char>(c) >= 0xCC; })) {
    return;
  }
  const icu::Normalizer2& normalizer = nfc();
  const std::string_view all(text);
  std::string composed;
  bool changed = false;
  std::size_t pos = 0;
  while (pos < all.size()) {
    const std::string_view rest = all.substr(pos);
    const std::size_t invalid = utf8::firstInvalid(rest);
    const std::string_view stretch = rest.substr(0, invalid);
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece piece(stretch.data(), static_cast<int32_t>(stretch.size()));
    if (!changed && !normalizer.isNormalizedUTF8(piece, status) && U_SUCCESS(status)) {
      changed = true;
      composed.reserve(all.size() + all.size() / 8);
      composed.append(all.substr(0, pos));
    }
    if (changed) {
      icu::StringByteSink<std::string> sink(&composed);
      normalizer.normalizeUTF8(0, piece, sink, nullptr, status);
      if (U_FAILURE(status)) composed.append(stretch);
    }
    pos += stretch.size();
    if (invalid != std::string_view::npos) {  // one malformed byte, copied as it is
      if (changed) composed.push_back(all[pos]);
      ++pos;
    }
  }
  if (changed) text = std::move(composed);
}

}  // namespace

void normaliseInPlace(std::string& text) {
  replacePunctuationInPlace(text);
  composeInPlace(text);
}

std::string normalise(std::string_view text) {
  std::string out(text);
  normaliseInPlace(out);
  return out;
}

}  // namespace quillory
