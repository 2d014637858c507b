#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "i18n/MessageFormat.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

std::string kinds(std::string_view text) {
  std::string shown;
  for (const Placeholder& p : scanPlaceholders(text)) {
    shown += "[" + std::string(text.substr(p.offset, p.length)) + "]";
  }
  return shown;
}

TEST(ScanPlaceholders, FindsEveryKindInOrderWithItsExtent) {
  EXPECT_EQ(kinds("a %s b %.4f %% %(Titel)s%s"), "[%s][%.4f][%%][%(Titel)s][%s]");
  EXPECT_EQ(kinds("no placeholder at all"), "");
  // "%%s" is a percent sign followed by the letter s, not a placeholder for a value.
  EXPECT_EQ(kinds("100%%s"), "[%%]");
  auto named = scanPlaceholders("x %(VersionDatum)s");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].kind, Placeholder::Kind::Named);
  EXPECT_EQ(named[0].name, "VersionDatum");
}

TEST(ScanPlaceholders, RejectsAPercentSignThatBeginsNoPlaceholder) {
  for (std::string_view text :
       {"50% off", "ends with %", "%d", "%.2f", "%(Titel)", "%()s", "%(Titel"}) {
    EXPECT_THROW(scanPlaceholders(text), std::logic_error) << text;
  }
}

TEST(FormatMessage, FillsPositionalPlaceholdersInOrder) {
  EXPECT_EQ(formatMessage(" %s files (%s words/tokens) ", {"1,234", "1,234,567"}),
            " 1,234 files (1,234,567 words/tokens) ");
  EXPECT_EQ(formatMessage(" %s hits ", {0}), " 0 hits ");
  EXPECT_EQ(formatMessage(" %s hits ", {12345}), " 12345 hits ");
  EXPECT_EQ(formatMessage("%s-%s", {std::string("a"), std::string_view("b")}), "a-b");
  EXPECT_EQ(formatMessage("%s", {18446744073709551615ull}), "18446744073709551615");
  EXPECT_EQ(formatMessage("%s", {-7}), "-7");
}

TEST(FormatMessage, FixedPointHasFourDecimalsAndAPoint) {
  EXPECT_EQ(formatMessage("(= %.4f %%)", {3.0 / 1000 * 100}), "(= 0.3000 %)");
  EXPECT_EQ(formatMessage("%.4f", {200.0 / 3}), "66.6667");
  EXPECT_EQ(formatMessage("%.4f", {100}), "100.0000");
  EXPECT_EQ(formatMessage("%.4f", {0.00005}), "0.0001");
  EXPECT_EQ(formatMessage("%.4f", {1e20}), "100000000000000000000.0000");
}

TEST(FormatMessage, DoublePercentIsOnePercentSignAndValuesAreNotRescanned) {
  EXPECT_EQ(formatMessage("100%%", {}), "100%");
  EXPECT_EQ(formatMessage("%%%s%%", {"%s"}), "%%s%");
  EXPECT_EQ(formatMessage("plain text", {}), "plain text");
}

TEST(FormatMessage, ValuesThatDoNotFitAreProgrammingErrors) {
  EXPECT_THROW(formatMessage("%s and %s", {"one"}), std::logic_error);
  EXPECT_THROW(formatMessage("%s", {"one", "two"}), std::logic_error);
  EXPECT_THROW(formatMessage("plain", {"one"}), std::logic_error);
  EXPECT_THROW(formatMessage("%.4f", {"0.3"}), std::logic_error);
  EXPECT_THROW(formatMessage("%s", {0.5}), std::logic_error);
  EXPECT_THROW(formatMessage("%(Titel)s", {}), std::logic_error);
  try {
    formatMessage("The form '%s' appears %s times", {"Haus"});
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("The form '%s' appears %s times"));
  }
}

TEST(GroupThousands, PutsACommaBetweenGroupsOfThreeDigits) {
  struct Case {
    std::uint64_t count;
    std::string_view grouped;
  };
  for (auto [count, grouped] :
       {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234, "1,234"},
        Case{123456, "123,456"}, Case{1234567, "1,234,567"},
        Case{18446744073709551615ull, "18,446,744,073,709,551,615"}}) {
    EXPECT_EQ(groupThousands(count), grouped) << count;
  }
}

}  // namespace
}  // namespace quillory
