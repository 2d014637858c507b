/*
 * Checks isWhiteSpace against a fixed set over the whole code range, then trimWhiteSpace and
 * collapseWhiteSpace on one table of strings. Trimming leaves inner white space as it is, while
 * collapsing also turns an inner run into one space.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/WhiteSpace.h"

namespace quillory {
namespace {

TEST(WhiteSpaceTest, IsExactlyTheTwentyNineCharacters) {
  const std::set<char32_t> expected = {
      0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,
      0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
      0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // A set drops duplicates, so a value typed twice above would show here as a smaller size.
  ASSERT_EQ(expected.size(), 29u);
  // Going through all code points also catches a character wrongly taken for white space, which a
  // test of the 29 alone would miss.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp)
    EXPECT_EQ(isWhiteSpace(cp), expected.count(cp) == 1) << std::hex << static_cast<unsigned>(cp);
}

TEST(WhiteSpaceTest, TrimsAndCollapsesRunsOfWhiteSpaceOnly) {
  struct Case {
    std::string text, trimmed, collapsed;
  };
  const Case cases[] = {
      {"", "", ""},
      {" \t\n", "", ""},
      {"\x1F"
       "a b\xE3\x80\x80",
       "a b", "a b"},                               // U+001F, U+3000
      {"a \xC2\xA0\n b", "a \xC2\xA0\n b", "a b"},  // no-break space inside
      {"\xE2\x80\x8B"
       "a\xE2\x80\x8B",
       "\xE2\x80\x8B"
       "a\xE2\x80\x8B",  // U+200B is no space
       "\xE2\x80\x8B"
       "a\xE2\x80\x8B"},
      {" a\xFF b ", "a\xFF b", "a\xFF b"},                // malformed byte kept
      {"a\xE2\x80\x80 \t", "a", "a"},                     // U+2000 before ASCII white space
      {"\xC2\xA0 a\xE2\x80 ", "a\xE2\x80", "a\xE2\x80"},  // a cut-off sequence at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimWhiteSpace(c.text), c.trimmed) << c.text;
    EXPECT_EQ(collapseWhiteSpace(c.text), c.collapsed) << c.text;
  }
}

}  // namespace
}  // namespace quillory
