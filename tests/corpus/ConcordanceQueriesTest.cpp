// The concordance searches built for the query builder and an n-gram: their text,
// and the lines they find in a small corpus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CorpusTestSupport.h"
#include "corpus/Korpus.h"
#include "corpus/search/ConcordanceQueries.h"

namespace quillory {
namespace {

TEST(ConcordanceQueries, DistancePatternAndWildcards) {
  struct Case {
    const char *first, *second, *min, *max, *expected;
  };
  const Case cases[] = {
      {"Haus", "Hof", "0", "0", "Haus\\W+Hof"},
      {"Haus", "Hof", "1", "3", "Haus(\\W+\\w+){1,3}\\W+Hof"},
      {"Haus", "Hof", "0", "2", "Haus(\\W+\\w+){0,2}\\W+Hof"},
      {"Haus", "Hof", "00", "0", "Haus(\\W+\\w+){00,0}\\W+Hof"},  // the texts as they stand
  };
  for (const Case& c : cases)
    EXPECT_EQ(distancePattern(c.first, c.second, c.min, c.max), c.expected) << c.expected;
  EXPECT_EQ(wildcardTerm("H*s?"), "H\\w*s\\w");
  EXPECT_EQ(literalPattern("don't-a.b·c_(d)"), "don't-a\\.b·c_\\(d\\)");
}

class ConcordanceQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("c.crp3"));
    // A fatal failure here keeps the test body from running on a null connection.
    ASSERT_NE(korpus_.db, nullptr);
  }

  std::vector<std::string> hits(const ConcordanceQuery& query) {
    std::vector<std::string> result;
    for (const ConcLine& line : korpus_.getWordConc(
             test::typedConcordance(query.expression, query.bounds, query.ignoreCase)))
      result.emplace_back(line.treffer());
    return result;
  }

  // Declared before the corpus, so that the folder is removed only after the corpus object is
  // gone.
  test::TempDir dir_;
  Korpus korpus_;
};

// The order of the hits is left open, because this fixture does not set the locale that sorts
// them. In "xa b" the "a" ends a longer token, so it starts no hit.
TEST_F(ConcordanceQueriesTest, NgramLinesAllowAnyNonTokenCharactersBetweenTheTokens) {
  korpus_.file_add("one", "a, b. a  b ab a-b xa b a\n(b) a\u00B7b");
  EXPECT_THAT(hits(ngramConcordance("a b", false)),
              ::testing::UnorderedElementsAre("a, b", "a  b", "a\n(b"))
      << "not inside \"ab\", \"xa\", \"a-b\" or \"a\u00B7b\" (single tokens)";
  EXPECT_THAT(hits(ngramConcordance("A B", true)), ::testing::SizeIs(3));
  EXPECT_THAT(hits(ngramConcordance("A B", false)), ::testing::IsEmpty());
}

// The words of a Hindi text, whose vowel signs and virama are marks, counted as the tokeniser
// counts them. (Collocate lines: CollocateLinesTest.)
TEST_F(ConcordanceQueriesTest, WordsWithCombiningMarksCountAsOneWord) {
  const std::string hindi = "\u0939\u093F\u0928\u094D\u0926\u0940";
  const std::string bhasha = "\u092D\u093E\u0937\u093E";
  const std::string nahin = "\u0928\u0939\u0940\u0902";
  korpus_.file_add("one", hindi + " " + nahin + " " + bhasha + ". " + hindi + bhasha);
  EXPECT_THAT(hits(ngramConcordance(nahin + " " + bhasha, false)),
              ::testing::ElementsAre(nahin + " " + bhasha));
}

}  // namespace
}  // namespace quillory
