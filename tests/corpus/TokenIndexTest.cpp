// TokenIndex: the tokens of every text in order, as the tokeniser gives them from the stored
// text; texts whose rows lie apart, also on both sides of the middle row where a large corpus is
// read in two halves at once; the cache, dropped by every change of the corpus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/store/Tokeniser.h"

namespace quillory {
namespace {

using ::testing::ElementsAre;

// Every text of the index as its forms joined by spaces (folded when fold).
std::vector<std::string> texts(const TokenIndex& index, bool fold = false) {
  const FormClasses& classes = index.classes(fold);
  std::vector<std::string> result;
  for (std::size_t t = 0; t < index.textCount(); ++t) {
    std::string text;
    for (std::size_t i = index.textStarts()[t]; i < index.textStarts()[t + 1]; ++i) {
      if (i > index.textStarts()[t]) text += ' ';
      text += classes.forms[classes.classOf[index.tokens()[i]]];
    }
    result.push_back(text);
  }
  return result;
}

class TokenIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("c.crp3"));
    ASSERT_NE(korpus_.db, nullptr);
  }
  test::TempDir dir_;
  Korpus korpus_;
};

TEST_F(TokenIndexTest, AgreesWithTheTokeniserOnTheStoredTexts) {
  korpus_.file_add("one", "Der „Hund“ – bellt; don't stop!  ‚Wow‘ -x- ½ über·all");
  korpus_.file_add("two", "nothing here but words");
  korpus_.file_add("three", "ΣΑΣ σας 123 _ x");
  korpus_.file_add("two", "two again, replaced");
  korpus_.file_del("three");
  const std::unique_ptr<TokenIndex> index = TokenIndex::read(korpus_, nullptr);
  std::vector<std::string> expected;
  for (const std::string& text : test::column(korpus_.db, "SELECT txt FROM texte ORDER BY id")) {
    std::string joined;
    for (const std::string_view token : tokenise(text))
      joined += (joined.empty() ? "" : " ") + std::string(token);
    expected.push_back(joined);
  }
  EXPECT_EQ(texts(*index), expected);
  EXPECT_THAT(texts(*index),
              ElementsAre("Der Hund bellt don't stop Wow x ½ über·all", "two again replaced"));
  std::int64_t total = 0;
  for (const std::int64_t count : index->classes(false).counts) total += count;
  EXPECT_EQ(total, static_cast<std::int64_t>(index->tokens().size()));
}

TEST_F(TokenIndexTest, ATextWhoseRowsLieApartIsStillOneText) {
  // Rows written by another program: text 1 in two runs around text 2.
  test::column(korpus_.db,
               "INSERT INTO texte (id, pfad, txt) VALUES (1, 'a', 'a b'), (2, 'x', 'x')");
  test::column(korpus_.db,
               "INSERT INTO wortliste (wort, txt_id) VALUES ('a', 1), ('x', 2), ('b', 1)");
  const std::unique_ptr<TokenIndex> index = TokenIndex::read(korpus_, nullptr);
  EXPECT_THAT(texts(*index), ElementsAre("a b", "x"));
  EXPECT_THAT(index->textIds(), ElementsAre(1, 2));
}

// A corpus of more rows than one reader takes alone is read in two halves at the same time, split
// at the middle row id: a text may run on across that seam, forms of one half recur in the other
// or appear only there, and a text may come in pieces that lie in different halves.
TEST_F(TokenIndexTest, ALargeCorpusReadInTwoHalvesGivesEveryTextInOrder) {
  constexpr std::int64_t kRows = 80000;  // the seam lies after row 40000
  // Row i belongs to the text of the first run that ends at or after i; its form is a word of
  // its text's own forms, some of which only the second half holds.
  const auto formOf = [](std::int64_t row, std::int64_t text) {
    return "t" + std::to_string(text) + "w" + std::to_string(row % (row > 40000 ? 17 : 11));
  };
  const struct {
    const char* what;
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // (last row, text)
  } cases[] = {
      {"the seam between two texts", {{40000, 1}, {kRows, 2}}},
      {"a text running on across the seam", {{50000, 1}, {kRows, 2}}},
      {"three texts, the middle one across the seam", {{100, 1}, {70000, 2}, {kRows, 3}}},
      {"a text in two pieces, one in each half", {{30000, 1}, {50000, 2}, {kRows, 1}}},
      {"a text in two pieces, the seam inside the text between",
       {{30000, 1}, {60000, 2}, {kRows, 1}}},
      {"a text in two pieces in the second half", {{45000, 1}, {50000, 2}, {kRows, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::column(korpus_.db, "DELETE FROM wortliste");
    test::column(korpus_.db, "DELETE FROM texte");
    std::map<std::int64_t, std::string> expected;  // by text id: read in this order either way
    std::string sql = "INSERT INTO wortliste (id, wort, txt_id) VALUES ";
    std::size_t run = 0;
    for (std::int64_t row = 1; row <= kRows; ++row) {
      if (row > c.runs[run].first) ++run;
      const std::int64_t text = c.runs[run].second;
      const std::string form = formOf(row, text);
      std::string& joined = expected[text];
      joined += (joined.empty() ? "" : " ") + form;
      sql += (row > 1 ? ",(" : "(") + std::to_string(row) + ",'" + form + "'," +
             std::to_string(text) + ")";
    }
    test::column(korpus_.db, sql);
    for (const auto& [text, joined] : expected) {
      test::column(korpus_.db, "INSERT INTO texte (id, pfad, txt) VALUES (" + std::to_string(text) +
                                   ", 't" + std::to_string(text) + "', '')");
    }
    std::vector<std::string> expectedTexts;
    std::vector<std::int64_t> expectedIds;
    for (const auto& [text, joined] : expected) {
      expectedTexts.push_back(joined);
      expectedIds.push_back(text);
    }
    const std::unique_ptr<TokenIndex> index = TokenIndex::read(korpus_, nullptr);
    EXPECT_EQ(texts(*index), expectedTexts);
    EXPECT_EQ(index->textIds(), expectedIds);
    std::int64_t total = 0;
    for (const std::int64_t count : index->classes(false).counts) total += count;
    EXPECT_EQ(total, kRows);
    EXPECT_EQ(index->formCount(), std::set<std::string>(index->classes(false).forms.begin(),
                                                        index->classes(false).forms.end())
                                      .size())
        << "every form once";
  }
}

// A stop asked for while both halves are being read ends both readers.
TEST_F(TokenIndexTest, AStopDuringATwoHalfReadEndsIt) {
  std::string text;
  for (int i = 0; i < 70000; ++i) text += "w" + std::to_string(i % 50) + " ";
  korpus_.file_add("one", text);
  test::RecordingProgress progress;
  progress.stopAfterSteps = 2;
  try {
    TokenIndex::read(korpus_, &progress);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Stopped);
  }
  EXPECT_EQ(progress.steps, 2);
  EXPECT_EQ(TokenIndex::read(korpus_, nullptr)->tokens().size(), 70000u)
      << "the store can be read again afterwards";
}

TEST_F(TokenIndexTest, ARunawayMatchNamesTheForm) {
  korpus_.file_add("a", "kurz " + std::string(60, 'a'));
  const std::unique_ptr<TokenIndex> index = TokenIndex::read(korpus_, nullptr);
  try {
    index->formsMatching("(a|aa)+\\d", false);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("In the word form \"" + std::string(40, 'a') +
                                               "...\", the regular-expression search failed: "
                                               "match limit exceeded."));
  }
}

TEST_F(TokenIndexTest, FoldingGroupsByTheFullLowerCaseForm) {
  korpus_.file_add("one", "Straße STRASSE straße İ i");
  const std::unique_ptr<TokenIndex> index = TokenIndex::read(korpus_, nullptr);
  EXPECT_THAT(texts(*index, true), ElementsAre("straße strasse straße i̇ i"));
  const FormClasses& folded = index->classes(true);
  EXPECT_EQ(folded.counts[folded.classOf[index->tokens()[0]]], 2);
  EXPECT_EQ(index->classes(false).counts[index->tokens()[0]], 1)
      << "the unfolded grouping is kept apart from the folded one";
}

TEST_F(TokenIndexTest, TheCacheIsDroppedByEveryChangeOfTheCorpus) {
  korpus_.file_add("one", "a b");
  TokenIndexCache cache;
  const TokenIndex* first = &cache.of(korpus_, nullptr);
  EXPECT_EQ(&cache.of(korpus_, nullptr), first) << "kept while nothing changes";
  EXPECT_EQ(cache.of(korpus_, nullptr).tokens().size(), 2u);

  korpus_.file_add("two", "c");
  EXPECT_EQ(cache.of(korpus_, nullptr).tokens().size(), 3u);
  korpus_.file_del("one");
  EXPECT_EQ(cache.of(korpus_, nullptr).tokens().size(), 1u);
  korpus_.db_save();

  {  // another connection (another process, as far as this store can tell)
    Korpus other;
    other.db_open(dir_.file("c.crp3"));
    other.file_add("three", "d e f g");
    other.db_close();
  }
  EXPECT_EQ(cache.of(korpus_, nullptr).tokens().size(), 5u);

  test::column(korpus_.db, "DELETE FROM wortliste WHERE wort = 'g'");
  EXPECT_EQ(cache.of(korpus_, nullptr).tokens().size(), 4u) << "a change made through db";

  korpus_.file_add("four", "h");  // not committed: another connection does not see it
  EXPECT_EQ(cache.of(korpus_, nullptr).tokens().size(), 5u);
  Korpus another;
  another.db_open(dir_.file("c.crp3"));
  EXPECT_EQ(cache.of(another, nullptr).tokens().size(), 4u) << "another store of the same file";
}

TEST_F(TokenIndexTest, AStopRequestEndsTheRead) {
  korpus_.file_add("one", "a b");
  struct Stopping : test::RecordingProgress {
    bool stopRequested() const override { return true; }
  } progress;
  try {
    TokenIndex::read(korpus_, &progress);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Stopped);
  }
}

}  // namespace
}  // namespace quillory
