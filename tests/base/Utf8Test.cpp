/*
 * Checks utf8::decode and utf8::append as a round trip over characters of one to four bytes, and
 * utf8::firstInvalid against valid and malformed strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Utf8.h"

namespace quillory {
namespace {

TEST(Utf8Test, DecodesAndReEncodesEveryLength) {
  const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";  // a ä € 😀
  std::size_t pos = 0;
  std::string again;
  // decode moves pos past the character it has read, so pos goes 0, 1, 3, 6, 10.
  for (char32_t expected : {U'a', U'ä', U'€', U'😀'}) {
    const char32_t cp = utf8::decode(text, pos);
    EXPECT_EQ(cp, expected);
    utf8::append(again, cp);
  }
  EXPECT_EQ(pos, text.size());
  EXPECT_EQ(again, text);
}

TEST(Utf8Test, FindsTheFirstMalformedByte) {
  struct Case {
    std::string text;
    std::size_t offset;
  };
  // The offset is where the malformed sequence starts: 11 for the truncated one, where E2 stands.
  // npos means that the text is valid.
  const Case cases[] = {
      {"plain ascii text, longer than eight bytes", std::string::npos},
      {"abcdefgh\xC3\xA4", std::string::npos},
      {"abc\xE4xyz", 3},            // Latin-1 byte
      {"\xC0\xAF", 0},              // overlong slash
      {"ok\xED\xA0\x80", 2},        // surrogate U+D800
      {"\xF4\x90\x80\x80", 0},      // above U+10FFFF
      {"abcdefghijk\xE2\x82", 11},  // truncated at the end
      {"\xE2\x82\xAC\x80", 3},      // stray continuation byte
  };
  for (const auto& c : cases) EXPECT_EQ(utf8::firstInvalid(c.text), c.offset) << c.text;
}

}  // namespace
}  // namespace quillory
