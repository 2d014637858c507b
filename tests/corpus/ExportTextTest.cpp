// The export texts of frequency lists and concordances.
#include <gtest/gtest.h>

#include "base/EscapedPath.h"
#include "base/WhiteSpace.h"
#include "base/WholeNumber.h"
#include "corpus/export/ExportText.h"

namespace quillory {
namespace {

// A tab stands between form and count, and an empty form still leaves its tab, so the line keeps
// two fields.
TEST(ExportTextTest, FrequencyLine) {
  EXPECT_EQ(freqExportLine({"haus", 12}), "haus\t12");
  EXPECT_EQ(freqExportLine({"", 1}), "\t1");
}

TEST(ExportTextTest, ConcordanceTextIsOneLineWithMarkers) {
  // The texts mix blanks, line ends, U+00A0 and U+001C, and each run of them becomes one blank or,
  // at the ends, nothing. U+200B does not count as white space and stays.
  const ConcLine line{"  der\n\tgroße ", "Haus", "\u00A0am\u001C\r\nSee\u200B ", "a/b.txt", 3};
  EXPECT_EQ(concExportText(line, "", ""), "der große Haus am See\u200B");
  EXPECT_EQ(concExportText(line, "<", ">"), "der große <Haus> am See\u200B");
  // The line adds a tab and the path to the text; the number 3 does not appear in it.
  EXPECT_EQ(concExportLine(line, "[", "]"), "der große [Haus] am See\u200B\ta/b.txt");
  EXPECT_EQ(concExportText({"", " ", "", "p", 1}, "", ""), "");
}

TEST(ExportTextTest, ConcordanceTextOfAsciiIsAsCollapsingAndEscapingMakeIt) {
  // Lines of ASCII, which are collapsed and escaped in one pass (white space of every kind at
  // either end and inside, controls on either side of the white space, DEL, backslashes), beside
  // lines that are not ASCII.
  const struct {
    const char* links;
    const char* treffer;
    const char* rechts;
  } cases[] = {
      {"a !b", "~c", "d"},
      {" a", "b", "c"},
      {"a", "b", "c "},
      {"a  b", "c", "d"},
      {"a \\b", "c", "d"},
      {"a\\", "\\", "\\n"},
      {"a\x7F", "b", "c"},
      {"a\x1F", "b", "c"},
      {"a\tb", "c", "d"},
      {"a\nb", "c", "d"},
      {"a", "b", "\x01"},
      {"", "", ""},
      {"a", " ", "b"},
      {"a ", " b", "c"},
      {"\u00e4 b", "c", "d"},
      {"a", "\u0085", "b"},
      {"a \u00a0b", "c", "d"},
      {"a", "b\x7E", "\x7F"},
      {"\x0B a\x0C", "\x1D", "b\x1E\x1F "},
      {"\x01\x02", " ", "\x1B"},
      {"a\r\n\r\nb", "c", "\t"},
      {"\x08\x0E", "\x1C\x1F", "\x20\x21"},
  };
  for (const auto& c : cases) {
    const ConcLine line{c.links, c.treffer, c.rechts, "p", 1};
    // The blank as a marker is itself white space and must merge with its neighbours: "a ", " b"
    // and "c" join to "a   b c" and give "a b c".
    for (const char* mark : {"", " ", "|"}) {
      const std::string joined = std::string(c.links) + mark + c.treffer + mark + c.rechts;
      // Collapsing comes first, on the joined text, so that white space meeting at a seam becomes
      // one blank and a tab is gone before the controls are escaped.
      EXPECT_EQ(concExportText(line, mark, mark),
                textWithEscapedControls(collapseWhiteSpace(joined)))
          << '"' << joined << '"';
    }
  }
}

TEST(WholeNumberTest, ReadsWhatASpinBoxHolds) {
  // Numbers too large for 64 bits are clamped to the nearest limit instead of refused. Unicode
  // white space around the digits is dropped, but U+200B is not white space, and digits other than
  // ASCII ones make the text unreadable.
  const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
      {"5", 5},
      {" -12\t", -12},
      {"+7", 7},
      {"\u2003"
       "42\u3000",
       42},
      {"\u001C"
       "3\u001F",
       3},
      {"007", 7},
      {"99999999999999999999", INT64_MAX},
      {"-99999999999999999999", INT64_MIN},
      {"---", std::nullopt},
      {"", std::nullopt},
      {"5.0", std::nullopt},
      {"abc", std::nullopt},
      {"1 2", std::nullopt},
      {"+", std::nullopt},
      {"\u200B"
       "5",
       std::nullopt},
      {"\u0665", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(readWholeNumber(text), expected) << text;
}

}  // namespace
}  // namespace quillory
