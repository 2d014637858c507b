// The export texts of frequency lists and concordances.
#include <gtest/gtest.h>

#include "base/WholeNumber.h"
#include "corpus/export/ExportText.h"

namespace quillory {
namespace {

TEST(ExportTextTest, FrequencyLine) {
  EXPECT_EQ(freqExportLine({"haus", 12}), "haus\t12");
  EXPECT_EQ(freqExportLine({"", 1}), "\t1");
}

TEST(ExportTextTest, ConcordanceTextIsOneLineWithMarkers) {
  const ConcLine line{"  der\n\tgroße ", "Haus", "\u00A0am\u001C\r\nSee\u200B ", "a/b.txt", 3};
  EXPECT_EQ(concExportText(line, "", ""), "der große Haus am See\u200B");
  EXPECT_EQ(concExportText(line, "<", ">"), "der große <Haus> am See\u200B");
  EXPECT_EQ(concExportLine(line, "[", "]"), "der große [Haus] am See\u200B\ta/b.txt");
  EXPECT_EQ(concExportText({"", " ", "", "p", 1}, "", ""), "");
}

TEST(WholeNumberTest, ReadsWhatASpinBoxHolds) {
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
