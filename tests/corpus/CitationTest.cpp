// Citations: widening a concordance passage to spaces (widenPassage) and Korpus::getContext.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/search/Citation.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

std::string parts(const Citation& c) { return c.before + "[" + c.passage + "]" + c.after; }

TEST(WidenPassageTest, WidensToTheNearestSpaces) {
  struct Case {
    std::string text, passage;
    std::int64_t left, right;
    std::string expected;
  };
  const Case cases[] = {
      // The start points land inside "drei" and "fünf"; the widening goes on to the space before
      // "drei" (taken) and the space after "fünf" (not taken).
      {"eins zwei drei vier fünf sechs", "vier", 3, 3, " drei [vier] fünf"},
      {"eins zwei drei vier fünf sechs", "vier", 0, 0, " [vier]"},
      {"eins zwei drei vier fünf sechs", "vier", 1, 1, " [vier] fünf"},
      // Near the start: from position 0; near the end: to the end.
      {"eins zwei drei", "zwei", 50, 50, "eins [zwei] drei"},
      // The end point reaches exactly the end: clamped to the last character, a space there stops
      // the widening before it.
      {"ab cd ", "cd", 0, 1, " [cd]"},
      {"ab cdx", "cd", 0, 1, " [cd]x"},
      // Only U+0020 stops: line breaks, tabs and no-break spaces do not.
      {"a\nb\tc\u00A0d e", "c", 1, 1, "a\nb\t[c]\u00A0d"},
      {"ohneLeerzeichen", "Leer", 1, 1, "ohne[Leer]zeichen"},
      // The first occurrence counts, wherever the line came from.
      {"x Haus y Haus z", "Haus", 0, 0, " [Haus]"},
      // Widths count code points.
      {"a \U0001D518\U0001D518 b \U0001D518c", "b", 2, 2, " \U0001D518\U0001D518 [b] \U0001D518c"},
      // An empty passage at the very end.
      {"ab cd", "", 0, 0, "[]ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parts(widenPassage(c.text, c.passage, c.left, c.right)), c.expected) << c.text;
  }
  EXPECT_THROW(widenPassage("abc", "x", 1, 1), Error);
}

TEST(GetContextTest, CitesTheLineWithItsPath) {
  test::TempDir dir;
  Korpus k;
  k.db_new(dir.file("cite.crp3"));
  k.file_add("erster.txt", "Das Haus am See.");
  k.file_add("zweiter.txt", "Ein Wort. Das Haus am Hang, und Das Haus am Berg.");
  const std::vector<ConcLine> lines =
      k.getWordConc({"Haus", HitBounds::kAnywhere, false, {4, 3, ConcordanceOrder::kHit}});
  ASSERT_EQ(lines.size(), 3u);
  const Citation first = k.getContext(lines[0], 0, 0);
  EXPECT_EQ(first.before + first.passage + first.after, "Das Haus am");
  EXPECT_EQ(first.passage, "Das Haus am");
  EXPECT_EQ(first.path, "erster.txt");
  const Citation third = k.getContext(lines[2], 5, 5);
  EXPECT_EQ(parts(third), " Wort. [Das Haus am] Hang,")
      << "the third line's passage is the second's, so it is cited where it first occurs";
  EXPECT_EQ(third.path, "zweiter.txt");
  k.file_del("erster.txt");
  try {
    k.getContext(lines[0]);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("is gone"));
  }
}

}  // namespace
}  // namespace quillory
