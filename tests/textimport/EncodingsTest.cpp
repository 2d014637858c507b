#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/Error.h"
#include "base/Utf8.h"
#include "textimport/Encodings.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

// Gives the decoded text, or nothing when decodeText throws an Error; other exceptions pass
// through and fail the test. An unknown encoding name throws the same type, so a misspelt name
// also ends as nothing and must not slip into a row that expects kUndefined.
std::optional<std::string> strictDecode(std::string_view bytes, std::string_view encoding) {
  try {
    return decodeText(bytes, encoding, OnInvalid::kFail);
  } catch (const Error&) {
    return std::nullopt;
  }
}

struct ByteCase {
  const char* encoding;
  std::string bytes;
  std::optional<std::string> expected;  // nothing: the bytes are invalid in the encoding
};

void PrintTo(const ByteCase& c, std::ostream* os) {
  *os << c.encoding << " [";
  // Going through unsigned char keeps bytes from 0x80 up positive where char is signed; 0xE4 would
  // otherwise print as ffffffe4. Without the cast to int the stream would write a raw character.
  for (unsigned char b : c.bytes) *os << ' ' << std::hex << static_cast<int>(b);
  *os << " ]";
}

class PublishedTableTest : public ::testing::TestWithParam<ByteCase> {};

TEST_P(PublishedTableTest, DecodesAsTheTableSays) {
  const ByteCase& c = GetParam();
  EXPECT_EQ(strictDecode(c.bytes, c.encoding), c.expected);
}

constexpr std::nullopt_t kUndefined = std::nullopt;

// Characters of the published mapping tables, chosen where encodings of a family differ or where
// a table has holes.
INSTANTIATE_TEST_SUITE_P(
    Encodings, PublishedTableTest,
    ::testing::Values(
        ByteCase{"iso8859_1", "\xE4", "ä"}, ByteCase{"iso8859_1", "\x80", "\u0080"},
        ByteCase{"iso8859_1", "\xFF", "ÿ"}, ByteCase{"iso8859_2", "\xA1", "Ą"},
        ByteCase{"iso8859_2", "\xB9", "š"}, ByteCase{"iso8859_2", "\xFF", "˙"},
        ByteCase{"iso8859_5", "\xB0", "А"}, ByteCase{"iso8859_5", "\xF0", "№"},
        ByteCase{"iso8859_5", "\xFF", "џ"}, ByteCase{"iso8859_6", "\xC7", "ا"},
        ByteCase{"iso8859_6", "\xAC", "،"}, ByteCase{"iso8859_6", "\xA1", kUndefined},
        ByteCase{"iso8859_6", "\xFF", kUndefined}, ByteCase{"iso8859_7", "\xC1", "Α"},
        ByteCase{"iso8859_7", "\xA4", "€"}, ByteCase{"iso8859_7", "\xAE", kUndefined},
        ByteCase{"iso8859_7", "\xD2", kUndefined}, ByteCase{"iso8859_8", "\xE0", "א"},
        ByteCase{"iso8859_8", "\xAA", "×"}, ByteCase{"iso8859_8", "\xFD", "\u200E"},
        ByteCase{"iso8859_8", "\xC0", kUndefined}, ByteCase{"iso8859_8", "\xFF", kUndefined},
        ByteCase{"iso8859_9", "\xD0", "Ğ"}, ByteCase{"iso8859_9", "\xFD", "ı"},
        ByteCase{"iso8859_9", "\xDD", "İ"}, ByteCase{"cp1252", "\x80", "€"},
        ByteCase{"iso8859_15", "\xA4", "€"}, ByteCase{"iso8859_15", "\xBD", "œ"},
        ByteCase{"iso8859_15", "\xA6", "Š"}, ByteCase{"cp1252", "\x9F", "Ÿ"},
        ByteCase{"cp1252", "\x81", kUndefined}, ByteCase{"cp1252", "\x8D", kUndefined},
        ByteCase{"cp1252", "\x8F", kUndefined}, ByteCase{"cp1252", "\x90", kUndefined},
        ByteCase{"cp1252", "\x9D", kUndefined}, ByteCase{"cp1250", "\x8A", "Š"},
        ByteCase{"cp1250", "\xB9", "ą"}, ByteCase{"cp1250", "\x83", kUndefined},
        ByteCase{"cp1250", "\x98", kUndefined}, ByteCase{"cp1251", "\xC0", "А"},
        ByteCase{"cp1251", "\x88", "€"}, ByteCase{"cp1251", "\x98", kUndefined},
        ByteCase{"cp1254", "\xD0", "Ğ"}, ByteCase{"cp1254", "\x80", "€"},
        ByteCase{"cp1254", "\x8E", kUndefined}, ByteCase{"cp1254", "\x9E", kUndefined},
        ByteCase{"cp1255", "\xE0", "א"}, ByteCase{"cp1255", "\xA4", "₪"},
        ByteCase{"cp1255", "\xCA", kUndefined}, ByteCase{"cp1255", "\xFF", kUndefined},
        ByteCase{"cp1256", "\xC7", "ا"}, ByteCase{"cp1256", "\x81", "پ"},
        ByteCase{"cp1256", "\xFF", "ے"}, ByteCase{"cp850", "\x81", "ü"},
        ByteCase{"cp850", "\xD5", "ı"}, ByteCase{"cp850", "\xB0", "░"},
        ByteCase{"cp850", "\x1A\x1C\x7F", "\x1A\x1C\x7F"}, ByteCase{"koi8_r", "\xC1", "а"},
        ByteCase{"koi8_r", "\xE1", "А"}, ByteCase{"koi8_r", "\xA3", "ё"},
        ByteCase{"koi8_r", "\x80", "─"}, ByteCase{"gb2312", "\xB0\xA1", "啊"},
        ByteCase{"gb2312", "\xD6\xD0", "中"}, ByteCase{"gb2312", "\xA1\xA1", "\u3000"},
        ByteCase{"gb2312", "a\xD6\xD0z", "a中z"},
        ByteCase{"gb2312",
                 "\xA1"
                 "A",
                 kUndefined},
        ByteCase{"gb2312", "\xF8\xA1", kUndefined}, ByteCase{"gb2312", "\xAA\xA1", kUndefined},
        ByteCase{"gb2312", "\xB0", kUndefined}, ByteCase{"big5", "\xA4\x40", "一"},
        ByteCase{"big5", "\xA4\xA4", "中"}, ByteCase{"big5", "\xA1\x40", "\u3000"},
        ByteCase{"big5", "a\xA4\xA4z", "a中z"}, ByteCase{"big5", "\xA1\x30", kUndefined},
        ByteCase{"big5", "\xA3\xE1", kUndefined}, ByteCase{"big5", "\x80", kUndefined},
        ByteCase{"big5", "\xA4", kUndefined}));

// ICU's converters of the same names agree with the published tables on every byte except these:
// its windows-125x tables give the bytes the published tables leave undefined as C1 controls, and
// its code page 850 moves 0x1A, 0x1C and 0x7F around.
TEST(EncodingsTest, SingleByteTablesDifferFromIcuOnlyWhereIcuDeviates) {
  struct Comparison {
    const char* encoding;
    const char* icuName;
    // Byte values where ICU is known to differ; for these the published table decides. An empty
    // set demands agreement on all 256 bytes.
    std::set<int> deviations;
  };
  const Comparison comparisons[] = {
      {"iso8859_1", "ISO-8859-1", {}},
      {"iso8859_2", "ISO-8859-2", {}},
      {"iso8859_5", "ISO-8859-5", {}},
      {"iso8859_6", "ISO-8859-6", {}},
      {"iso8859_7", "ISO-8859-7", {}},
      {"iso8859_8", "ISO-8859-8", {}},
      {"iso8859_9", "ISO-8859-9", {}},
      {"cp1252", "windows-1252", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
      {"cp1250", "windows-1250", {0x81, 0x83, 0x88, 0x90, 0x98}},
      {"cp1251", "windows-1251", {0x98}},
      {"cp1254", "windows-1254", {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E}},
      {"cp1255",
       "windows-1255",
       {0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F}},
      {"cp1256", "windows-1256", {}},
      {"cp850", "ibm-850", {0x1A, 0x1C, 0x7F}},
      {"koi8_r", "KOI8-R", {}},
  };
  for (const Comparison& comparison : comparisons) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> icu(ucnv_open(comparison.icuName, &status),
                                                           ucnv_close);
    ASSERT_TRUE(U_SUCCESS(status)) << comparison.icuName;
    // By default ICU puts a substitute character in place of a byte without a mapping and reports
    // success. The stop callback makes it report an error, which lets a hole be told from a
    // character.
    ucnv_setToUCallBack(icu.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int byte = 0; byte < 0x100; ++byte) {
      const std::string bytes(1, static_cast<char>(byte));
      // ICU functions do nothing when handed a status that already holds a failure, so the result
      // of the previous byte has to be cleared.
      status = U_ZERO_ERROR;
      ucnv_reset(icu.get());
      const char* source = bytes.data();
      const UChar32 icuChar = ucnv_getNextUChar(icu.get(), &source, source + 1, &status);
      const std::optional<std::string> ours = strictDecode(bytes, comparison.encoding);
      SCOPED_TRACE(std::string(comparison.encoding) + " byte " + std::to_string(byte));
      // Byte 0x80 of cp1252 is no deviation and must equal ICU's €. Byte 0x81 is one and must
      // fail, though ICU yields U+0081. Byte 0x1A of cp850 is one and must stay 0x1A.
      if (!comparison.deviations.contains(byte)) {
        std::optional<std::string> icuText;
        // emplace makes an empty string inside the optional and append writes the character to it.
        // After an ICU failure the optional stays empty, like the result of strictDecode.
        if (U_SUCCESS(status)) utf8::append(icuText.emplace(), static_cast<char32_t>(icuChar));
        EXPECT_EQ(ours, icuText);  // both fail where the table has a hole
      } else if (comparison.encoding == std::string("cp850")) {
        EXPECT_EQ(ours, bytes);  // the published table maps these three to themselves
      } else {
        EXPECT_EQ(ours, std::nullopt);  // undefined in the published table
      }
    }
  }
}

TEST(EncodingsTest, Utf8IsStrictAndKeepsTheByteOrderMark) {
  for (const char* name : {"utf_8", "utf-8"}) {
    SCOPED_TRACE(name);
    // The literal is split because A is a hex digit and would be read as part of the escape before
    // it. The mark EF BB BF comes out as U+FEFF, whereas UTF-16 decoding removes its first mark.
    EXPECT_EQ(strictDecode("\xEF\xBB\xBF"
                           "Aä😀",
                           name),
              "\uFEFFAä😀");
    EXPECT_EQ(strictDecode("", name), "");
    // In order: a lead byte without continuation, an overlong slash, the surrogate U+D800, a value
    // too large, a sequence cut short, a lone continuation byte, and a byte that UTF-8 does not
    // use. The fourth adds up to 0x100000 + 0x10000 = 0x110000, one past the last code point.
    for (const char* invalid :
         {"\xE4", "a\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xFF"}) {
      EXPECT_EQ(strictDecode(invalid, name), std::nullopt) << invalid;
    }
  }
}

// The bytes 3D D8 00 DE are the little-endian units 0xD83D and 0xDE00, which combine to 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600, the expected emoji. The big-endian row holds the same units with
// their bytes swapped, behind its mark.
TEST(EncodingsTest, Utf16TakesTheByteOrderFromTheMarkAndRemovesIt) {
  const struct {
    // Most rows give an explicit length because a zero byte would end a plain literal: the first
    // row would shrink to the single byte A.
    std::string bytes;
    std::optional<std::string> expected;
  } cases[] = {
      {std::string("A\0\xE4\0", 4), "Aä"},  // no mark: little-endian
      {std::string("\xFF\xFE"
                   "A\0",
                   4),
       "A"},                                           // little-endian mark
      {std::string("\xFE\xFF\0A\0\xE4", 6), "Aä"},     // big-endian mark
      {std::string("\xFF\xFE\xFF\xFE", 4), "\uFEFF"},  // only the first mark is removed
      {std::string("\xFE\xFF", 2), ""},                // nothing but the mark
      {std::string("=\xD8\0\xDE", 4), "😀"},            // surrogate pair, little-endian
      {std::string("\xFE\xFF\xD8=\xDE\0", 6), "😀"},    // surrogate pair, big-endian
      {"", ""},
      {std::string("A\0B", 3), std::nullopt},  // odd number of bytes
      {std::string("\0\xD8"
                   "A\0",
                   4),
       std::nullopt},                               // high surrogate without its partner
      {std::string("A\0\0\xD8", 4), std::nullopt},  // high surrogate at the end
      {std::string("\0\xDC", 2), std::nullopt},     // lone low surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strictDecode(c.bytes, "utf_16"), c.expected) << testing::PrintToString(c.bytes);
  }
}

TEST(EncodingsTest, StrictFailureNamesEncodingOffsetAndBytes) {
  // Returns the message of the Error, or "no failure" when decoding succeeds, so a missing
  // exception shows up as a mismatch of strings.
  const auto messageOf = [](std::string_view bytes, std::string_view encoding) {
    try {
      decodeText(bytes, encoding, OnInvalid::kFail);
    } catch (const Error& error) {
      return std::string(error.what());
    }
    return std::string("no failure");
  };
  EXPECT_EQ(messageOf("ab\xE4", "utf_8"),
            "Byte 0xE4 at offset 2 is not valid in the encoding utf_8.");
  EXPECT_EQ(messageOf("abc\xE2\x82", "utf-8"),
            "Bytes 0xE2 0x82 at offset 3 are not valid in the encoding utf-8.");
  EXPECT_EQ(messageOf("x\x81", "cp1252"),
            "Byte 0x81 at offset 1 is not valid in the encoding cp1252.");
  // The mark is removed from the text but still counts toward the offset: it fills bytes 0 and 1,
  // A fills 2 and 3, and the lone low surrogate starts at 4. Its bytes are listed in input order,
  // not as the unit 0xDC00.
  EXPECT_EQ(messageOf(std::string("\xFF\xFE"
                                  "A\0\0\xDC",
                                  6),
                      "utf_16"),
            "Bytes 0x00 0xDC at offset 4 are not valid in the encoding utf_16.");
}

// ED A0 80 gives three replacement characters, because A0 cannot follow ED and so the bytes count
// one by one. Of the UTF-16 units D800 D800 DC00 the first is replaced, while the second still
// pairs with the third to U+10000. In Big5, A1 30 loses A1 alone, and 30 is read again as the
// digit 0.
TEST(EncodingsTest, ReplaceModePutsOneReplacementCharacterPerInvalidSequence) {
  const struct {
    const char* encoding;
    std::string bytes;
    std::string expected;
  } cases[] = {
      // Each longest start of a valid UTF-8 sequence is one invalid sequence; other bytes count
      // one by one.
      {"utf_8",
       "a\xE2\x82"
       "b\xF0\x9F\x98",
       "a\uFFFDb\uFFFD"},
      {"utf_8", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"utf_8",
       "\xC0\xAF"
       "c",
       "\uFFFD\uFFFDc"},
      {"utf_8",
       "ok\xFF"
       "ok",
       "ok\uFFFDok"},
      {"utf_16",
       std::string("\0\xD8"
                   "A\0",
                   4),
       "\uFFFDA"},
      {"utf_16", std::string("\0\xD8\0\xD8\0\xDC", 6), "\uFFFD𐀀"},
      {"utf_16", std::string("A\0B", 3), "A\uFFFD"},
      {"cp1252", "\x81x\x80", "\uFFFDx€"},
      {"iso8859_8", "\xC0\xE0", "\uFFFDא"},
      // A multi-byte encoding gives up the lead byte only; the next byte is read anew.
      {"big5", "\xA1\x30\xA4\xA4", "\uFFFD0中"},
      {"gb2312", "\xFF\xD6\xD0", "\uFFFD中"},
      {"gb2312", "\xD6", "\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeText(c.bytes, c.encoding, OnInvalid::kReplace), c.expected)
        << c.encoding << " " << testing::PrintToString(c.bytes);
  }
}

TEST(EncodingsTest, LineEndsAreLeftAsTheyAre) {
  EXPECT_EQ(decodeText("a\r\nb\rc", "cp1252", OnInvalid::kFail), "a\r\nb\rc");
  EXPECT_EQ(decodeText(std::string("a\0\r\0\n\0", 6), "utf_16", OnInvalid::kFail), "a\r\n");
}

TEST(EncodingsTest, NamesAreTheMenuNamesInMenuOrderThenTheCommandLinesAndTheDefault) {
  EXPECT_THAT(encodingNames(),
              ::testing::ElementsAre("utf_8", "utf_16", "iso8859_1", "iso8859_2", "iso8859_5",
                                     "iso8859_6", "iso8859_7", "iso8859_8", "iso8859_9", "cp1252",
                                     "cp1250", "cp1251", "cp1254", "cp1255", "cp1256", "cp850",
                                     "koi8_r", "gb2312", "big5", "iso8859_15", "utf-8"));
}

TEST(EncodingsTest, EveryNamedEncodingDecodesAndAsciiStaysAscii) {
  for (const std::string& name : encodingNames()) {
    EXPECT_TRUE(isKnownEncoding(name)) << name;
    // UTF-16 takes two bytes for each of the five letters, hence 10. The five bytes of "Plain"
    // would be an odd number and fail in strict mode.
    const std::string ascii = name == "utf_16" ? std::string("P\0l\0a\0i\0n\0", 10) : "Plain";
    EXPECT_EQ(decodeText(ascii, name, OnInvalid::kFail), "Plain") << name;
  }
}

TEST(EncodingsTest, UnknownNamesFail) {
  for (const char* name : {"iso8859_16", "latin9", "UTF-8", "utf8", "CP1252", "", "utf_32"}) {
    EXPECT_FALSE(isKnownEncoding(name)) << name;
    for (OnInvalid mode : {OnInvalid::kFail, OnInvalid::kReplace}) {
      try {
        decodeText("text", name, mode);
        ADD_FAILURE() << "no failure for \"" << name << "\"";
      } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Unknown encoding \"" + std::string(name) + "\""));
      }
    }
  }
}

}  // namespace
}  // namespace quillory
