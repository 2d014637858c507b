#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corpus/store/Normaliser.h"
#include "corpus/store/Tokeniser.h"

namespace quillory {
namespace {

// Copies each view into a string, so the result no longer depends on text staying alive and can be
// compared with a table's strings.
std::vector<std::string> tokensOf(std::string_view text) {
  std::vector<std::string> tokens;
  for (std::string_view token : tokenise(text)) tokens.emplace_back(token);
  return tokens;
}

std::string hex(std::string_view text) {
  std::string out;
  // Room for two digits, a space and the terminating zero, as in "C3 ".
  char buffer[4];
  // The bytes are taken as unsigned because a negative char would widen to FFFFFFC3 and be cut to
  // "FFF" in the buffer.
  for (unsigned char byte : text) {
    std::snprintf(buffer, sizeof buffer, "%02X ", byte);
    out += buffer;
  }
  return out;
}

// An empty tokens list means that the input must yield no token at all.
struct Case {
  std::string input;
  std::vector<std::string> tokens;
};

// Uses EXPECT, so one failing row does not hide the rows after it.
void expectTokens(const Case& c) {
  EXPECT_EQ(tokensOf(c.input), c.tokens) << c.input << "\n  bytes: " << hex(c.input);
}

// The examples of the token rule; every input goes through the normaliser first, as stored
// texts do.
TEST(TokeniserTest, FollowsTheTokenRuleAfterNormalisation) {
  const Case cases[] = {
      {"rock'n'roll", {"rock'n'roll"}},
      {"'quoted'", {"quoted"}},
      {"\u2018quoted\u2019 \u201Equoted\u201C", {"quoted", "quoted"}},
      {"-dash-", {"dash"}},
      {"don\u2019t", {"don't"}},
      {"l\u00B7l, col\u00B7lecci\u00F3", {"l\u00B7l", "col\u00B7lecci\u00F3"}},
      {"\u00B7\u00B7l\u00B7\u00B7", {"l"}},
      {"e-mail", {"e-mail"}},
      {"kam\u2014und", {"kam-und"}},
      {"a - b", {"a", "b"}},
      {"Peters' book", {"Peters", "book"}},
      {"42", {"42"}},
      {"3.14", {"3", "14"}},
      {"1,000", {"1", "000"}},
      {"x\u00B2, \u00BD, \u2167", {"x\u00B2", "\u00BD", "\u2167"}},
      {"foo_bar, _x_, __y", {"foo_bar", "_x_", "__y"}},
      {"-- or ' alone", {"or", "alone"}},
      {"--", {}},
      {"'", {}},
      {"-'\u00B7-'", {}},
      {"a-'-b", {"a-'-b"}},
      {"Wort\u00ADtrennung", {"Wort", "trennung"}},         // soft hyphen
      {"cafe\u0301 au lait", {"caf\u00E9", "au", "lait"}},  // composed on the way in
      {"caf\u00E9", {"caf\u00E9"}},                         // precomposed é is a letter
      {"Ab ab AB", {"Ab", "ab", "AB"}},
      {"Bindestrich\u2010Wort", {"Bindestrich", "Wort"}},  // hyphen U+2010 stays
      {"a\u2011b 5\u22123", {"a", "b", "5", "3"}},         // non-breaking hyphen, minus
      {"a\u201Bb\u201Fc", {"a", "b", "c"}},                // reversed quotation marks
      {"  \n\t", {}},
      {"x'", {"x"}},
      {"'x", {"x"}},
  };
  for (const auto& c : cases) {
    const std::string normalised = normalise(c.input);
    EXPECT_EQ(tokensOf(normalised), c.tokens) << c.input << "\n  bytes: " << hex(normalised);
  }
}

TEST(TokeniserTest, HandlesOtherScripts) {
  const Case cases[] = {
      {"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5",
       {"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", "\u03BA\u03CC\u03C3\u03BC\u03B5"}},
      {"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!",
       {"\u041F\u0440\u0438\u0432\u0435\u0442", "\u043C\u0438\u0440"}},
      // Arabic letters and Arabic-Indic digits.
      {"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0661\u0662\u0663",
       {"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "\u0661\u0662\u0663"}},
      // Devanagari digits are numbers.
      {"\u0928\u092E\u0938\u094D\u0924\u0947 \u0967\u0968",
       {"\u0928\u092E\u0938\u094D\u0924\u0947", "\u0967\u0968"}},
      // Modifier and titlecase letters, letter numbers, other numbers, fullwidth digits; the Han
      // number U+3007 is a word of its own beside the circled digit.
      {"k\u02B0a \u01C5ab \u3007\u2460 \u2167\u2460 \uFF11\uFF12 \u00AA\u00BA",
       {"k\u02B0a", "\u01C5ab", "\u3007", "\u2460", "\u2167\u2460", "\uFF11\uFF12",
        "\u00AA\u00BA"}},
      // Beyond U+FFFF: mathematical bold letters and digits, a CJK Extension B ideograph; an
      // emoji separates.
      {"\U0001D400\U0001D401\U0001D7CE \U00020000",
       {"\U0001D400\U0001D401\U0001D7CE", "\U00020000"}},
      {"a\U0001F600b\U0001F600", {"a", "b"}},
      // Unassigned, private use, format characters and no-break space separate.
      {"a\u0378b\uE000c\u200Dd\u00A0e", {"a", "b", "c", "d", "e"}},
  };
  for (const auto& c : cases) expectTokens(c);
}

// Real words whose vowel signs, viramas, points and accents are combining marks (Mn, Mc): each
// stays one token, in the form it is written (no normalisation here).
TEST(TokeniserTest, KeepsWordsWithCombiningMarksWhole) {
  const Case cases[] = {
      // Devanagari: "hindi bhasha", vowel signs (Mc) and virama (Mn).
      {"\u0939\u093F\u0928\u094D\u0926\u0940 \u092D\u093E\u0937\u093E",
       {"\u0939\u093F\u0928\u094D\u0926\u0940", "\u092D\u093E\u0937\u093E"}},
      // Bengali: "bangla bhasha".
      {"\u09AC\u09BE\u0982\u09B2\u09BE \u09AD\u09BE\u09B7\u09BE",
       {"\u09AC\u09BE\u0982\u09B2\u09BE", "\u09AD\u09BE\u09B7\u09BE"}},
      // Tamil: "tamil mozhi".
      {"\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD \u0BAE\u0BCA\u0BB4\u0BBF",
       {"\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD", "\u0BAE\u0BCA\u0BB4\u0BBF"}},
      // Telugu: "telugu".
      {"\u0C24\u0C46\u0C32\u0C41\u0C17\u0C41", {"\u0C24\u0C46\u0C32\u0C41\u0C17\u0C41"}},
      // Thai: "kin" (eat) with the vowel sign U+0E34 (Mn), a single dictionary word.
      {"\u0E01\u0E34\u0E19", {"\u0E01\u0E34\u0E19"}},
      // Arabic with its short vowels: "kataba al-kitaba".
      {"\u0643\u064E\u062A\u064E\u0628\u064E "
       "\u0671\u0644\u0652\u0643\u0650\u062A\u064E\u0627\u0628\u064E",
       {"\u0643\u064E\u062A\u064E\u0628\u064E",
        "\u0671\u0644\u0652\u0643\u0650\u062A\u064E\u0627\u0628\u064E"}},
      // Hebrew with points: "shalom olam".
      {"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD",
       {"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD", "\u05E2\u05D5\u05B9\u05DC\u05B8\u05DD"}},
      // Korean, precomposed syllables and conjoining jamo.
      {"\uD55C\uAD6D\uC5B4 \u1112\u1161\u11AB\u1100\u1173\u11AF",
       {"\uD55C\uAD6D\uC5B4", "\u1112\u1161\u11AB\u1100\u1173\u11AF"}},
      // Decomposed Latin: "naïve", "café", Vietnamese "tiếng Việt".
      {"nai\u0308ve cafe\u0301 tie\u0302\u0301ng Vie\u0323\u0302t",
       {"nai\u0308ve", "cafe\u0301", "tie\u0302\u0301ng", "Vie\u0323\u0302t"}},
      // Greek, decomposed: "Καλημέρα κόσμε".
      {"\u039A\u03B1\u03BB\u03B7\u03BC\u03B5\u0301\u03C1\u03B1 "
       "\u03BA\u03BF\u0301\u03C3\u03BC\u03B5",
       {"\u039A\u03B1\u03BB\u03B7\u03BC\u03B5\u0301\u03C1\u03B1",
        "\u03BA\u03BF\u0301\u03C3\u03BC\u03B5"}},
      // An enclosing mark (Me) after a digit.
      {"1\u20DD 2", {"1\u20DD", "2"}},
      // A mark that follows no word character counts as a letter where it stands.
      {"\u0301a \u0301 x-\u0301 'e\u0301'", {"\u0301a", "\u0301", "x-\u0301", "e\u0301"}},
  };
  for (const auto& c : cases) expectTokens(c);
}

// Chinese, Japanese, Thai and Lao runs are cut into dictionary words; the text around such a run
// keeps the program's own rule.
TEST(TokeniserTest, SplitsSpacelessScriptsIntoDictionaryWords) {
  const Case cases[] = {
      // "we go to Beijing today to have a look"
      {"\u6211\u4EEC\u4ECA\u5929\u53BB\u5317\u4EAC\u770B\u770B\u3002",
       {"\u6211\u4EEC", "\u4ECA\u5929", "\u53BB", "\u5317\u4EAC", "\u770B\u770B"}},
      // "(I) went to Tokyo Tower"
      {"\u6771\u4EAC\u30BF\u30EF\u30FC\u306B\u884C\u304D\u307E\u3057\u305F",
       {"\u6771\u4EAC\u30BF\u30EF\u30FC", "\u306B", "\u884C\u304D", "\u307E", "\u3057\u305F"}},
      // "Thai is a beautiful language"
      {"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E1B\u0E47\u0E19\u0E20\u0E32\u0E29\u0E32"
       "\u0E17\u0E35\u0E48\u0E2A\u0E27\u0E22\u0E07\u0E32\u0E21",
       {"\u0E20\u0E32\u0E29\u0E32", "\u0E44\u0E17\u0E22", "\u0E40\u0E1B\u0E47\u0E19",
        "\u0E20\u0E32\u0E29\u0E32", "\u0E17\u0E35\u0E48", "\u0E2A\u0E27\u0E22\u0E07\u0E32\u0E21"}},
      // "Lao language"
      {"\u0E9E\u0EB2\u0EAA\u0EB2\u0EA5\u0EB2\u0EA7",
       {"\u0E9E\u0EB2\u0EAA\u0EB2", "\u0EA5\u0EB2\u0EA7"}},
      // Digits and Latin letters joined to a Han run are tokens of their own; joiners between
      // the pieces are stripped.
      {"2024\u5E74iPhone\u4F7F\u7528 well-\u5317\u4EAC-known",
       {"2024", "\u5E74", "iPhone", "\u4F7F\u7528", "well", "\u5317\u4EAC", "known"}},
  };
  for (const auto& c : cases) expectTokens(c);
}

// The earlier rule, by which older corpora hold their token rows: marks separate tokens, and
// spaceless runs stay whole.
TEST(TokeniserTest, TheEarlierRuleSplitsAtMarksAndKeepsSpacelessRunsWhole) {
  const Case cases[] = {
      {"cafe\u0301 \u0939\u093F\u0928\u094D\u0926\u0940", {"cafe", "\u0939", "\u0928", "\u0926"}},
      {"\u0301a \u0301 x-\u0301", {"a", "x"}},
      {"\u6211\u4EEC\u4ECA\u5929 2024\u5E74iPhone",
       {"\u6211\u4EEC\u4ECA\u5929", "2024\u5E74iPhone"}},
      {"\u0E01\u0E34\u0E19", {"\u0E01", "\u0E19"}},
      {"well-known Haus's wo\xFFrt", {"well-known", "Haus's", "wo", "rt"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tokens;
    for (std::string_view token : tokenise(c.input, TokenRule::kBeforeMarks))
      tokens.emplace_back(token);
    EXPECT_EQ(tokens, c.tokens) << c.input << "\n  bytes: " << hex(c.input);
  }
}

TEST(TokeniserTest, MalformedBytesSeparateTokens) {
  // A malformed sequence acts as a separator and must not swallow the good byte after it: "\xC3x"
  // still yields "x". In "x'\xFF'y" it splits the run, which leaves each apostrophe at an end,
  // where it is stripped. When adding rows, remember that a \x escape takes in every hex digit
  // that follows, so the next letter must not be one of a to f.
  const Case cases[] = {
      {"wo\xFFrt", {"wo", "rt"}},
      {"\xC3x", {"x"}},        // lead byte followed by ASCII
      {"xy\xE2\x80", {"xy"}},  // truncated at the end
      {"xy\xF0\x9F\x98", {"xy"}},
      {"\xC0\xAFxy", {"xy"}},              // overlong
      {"x\xED\xA0\x80y", {"x", "y"}},      // surrogate
      {"x\xF4\x90\x80\x80y", {"x", "y"}},  // above U+10FFFF
      {"\x80\x80\x80", {}},
      {"\xC2", {}},
      {"x\xC3\xA4\x80y", {"x\xC3\xA4", "y"}},  // stray continuation byte after ä
      {"l\xC2\xB7\xC2l", {"l", "l"}},          // a lone lead byte after a middle dot
      {"x'\xFF'y", {"x", "y"}},
  };
  for (const auto& c : cases) expectTokens(c);
}

TEST(TokeniserTest, EmptyTextHasNoTokens) {
  // Covers both ways in: the whole list at once, and next(), which must report the end on its very
  // first call.
  EXPECT_TRUE(tokenise("").empty());
  Tokeniser tokeniser("");
  std::string_view token;
  EXPECT_FALSE(tokeniser.next(token));
}

TEST(TokeniserTest, TokensAreViewsIntoTheText) {
  // The two dashes fill bytes 0 and 1, "eins" 2 to 5, the comma and space 6 and 7, so
  // "zwei\xC3\xA4" starts at 8. Comparing data() pointers below proves that tokens point into text
  // and are not copies.
  const std::string text = "--eins, zwei\xC3\xA4--";
  Tokeniser tokeniser(text);
  std::string_view token;
  ASSERT_TRUE(tokeniser.next(token));
  EXPECT_EQ(token.data(), text.data() + 2);
  EXPECT_EQ(token, "eins");
  ASSERT_TRUE(tokeniser.next(token));
  EXPECT_EQ(token.data(), text.data() + 8);
  EXPECT_EQ(token, "zwei\xC3\xA4");
  EXPECT_FALSE(tokeniser.next(token));
  EXPECT_FALSE(tokeniser.next(token));  // stays at the end
}

// The word character rule, straight from its definition.
bool isWordCharByDefinition(UChar32 c) {
  const auto type = u_charType(c);
  return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
         type == U_MODIFIER_LETTER || type == U_OTHER_LETTER || type == U_NON_SPACING_MARK ||
         type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK ||
         u_getNumericValue(c) != U_NO_NUMERIC_VALUE || c == '_';
}

TEST(TokeniserTest, ClassifiesWordCharacters) {
  const std::pair<char32_t, bool> cases[] = {
      {U'a', true},      {U'Z', true},      {U'0', true},        {U'_', true},
      {U'\'', false},    {U'-', false},     {0x00B7, false},     {U' ', false},
      {0x00B2, true},    {0x00BD, true},    {0x2167, true},      {0x3007, true},
      {0x0F33, true},  // Tibetan digit half zero, value -1/2
      {0x4E00, true},    {0xF96B, true},    {0x0301, true},      {0x093F, true},
      {0x20DD, true},  // enclosing circle (Me)
      {0x00AD, false},   {0x2010, false},   {0x2212, false},     {0x1F600, false},
      {0x1D400, true},   {0x20000, true},   {0x0378, false},     {0xE000, false},
      {0x10FFFF, false}, {0x110000, false}, {0xFFFFFFFF, false},
  };
  for (const auto& [cp, word] : cases)
    EXPECT_EQ(isWordChar(cp), word) << std::hex << static_cast<std::uint32_t>(cp);
  // The precomputed classification agrees with the definition on the whole code space.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c)
    ASSERT_EQ(isWordChar(static_cast<char32_t>(c)), isWordCharByDefinition(c)) << std::hex << c;
}

bool isSpacelessByDefinition(UChar32 c) {
  const auto type = u_charType(c);
  if (!isWordCharByDefinition(c) || type == U_NON_SPACING_MARK ||
      type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK)
    return false;
  const auto spaceless = [](UScriptCode s) {
    return s == USCRIPT_HAN || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA ||
           s == USCRIPT_THAI || s == USCRIPT_LAO || s == USCRIPT_KHMER || s == USCRIPT_MYANMAR;
  };
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) return spaceless(script);
  UScriptCode scripts[32];
  const int32_t count = uscript_getScriptExtensions(c, scripts, 32, &status);
  return count > 0 && std::all_of(scripts, scripts + count, spaceless);
}

TEST(TokeniserTest, ClassifiesSpacelessScripts) {
  const std::pair<char32_t, bool> cases[] = {
      {0x4E2D, true},  {0x3072, true},    {0x30AB, true},  {0x30FC, true},  {0x0E01, true},
      {0x0E9E, true},  {0x1780, true},    {0x1000, true},  {0x20000, true}, {0x0E34, false},
      {U'a', false},   {U'7', false},     {0xFF11, false}, {0xAC00, false}, {0x0939, false},
      {0x3002, false}, {0x110000, false},
  };
  for (const auto& [cp, spaceless] : cases)
    EXPECT_EQ(isSpacelessScriptChar(cp), spaceless) << std::hex << static_cast<std::uint32_t>(cp);
  for (UChar32 c = 0; c <= 0x10FFFF; ++c)
    ASSERT_EQ(isSpacelessScriptChar(static_cast<char32_t>(c)), isSpacelessByDefinition(c))
        << std::hex << c;
}

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// The words ICU's word break iterator finds in a run, as (offset, length) pairs of its UTF-8.
void appendIcuWords(const std::string& text, std::size_t begin, std::size_t end, Spans& out) {
  const icu::UnicodeString run =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data() + begin, end - begin));
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaker(
      icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  ASSERT_TRUE(U_SUCCESS(status));
  breaker->setText(run);
  const auto bytesOf = [&](int32_t from, int32_t to) {
    std::string utf8;
    run.tempSubStringBetween(from, to).toUTF8String(utf8);
    return utf8.size();
  };
  for (int32_t from = breaker->first(), to = breaker->next(); to != icu::BreakIterator::DONE;
       from = to, to = breaker->next()) {
    out.emplace_back(begin + bytesOf(0, from), bytesOf(from, to));
  }
}

// A token of the literal rule with spaceless-script characters, cut into pieces: marks stay with
// the piece before them, spaceless pieces go to ICU, the others lose their end joiners.
void splitReferenceToken(const std::string& text, std::size_t begin, std::size_t end, Spans& out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::vector<std::pair<std::size_t, bool>> pieces;  // start, spaceless
  for (auto pos = static_cast<int32_t>(begin); pos < static_cast<int32_t>(end);) {
    const auto start = static_cast<std::size_t>(pos);
    UChar32 c;
    U8_NEXT(bytes, pos, static_cast<int32_t>(end), c);
    const auto type = u_charType(c);
    const bool mark =
        type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
    if (mark && start > begin) continue;
    const bool spaceless = isSpacelessByDefinition(c);
    if (pieces.empty() || pieces.back().second != spaceless) pieces.emplace_back(start, spaceless);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t from = pieces[i].first;
    const std::size_t to = i + 1 < pieces.size() ? pieces[i + 1].first : end;
    if (pieces[i].second) {
      appendIcuWords(text, from, to, out);
      continue;
    }
    const std::string_view piece(text.data() + from, to - from);
    const auto isJoiner = [](std::string_view c) { return c == "'" || c == "-" || c == "\u00B7"; };
    std::size_t first = 0;
    std::size_t last = piece.size();
    // A joiner is one byte, or two for U+00B7.
    while (first < last) {
      if (isJoiner(piece.substr(first, 1)))
        first += 1;
      else if (isJoiner(piece.substr(first, 2)))
        first += 2;
      else
        break;
    }
    while (last > first) {
      if (isJoiner(piece.substr(last - 1, 1)))
        last -= 1;
      else if (last - first >= 2 && isJoiner(piece.substr(last - 2, 2)))
        last -= 2;
      else
        break;
    }
    if (first < last) out.emplace_back(from + first, last - first);
  }
}

// The token rule read literally: decode code point by code point, cut the text into maximal runs
// of token characters, strip the joiners at both ends, then cut the spaceless-script pieces into
// ICU's words. Returns (offset, length) pairs.
std::vector<std::pair<std::size_t, std::size_t>> referenceTokens(const std::string& text) {
  Spans literal;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t runFirstWord = -1;
  int32_t runLastWordEnd = -1;
  const auto endRun = [&] {
    if (runFirstWord >= 0) literal.emplace_back(runFirstWord, runLastWordEnd - runFirstWord);
    runFirstWord = runLastWordEnd = -1;
  };
  int32_t pos = 0;
  while (pos < length) {
    const int32_t start = pos;
    UChar32 c;
    U8_NEXT(bytes, pos, length, c);
    const bool word = c >= 0 && isWordCharByDefinition(c);
    const bool joiner = c == '\'' || c == '-' || c == 0x00B7;
    if (word) {
      if (runFirstWord < 0) runFirstWord = start;
      runLastWordEnd = pos;
    } else if (!joiner) {
      endRun();
    }
  }
  endRun();
  Spans tokens;
  for (const auto& [offset, length] : literal) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    bool spaceless = false;
    for (auto pos = static_cast<int32_t>(offset);
         pos < static_cast<int32_t>(offset + length) && !spaceless;) {
      UChar32 c;
      U8_NEXT(bytes, pos, static_cast<int32_t>(offset + length), c);
      spaceless = isSpacelessByDefinition(c);
    }
    if (spaceless)
      splitReferenceToken(text, offset, offset + length, tokens);
    else
      tokens.emplace_back(offset, length);
  }
  return tokens;
}

TEST(TokeniserTest, AgreesWithTheLiteralRuleOnRandomTexts) {
  // Mixes word characters, joiners, separators, marks and broken UTF-8. The broken pieces can also
  // complete each other: "\xC3" followed by "\x80" is the letter À, and "\xF0\x9F\x98" followed by
  // "\x80" is the emoji U+1F600.
  const std::vector<std::string> alphabet = {"a",
                                             "Z",
                                             "7",
                                             "_",
                                             " ",
                                             "'",
                                             "-",
                                             "\u00B7",
                                             ".",
                                             ",",
                                             "\u00E9",
                                             "\u00DF",
                                             "\u0301",
                                             "\u00AD",
                                             "\u2010",
                                             "\u2212",
                                             "\u00B2",
                                             "\u00BD",
                                             "\u2167",
                                             "\u3007",
                                             "\u4E00",
                                             "\u4E2D",
                                             "\u0939",
                                             "\u093F",
                                             "\u094D",
                                             "\u0E01",
                                             "\u0E34",
                                             "\u0627",
                                             "\u064E",
                                             "\u0661",
                                             "\u02B0",
                                             "\u01C5",
                                             "\u20DD",
                                             "\u200D",
                                             "\u00A0",
                                             "\u0378",
                                             "\uE000",
                                             "\uFF11",
                                             "\U0001D400",
                                             "\U0001D7CE",
                                             "\U00020000",
                                             "\U0001F600",
                                             "\xFF",
                                             "\x80",
                                             "\xC3",
                                             "\xE2\x80",
                                             "\xC0\xAF",
                                             "\xED\xA0\x80",
                                             "\xF4\x90\x80\x80",
                                             "\xF0\x9F\x98"};
  // The fixed seed makes a failure repeat on the next run with the same standard library.
  std::mt19937 random(7411);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  // Counts pieces, not bytes; 0 lets the empty text occur too.
  std::uniform_int_distribution<int> length(0, 24);
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    // Holds offsets and lengths instead of strings, so a token with the right letters taken from
    // the wrong place is also noticed.
    std::vector<std::pair<std::size_t, std::size_t>> actual;
    for (std::string_view token : tokenise(text))
      actual.emplace_back(token.data() - text.data(), token.size());
    // ASSERT ends the test at the first differing text, whose bytes are printed so that it can be
    // added to a table above.
    ASSERT_EQ(actual, referenceTokens(text)) << "bytes: " << hex(text);
  }
}

}  // namespace
}  // namespace quillory
