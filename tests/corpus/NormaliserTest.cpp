#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "corpus/store/Normaliser.h"

namespace quillory {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(NormaliserTest, ReplacesQuotationMarksAndDashesOneByOne) {
  const Case cases[] = {
      {"\u201EHaus\u201C", "\"Haus\""},  // „Haus“
      {"\u201CHaus\u201D", "\"Haus\""},  // “Haus”
      {"\u00ABHaus\u00BB", "\"Haus\""},  // «Haus»
      {"\u00BBHaus\u00AB", "\"Haus\""},  // »Haus«
      {"\u201AHaus\u2018", "'Haus'"},    // ‚Haus‘
      {"\u2018Haus\u2019", "'Haus'"},    // ‘Haus’
      {"\u2039Haus\u203A", "'Haus'"},    // ‹Haus›
      {"don\u2019t", "don't"},
      {"1\u20122", "1-2"},                     // figure dash
      {"1\u20132", "1-2"},                     // en dash
      {"kam\u2014und", "kam-und"},             // em dash
      {"\u2015 Zitat", "- Zitat"},             // horizontal bar
      {"\u201E\u201C\u2014\u2014", "\"\"--"},  // each character by itself
      {"\u00C4\u201E\u00E9\u2013\u20AC\u00BB\u00FC", "\u00C4\"\u00E9-\u20AC\"\u00FC"},
      {"\u201C", "\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise(c.input), c.expected) << c.input;
}

TEST(NormaliserTest, LeavesOtherCharactersAlone) {
  // The hyphens, minus, soft hyphen and the two reversed quotation marks that must stay, and the
  // neighbours of the replaced characters in their UTF-8 byte patterns.
  const std::string kept[] = {
      "\u2010",  // hyphen
      "\u2011",  // non-breaking hyphen
      "\u2212",  // minus sign
      "\u00AD",  // soft hyphen
      "\u201B",  // reversed single quotation mark
      "\u201F",  // reversed double quotation mark
      "\u00AA", "\u00AC", "\u00BA", "\u00BC",
      "\u2016", "\u2017", "\u2020", "\u2038",
      "\u203B", "\u205C", "\u2093", "\u2193",
      "\u0093", "\u0413", "\u2E3A", "\"plain\" 'ASCII' - text",
  };
  for (const auto& text : kept) {
    const std::string embedded = "x" + text + "y";
    EXPECT_EQ(normalise(embedded), embedded);
  }
}

TEST(NormaliserTest, CopiesMalformedBytesUnchanged) {
  const Case cases[] = {
      {"\xE2\x80", "\xE2\x80"},  // truncated at the end
      {"\xC2", "\xC2"},
      {"a\xE2\x80z\xE2\x80\x9C", "a\xE2\x80z\""},  // truncated, then a real “
      {"\x80\x9C\xE2\x80\x9D", "\x80\x9C\""},      // stray continuation bytes, then ”
      {"\xF0\xE2\x80\x94", "\xF0-"},               // lead byte without its tail, then —
      {"\xC2\xC2\xAB", "\xC2\""},
      {"\xFF\xFE", "\xFF\xFE"},
      {"\xE2\x80\xE2\x80\x99s", "\xE2\x80's"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise(c.input), c.expected) << c.input;
}

// Canonically equal spellings come out as one, the composed one (Form C).
TEST(NormaliserTest, ComposesCanonicallyEqualSpellings) {
  const Case cases[] = {
      {"cafe\u0301", "caf\u00E9"},
      {"nai\u0308ve", "na\u00EFve"},
      {"\u212A", "K"},                                           // Kelvin sign
      {"\u2126", "\u03A9"},                                      // ohm sign
      {"\u1F71\u03BB\u03C6\u03B1", "\u03AC\u03BB\u03C6\u03B1"},  // alpha with oxia
      {"\u03B1\u0301", "\u03AC"},
      {"Vie\u0302\u0323t", "Vi\u1EC7t"},  // marks in either order
      {"Vie\u0323\u0302t", "Vi\u1EC7t"},
      {"\u1112\u1161\u11AB", "\uD55C"},           // conjoining jamo
      {"\u0958", "\u0915\u093C"},                 // excluded from composition: the text grows
      {"\u2018cafe\u0301\u2019", "'caf\u00E9'"},  // with the quotation marks
      {"e\xFF\u0301", "e\xFF\u0301"},             // nothing composes across a malformed byte
      {"\xFF"
       "e\u0301\xFF",
       "\xFF\u00E9\xFF"},
      {"\u00E9\u0915\u093F", "\u00E9\u0915\u093F"},  // already composed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalise(c.input), c.expected) << c.input;
    std::string inPlace = c.input;
    normaliseInPlace(inPlace);
    EXPECT_EQ(inPlace, c.expected) << c.input;
  }
}

// Written straight from the table, one code point at a time, and then composed by ICU's UTF-16
// interface in the stretches between malformed bytes.
std::string normaliseByCodePoint(const std::string& text) {
  static const std::map<UChar32, char> table = {
      {0x201E, '"'},  {0x201C, '"'},  {0x201D, '"'},  {0x00AB, '"'},  {0x00BB, '"'},
      {0x201A, '\''}, {0x2018, '\''}, {0x2019, '\''}, {0x2039, '\''}, {0x203A, '\''},
      {0x2012, '-'},  {0x2013, '-'},  {0x2014, '-'},  {0x2015, '-'},
  };
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  std::string out;
  icu::UnicodeString stretch;
  const auto endStretch = [&] {
    nfc->normalize(stretch, status).toUTF8String(out);
    stretch.remove();
  };
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t pos = 0;
  while (pos < length) {
    const int32_t start = pos;
    UChar32 c;
    U8_NEXT(bytes, pos, length, c);
    const auto it = table.find(c);
    if (c < 0) {
      endStretch();
      out.append(text, start, pos - start);
    } else {
      stretch.append(it != table.end() ? static_cast<UChar32>(it->second) : c);
    }
  }
  endStretch();
  return out;
}

TEST(NormaliserTest, AgreesWithACodePointReferenceOnRandomTexts) {
  const std::vector<std::string> alphabet = {
      "a",      " ",      "\"",     "'",          "-",      "\u00E4", "\u00AB", "\u00BB",
      "\u00AC", "\u00AD", "\u201A", "\u201B",     "\u201C", "\u201D", "\u201E", "\u201F",
      "\u2010", "\u2012", "\u2013", "\u2014",     "\u2015", "\u2018", "\u2019", "\u2039",
      "\u203A", "\u2212", "\u4E2D", "\U0001F600", "e",      "\u0301", "\u0323", "\u0302",
      "\u212A", "\u1F71", "\u0958", "\u2000",     "\u1112", "\u1161", "\u11AB", "\u0915",
      "\u093C", "\u0CCC", "\xE2",   "\xE2\x80",   "\xC2",   "\x80",   "\x9C",   "\xFF"};
  std::mt19937 random(20240531);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 30);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    ASSERT_EQ(normalise(text), normaliseByCodePoint(text)) << text;
  }
}

}  // namespace
}  // namespace quillory
