#include "corpus/Tokeniser.h"

#include <unicode/uchar.h>

#include <array>
#include <cstdint>

#include "base/Utf8.h"

namespace quillory {

namespace {

constexpr char32_t kMiddleDot = 0xB7;
constexpr char32_t kCodeSpace = 0x110000;

bool isWordCharByIcu(char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return true;
    default:
      return cp == U'_' || u_getNumericValue(c) != U_NO_NUMERIC_VALUE;
  }
}

// One bit per code point, filled from ICU on first use (the initialisation of a function-local
// static is thread-safe). 136 KiB, of which a text touches only the blocks of its scripts.
class WordCharBits {
 public:
  WordCharBits() {
    for (char32_t cp = 0; cp < kCodeSpace; ++cp)
      if (isWordCharByIcu(cp)) words_[cp / 64] |= std::uint64_t{1} << (cp % 64);
  }
  bool contains(char32_t cp) const { return (words_[cp / 64] >> (cp % 64)) & 1; }

 private:
  std::array<std::uint64_t, kCodeSpace / 64> words_{};
};

const WordCharBits& wordCharBits() {
  static const WordCharBits bits;
  return bits;
}

enum class CharClass : std::uint8_t { Separator, Joiner, Word, NonAscii };

constexpr std::array<CharClass, 256> kByteClasses = [] {
  std::array<CharClass, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    const bool word =
        (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
    classes[b] = b >= 0x80                 ? CharClass::NonAscii
                 : word                    ? CharClass::Word
                 : (b == '\'' || b == '-') ? CharClass::Joiner
                                           : CharClass::Separator;
  }
  return classes;
}();

// Classifies the character at text[pos] and advances pos past it. A malformed byte is a
// separator of its own.
inline CharClass classifyAt(std::string_view text, std::size_t& pos) {
  const CharClass byteClass = kByteClasses[static_cast<unsigned char>(text[pos])];
  if (byteClass != CharClass::NonAscii) {
    ++pos;
    return byteClass;
  }
  const char32_t cp = utf8::decode(text, pos);
  if (cp == utf8::kInvalid) return CharClass::Separator;
  if (cp == kMiddleDot) return CharClass::Joiner;
  return wordCharBits().contains(cp) ? CharClass::Word : CharClass::Separator;
}

}  // namespace

bool isWordChar(char32_t cp) { return cp < kCodeSpace && wordCharBits().contains(cp); }

bool Tokeniser::next(std::string_view& token) {
  const std::size_t size = text_.size();
  // A token starts at the first word character of a run; joiners before it are stripped.
  std::size_t start;
  do {
    if (pos_ >= size) return false;
    start = pos_;
  } while (classifyAt(text_, pos_) != CharClass::Word);
  // It ends after the last word character of the run; joiners after that are stripped.
  std::size_t end = pos_;
  while (pos_ < size) {
    const CharClass c = classifyAt(text_, pos_);
    if (c == CharClass::Word)
      end = pos_;
    else if (c == CharClass::Separator)
      break;
  }
  token = text_.substr(start, end - start);
  return true;
}

std::vector<std::string_view> tokenise(std::string_view text) {
  std::vector<std::string_view> tokens;
  // Prose has about one token per six to eight bytes; reserving for that saves the regrowth.
  tokens.reserve(text.size() / 6);
  Tokeniser tokeniser(text);
  std::string_view token;
  while (tokeniser.next(token)) tokens.push_back(token);
  return tokens;
}

}  // namespace quillory
