/*
 * Checks the tokeniser in two ways: against tables of texts with their expected tokens, and
 * against a slow second implementation built directly on ICU's character properties. The tables
 * run through tokensOf, which copies the tokens out for comparison, and failures print the bytes
 * in hex because many of the characters are invisible or malformed. Only the first table passes
 * through normalise; the other tests hand their bytes to the tokeniser as they stand.
 * isWordCharByDefinition carries the second way: it is compared with isWordChar over the whole
 * code space, and referenceTokens builds on it to check random texts.
 */
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "corpus/Normaliser.h"
#include "corpus/Tokeniser.h"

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
      {"Wort\u00ADtrennung", {"Wort", "trennung"}},    // soft hyphen
      {"cafe\u0301 au lait", {"cafe", "au", "lait"}},  // combining acute accent
      {"caf\u00E9", {"caf\u00E9"}},                    // precomposed é is a letter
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
    // Prints the normalised bytes next to the original input, which shows whether the normaliser
    // or the tokeniser caused a mismatch.
    EXPECT_EQ(tokensOf(normalised), c.tokens) << c.input << "\n  bytes: " << hex(normalised);
  }
}

TEST(TokeniserTest, HandlesOtherScripts) {
  // Word characters are decided by Unicode category or numeric value, not by script, so marks cut
  // words that a reader would call whole. The ideographic full stop U+3002 separates the two CJK
  // runs.
  const Case cases[] = {
      {"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5",
       {"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", "\u03BA\u03CC\u03C3\u03BC\u03B5"}},
      {"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!",
       {"\u041F\u0440\u0438\u0432\u0435\u0442", "\u043C\u0438\u0440"}},
      // Arabic letters and Arabic-Indic digits; the vowel marks (Mn) split the word.
      {"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0661\u0662\u0663",
       {"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "\u0661\u0662\u0663"}},
      {"\u0643\u064E\u062A\u064E\u0628\u064E", {"\u0643", "\u062A", "\u0628"}},
      // Devanagari vowel signs and the virama are marks (Mc, Mn) and split the word.
      {"\u0939\u093F\u0928\u094D\u0926\u0940", {"\u0939", "\u0928", "\u0926"}},
      {"\u0928\u092E\u0938\u094D\u0924\u0947 \u0967\u0968",
       {"\u0928\u092E\u0938", "\u0924", "\u0967\u0968"}},
      // CJK has no spaces: a run of ideographs is one token; 一二三 are letters with values.
      {"\u4E2D\u6587\u5B57\u3002\u4E00\u4E8C\u4E09", {"\u4E2D\u6587\u5B57", "\u4E00\u4E8C\u4E09"}},
      {"\u3072\u3089\u304C\u306A\u30AB\u30BF\u30AB\u30CA",
       {"\u3072\u3089\u304C\u306A\u30AB\u30BF\u30AB\u30CA"}},
      // Thai: most vowels are letters (Lo), U+0E34 is a mark (Mn).
      {"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22",
       {"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"}},
      {"\u0E01\u0E34\u0E19", {"\u0E01", "\u0E19"}},
      // Modifier and titlecase letters, letter numbers, other numbers, fullwidth digits.
      {"k\u02B0a \u01C5ab \u3007\u2460 \uFF11\uFF12 \u00AA\u00BA",
       {"k\u02B0a", "\u01C5ab", "\u3007\u2460", "\uFF11\uFF12", "\u00AA\u00BA"}},
      // Beyond U+FFFF: mathematical bold letters and digits, a CJK Extension B ideograph; an
      // emoji separates.
      {"\U0001D400\U0001D401\U0001D7CE \U00020000\U0002A6D6",
       {"\U0001D400\U0001D401\U0001D7CE", "\U00020000\U0002A6D6"}},
      {"a\U0001F600b\U0001F600", {"a", "b"}},
      // Unassigned, private use, format characters and no-break space separate.
      {"a\u0378b\uE000c\u200Dd\u00A0e", {"a", "b", "c", "d", "e"}},
  };
  for (const auto& c : cases) expectTokens(c);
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
  // The numeric value admits characters that are not letters, such as ² and ½. It is compared with
  // ICU's "no value" marker and not with zero, since a value may be zero or negative.
  return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
         type == U_MODIFIER_LETTER || type == U_OTHER_LETTER ||
         u_getNumericValue(c) != U_NO_NUMERIC_VALUE || c == '_';
}

TEST(TokeniserTest, ClassifiesWordCharacters) {
  // Joiners are not word characters, so ', - and U+00B7 are false here although they may stand
  // inside a token. The last two values lie beyond U+10FFFF and must be answered with false as
  // well.
  const std::pair<char32_t, bool> cases[] = {
      {U'a', true},      {U'Z', true},      {U'0', true},        {U'_', true},
      {U'\'', false},    {U'-', false},     {0x00B7, false},     {U' ', false},
      {0x00B2, true},    {0x00BD, true},    {0x2167, true},      {0x3007, true},
      {0x0F33, true},  // Tibetan digit half zero, value -1/2
      {0x4E00, true},    {0xF96B, true},    {0x0301, false},     {0x093F, false},
      {0x20DD, false},  // enclosing circle (Me)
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

// The token rule read literally: decode code point by code point, cut the text into maximal runs
// of token characters, strip the joiners at both ends. Returns (offset, length) pairs.
std::vector<std::pair<std::size_t, std::size_t>> referenceTokens(const std::string& text) {
  // Only word characters move the two marks below, so joiners at either end fall outside them
  // without a separate stripping step. For "-a-'b-" the first word character is at 1 and the last
  // ends at 5, which gives (1, 4), that is "a-'b".
  std::vector<std::pair<std::size_t, std::size_t>> tokens;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  // Minus one means that the current run has no word character yet; offset 0 is a valid start and
  // could not serve for that.
  int32_t runFirstWord = -1;
  int32_t runLastWordEnd = -1;
  // A run of nothing but joiners still has -1 here and adds no token. Both marks are reset so that
  // the next run starts afresh.
  const auto endRun = [&] {
    if (runFirstWord >= 0) tokens.emplace_back(runFirstWord, runLastWordEnd - runFirstWord);
    runFirstWord = runLastWordEnd = -1;
  };
  int32_t pos = 0;
  while (pos < length) {
    const int32_t start = pos;
    UChar32 c;
    // Moves pos past the sequence it read, at least one byte, and sets c negative when the bytes
    // are ill-formed.
    U8_NEXT(bytes, pos, length, c);
    // The sign is tested first, so ICU's property functions never see the negative value.
    // Ill-formed bytes are then neither word nor joiner and end the run.
    const bool word = c >= 0 && isWordCharByDefinition(c);
    const bool joiner = c == '\'' || c == '-' || c == 0x00B7;
    if (word) {
      if (runFirstWord < 0) runFirstWord = start;
      runLastWordEnd = pos;
    } else if (!joiner) {
      endRun();
    }
  }
  // A text that ends inside a run has no separator to close it; without this call its last token
  // would be lost.
  endRun();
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
