#include "corpus/store/Tokeniser.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

#include <array>
#include <cstdint>
#include <memory>

#include "base/Utf8.h"

namespace quillory {

namespace {

constexpr char32_t kMiddleDot = 0xB7;
constexpr char32_t kCodeSpace = 0x110000;

// What a code point is to the tokeniser, two bits of the table below.
enum class CodePointKind : std::uint8_t { Separator = 0, Word = 1, SpacelessWord = 2, Mark = 3 };

bool isSpacelessScript(UScriptCode script) {
  switch (script) {
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_THAI:
    case USCRIPT_LAO:
    case USCRIPT_KHMER:
    case USCRIPT_MYANMAR:
      return true;
    default:
      return false;
  }
}

// A character of a spaceless script, or a shared one whose script extensions are all spaceless.
bool belongsToSpacelessScript(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  if (U_FAILURE(status)) return false;
  if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) return isSpacelessScript(script);
  std::array<UScriptCode, 16> extensions{};
  const int32_t count =
      uscript_getScriptExtensions(c, extensions.data(), extensions.size(), &status);
  if (U_FAILURE(status) || count == 0) return false;
  for (int32_t i = 0; i < count; ++i)
    if (!isSpacelessScript(extensions[static_cast<std::size_t>(i)])) return false;
  return true;
}

CodePointKind kindByIcu(char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
      return CodePointKind::Mark;
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      break;
    default:
      if (cp != U'_' && u_getNumericValue(c) == U_NO_NUMERIC_VALUE) return CodePointKind::Separator;
  }
  return belongsToSpacelessScript(c) ? CodePointKind::SpacelessWord : CodePointKind::Word;
}

// Two bits per code point, filled from ICU on first use (the initialisation of a function-local
// static is thread-safe). 272 KiB, of which a text touches only the blocks of its scripts.
class CodePointKinds {
 public:
  CodePointKinds() {
    for (char32_t cp = 0; cp < kCodeSpace; ++cp) {
      const auto kind = static_cast<std::uint64_t>(kindByIcu(cp));
      words_[cp / 32] |= kind << (2 * (cp % 32));
    }
  }
  CodePointKind of(char32_t cp) const {
    return static_cast<CodePointKind>((words_[cp / 32] >> (2 * (cp % 32))) & 3);
  }

 private:
  std::array<std::uint64_t, kCodeSpace / 32> words_{};
};

const CodePointKinds& codePointKinds() {
  static const CodePointKinds kinds;
  return kinds;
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

// What classifyNonAscii found: the class of the character and where the next one starts, packed
// so that it comes back in registers.
struct NonAsciiChar {
  std::size_t next;
  CharClass charClass;
  bool spaceless;  // a word character of a spaceless script
};

// The character from a lead byte from 0x80 up at text[pos], by rule.
NonAsciiChar classifyNonAscii(std::string_view text, std::size_t pos, TokenRule rule) {
  const char32_t cp = utf8::decode(text, pos);
  if (cp == utf8::kInvalid) return {pos, CharClass::Separator, false};
  if (cp == kMiddleDot) return {pos, CharClass::Joiner, false};
  const bool current = rule == TokenRule::kCurrent;
  switch (codePointKinds().of(cp)) {
    case CodePointKind::Separator:
      return {pos, CharClass::Separator, false};
    case CodePointKind::SpacelessWord:
      return {pos, CharClass::Word, current};
    case CodePointKind::Mark:
      return {pos, current ? CharClass::Word : CharClass::Separator, false};
    default:
      return {pos, CharClass::Word, false};
  }
}

// Classifies the character at text[pos] and advances pos past it; sets spaceless for a word
// character of a spaceless script (by the current rule) and leaves it alone otherwise. A malformed
// byte is a separator of its own; a mark is a word character by the current rule.
inline CharClass classifyAt(std::string_view text, std::size_t& pos, bool& spaceless,
                            TokenRule rule) {
  const CharClass byteClass = kByteClasses[static_cast<unsigned char>(text[pos])];
  if (byteClass != CharClass::NonAscii) [[likely]] {
    ++pos;
    return byteClass;
  }
  const NonAsciiChar c = classifyNonAscii(text, pos, rule);
  pos = c.next;
  spaceless |= c.spaceless;
  return c.charClass;
}

bool isJoiner(char32_t cp) { return cp == U'\'' || cp == U'-' || cp == kMiddleDot; }

// The part of text without the joiners at its ends (text holds no malformed bytes).
std::string_view stripJoiners(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool seenOther = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (isJoiner(utf8::decode(text, pos))) continue;
    if (!seenOther) begin = start;
    seenOther = true;
    end = pos;
  }
  return text.substr(begin, end - begin);
}

// The word break iterator of this thread, made on first use; null when ICU cannot make one.
icu::BreakIterator* wordBreaker() {
  thread_local const std::unique_ptr<icu::BreakIterator> breaker = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return breaker.get();
}

// Appends the words of a run of spaceless-script characters (valid UTF-8) to words.
void appendDictionaryWords(std::string_view run, std::vector<std::string_view>& words) {
  icu::BreakIterator* breaker = wordBreaker();
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  utext_openUTF8(&utext, run.data(), static_cast<int64_t>(run.size()), &status);
  if (breaker != nullptr && U_SUCCESS(status)) breaker->setText(&utext, status);
  if (breaker == nullptr || U_FAILURE(status)) {
    words.push_back(run);
  } else {
    // On a UTF-8 text the boundaries are byte offsets.
    for (int32_t begin = breaker->first(), end = breaker->next(); end != icu::BreakIterator::DONE;
         begin = end, end = breaker->next()) {
      words.push_back(
          run.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
    }
  }
  utext_close(&utext);
}

}  // namespace

bool isWordChar(char32_t cp) {
  return cp < kCodeSpace && codePointKinds().of(cp) != CodePointKind::Separator;
}

bool isSpacelessScriptChar(char32_t cp) {
  return cp < kCodeSpace && codePointKinds().of(cp) == CodePointKind::SpacelessWord;
}

void Tokeniser::splitSpaceless(std::string_view run) {
  pending_.clear();
  // Cut the run into pieces of spaceless-script characters and pieces of others; a mark stays
  // with the piece it follows.
  std::size_t pieceBegin = 0;
  bool pieceSpaceless = false;
  const auto endPiece = [&](std::size_t end) {
    const std::string_view piece = run.substr(pieceBegin, end - pieceBegin);
    if (pieceSpaceless) {
      appendDictionaryWords(piece, pending_);
    } else if (const std::string_view token = stripJoiners(piece); !token.empty()) {
      pending_.push_back(token);
    }
    pieceBegin = end;
  };
  for (std::size_t pos = 0; pos < run.size();) {
    const std::size_t start = pos;
    const char32_t cp = utf8::decode(run, pos);
    const CodePointKind kind =
        cp == kMiddleDot ? CodePointKind::Separator : codePointKinds().of(cp);
    if (kind == CodePointKind::Mark && start > 0) continue;
    const bool spaceless = kind == CodePointKind::SpacelessWord;
    if (start > 0 && spaceless != pieceSpaceless) endPiece(start);
    pieceSpaceless = spaceless;
  }
  endPiece(run.size());
}

bool Tokeniser::next(std::string_view& token) {
  if (pendingLeft_ > 0) [[unlikely]] {
    token = pending_[pending_.size() - pendingLeft_--];
    return true;
  }
  // Locals, not members, so that the loops keep them in registers.
  const std::string_view text = text_;
  const TokenRule rule = rule_;
  const std::size_t size = text.size();
  std::size_t pos = pos_;
  // A token starts at the first word character of a run; joiners before it are stripped.
  // Whether the token holds a character of a spaceless script: only word characters set it.
  bool spaceless = false;
  std::size_t start;
  do {
    if (pos >= size) {
      pos_ = pos;
      return false;
    }
    start = pos;
  } while (classifyAt(text, pos, spaceless, rule) != CharClass::Word);
  // It ends after the last word character of the run; joiners after that are stripped.
  std::size_t end = pos;
  while (pos < size) {
    const CharClass c = classifyAt(text, pos, spaceless, rule);
    if (c == CharClass::Word)
      end = pos;
    else if (c == CharClass::Separator)
      break;
  }
  pos_ = pos;
  token = text.substr(start, end - start);
  if (!spaceless) return true;
  splitSpaceless(token);
  // A run with a spaceless-script character always yields at least that character's word.
  token = pending_.front();
  pendingLeft_ = pending_.size() - 1;
  return true;
}

std::vector<std::string_view> tokenise(std::string_view text, TokenRule rule) {
  std::vector<std::string_view> tokens;
  // Prose has about one token per six to eight bytes; reserving for that saves the regrowth.
  tokens.reserve(text.size() / 6);
  Tokeniser tokeniser(text, rule);
  std::string_view token;
  while (tokeniser.next(token)) tokens.push_back(token);
  return tokens;
}

}  // namespace quillory
