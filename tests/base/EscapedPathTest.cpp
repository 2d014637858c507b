/*
 * Runs one table of raw strings through escapedPath and textWithEscapedControls. Both write
 * control characters, U+FFFE, U+FFFF and malformed bytes as \xHH, byte by byte; the path form also
 * escapes line breaks, tabs and backslashes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EscapedPath.h"

namespace quillory {
namespace {

TEST(EscapedPathTest, EscapesWhatATerminalOrXmlMustNotSeeRaw) {
  struct Case {
    std::string raw, path, text;  // the input, escapedPath, textWithEscapedControls
  };
  // The path form doubles a backslash, so a literal \x1B stays distinct from an escaped ESC byte;
  // the text form writes both alike.
  const std::vector<Case> cases = {
      {"a\nb\tc", "a\\nb\\tc", "a\nb\tc"},
      {"a\r\nb", "a\\x0D\\nb", "a\r\nb"},
      {"C:\\x1B", "C:\\\\x1B", "C:\\x1B"},
      {"\x1B[31m", "\\x1B[31m", "\\x1B[31m"},
      {"\x01\x1F\x7F", "\\x01\\x1F\\x7F", "\\x01\\x1F\\x7F"},
      {"\xC2\x80\xC2\x9B\xC2\x9F", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F",
       "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F"},
      {"\xEF\xBF\xBE|\xEF\xBF\xBF", "\\xEF\\xBF\\xBE|\\xEF\\xBF\\xBF",
       "\\xEF\\xBF\\xBE|\\xEF\\xBF\\xBF"},
      {"\xFF\xC3", "\\xFF\\xC3", "\\xFF\\xC3"},
      {"Haus \xC2\xA0\xC3\xA4\xEF\xBF\xBD", "Haus \xC2\xA0\xC3\xA4\xEF\xBF\xBD",
       "Haus \xC2\xA0\xC3\xA4\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapedPath(c.raw), c.path) << c.raw;
    EXPECT_EQ(textWithEscapedControls(c.raw), c.text) << c.raw;
  }
}

}  // namespace
}  // namespace quillory
