// The lines of a collocate: as many as its O for every collocate of every list of a small corpus
// (overlapping windows, a collocate twice in one window, a collocate that is a node form, folding,
// stop lists, every window up to three tokens each side), the hits spanning node and collocate,
// contexts and order as the concordance's, and Stop, the memory limit and failures as there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/CollocateLines.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/search/Citation.h"
#include "corpus/store/LowerCase.h"

namespace quillory {
namespace {

// Runs the lines of a collocate against the collocate list itself: findCollocates counts,
// collocatePairs names the token positions behind each count, and getCollocateConc turns the pairs
// into concordance lines, so all three must agree. The fixture stores these four short texts and
// hands out one token index through its cache. Later tests change a stored text, the memory limit
// or the progress object in mid-test, and there the order of calls matters, because the index is
// wanted before the disturbance.
const char* const kTexts[][2] = {
    {"/t/a", "N x N x x N N"},
    {"/t/b", "n X n N x-y x's N. x"},
    {"/t/c", "\u00C4 \u00E4 x \u00E4 N \u00E4 X"},
    {"/t/d", "N"},
};

class CollocateLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("c.crp3"));
    // The order of adding matters: a later test takes the start of the second text as the end of
    // /t/a.
    for (const auto& [path, text] : kTexts) korpus_.file_add(path, text);
    korpus_.db_save();
  }

  const TokenIndex& index() { return cache_.of(korpus_, nullptr); }

  static CollocateOptions options(const std::string& node, int left, int right, bool fold) {
    CollocateOptions options;
    options.node = node;
    options.left = left;
    options.right = right;
    options.fold = fold;
    // With both minimums at 1 no collocate is dropped for being rare, so the comparison covers
    // every form in the windows.
    options.minObserved = 1;
    options.minFrequency = 1;
    return options;
  }

  std::vector<ConcLine> lines(const CollocateOptions& options, const std::string& form,
                              ConcordanceLayout layout = {}) {
    return korpus_.getCollocateConc(index(), options, form, layout);
  }

  test::TempDir dir_;
  Korpus korpus_;
  TokenIndexCache cache_;
};

TEST_F(CollocateLinesTest, EveryCollocateOfEveryListHasItsObservedNumberOfLines) {
  // The third list tells exact from folded comparison: unfolded it stops only X and Ä, folded it
  // stops x and ä as well.
  const std::vector<std::vector<std::string>> stopLists = {{}, {"x"}, {"X", "\u00C4"}};
  // The class [Nx] makes two forms nodes at once, so nodes turn up as collocates of each other; ä
  // checks folding outside ASCII. With 2 fold settings, 3 stop lists and 15 windows this makes 360
  // lists.
  for (const std::string node : {"N", "x", "[Nx]", "\u00E4"}) {
    for (const bool fold : {false, true}) {
      for (const auto& stop : stopLists) {
        for (int left = 0; left <= 3; ++left) {
          for (int right = 0; right <= 3; ++right) {
            // A window without any position is refused with an error, as a later test shows, so it
            // is left out here.
            if (left == 0 && right == 0) continue;
            CollocateOptions o = options(node, left, right, fold);
            o.stopForms = stop;
            SCOPED_TRACE(node + (fold ? " folded " : " ") + std::to_string(left) + "|" +
                         std::to_string(right) + " stop " + std::to_string(stop.size()));
            const CollocateResult result = findCollocates(index(), o, nullptr);
            for (const Collocate& c : result.collocates) {
              SCOPED_TRACE(c.form);
              const std::vector<CollocatePair> pairs = collocatePairs(index(), o, c.form, nullptr);
              std::int64_t before = 0;
              // Both members are token positions, so a smaller collocate position means it stands
              // to the left of its node; the sum must be the left share of O.
              for (const CollocatePair& pair : pairs) before += pair.collocate < pair.node ? 1 : 0;
              EXPECT_EQ(before, c.observedLeft);
              EXPECT_EQ(static_cast<std::int64_t>(pairs.size()), c.observed);
              const std::vector<ConcLine>& found = lines(o, c.form);
              ASSERT_EQ(static_cast<std::int64_t>(found.size()), c.observed);
              for (const ConcLine& line : found) {
                std::string hit(line.treffer());
                // In a folded list the form is already lower case while the hit keeps the spelling
                // of the text, so the hit is lower-cased before the two are compared.
                if (fold) lowerCase(std::string(line.treffer()), hit);
                // A collocate left of its node opens the hit and one to the right closes it. The
                // size check keeps the subtraction from wrapping below zero when the hit is
                // shorter than the form.
                const bool atAnEnd =
                    hit.rfind(c.form, 0) == 0 ||
                    (hit.size() >= c.form.size() &&
                     hit.compare(hit.size() - c.form.size(), std::string::npos, c.form) == 0);
                EXPECT_TRUE(atAnEnd) << "the collocate stands at one end of the hit: " << hit;
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(CollocateLinesTest, AStopFormOrAFormOfNoTokenHasNoPairs) {
  CollocateOptions o = options("N", 2, 2, true);
  o.stopForms = {"X"};
  // The stop form is X but the form asked for is x; folding makes them the same, so no pair is
  // left.
  EXPECT_TRUE(collocatePairs(index(), o, "x", nullptr).empty());
  EXPECT_TRUE(collocatePairs(index(), options("N", 2, 2, false), "zzz", nullptr).empty());
  // Counter-check that x does have pairs in this window, so the empty result above comes from the
  // stop list.
  EXPECT_FALSE(collocatePairs(index(), options("N", 2, 2, false), "x", nullptr).empty());
}

TEST_F(CollocateLinesTest, HitsSpanNodeAndCollocateWithContextsCutAndSorted) {
  // In "N x N x x N N" with the window 0|2: x after N@0 (once), N@2 (twice), none after N@5.
  // ("N. x" of /t/b gives the fourth line.)
  const std::vector<ConcLine> found =
      lines(options("N", 0, 2, false), "x", {2, 3, ConcordanceOrder::kRightContext});
  ASSERT_EQ(found.size(), 4u);
  std::vector<std::string> shown;
  for (const ConcLine& line : found) {
    // The line from /t/b is left out, so the expected order does not depend on where it sorts.
    if (line.pfad() == "/t/a")
      shown.push_back(std::string(line.links()) + "[" + std::string(line.treffer()) + "]" +
                      std::string(line.rechts()));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"[N x] N ", "x [N x x] N ", "x [N x] x "}))
      << "sorted by the right context, as the concordance sorts";
  const Citation citation = korpus_.getContext(found[0], 4, 4);
  EXPECT_NE(citation.passage.find(found[0].text()), std::string::npos) << citation.passage;
  EXPECT_EQ(citation.path, found[0].pfad());
}

TEST_F(CollocateLinesTest, ANodeOfTheCollocatesFormInAnotherNodesWindowIsTwoPairs) {
  // "N N" at the end of /t/a: each is in the other's window of 1|1.
  const std::vector<CollocatePair> pairs =
      collocatePairs(index(), options("N", 1, 1, false), "N", nullptr);
  // The second text starts right after the last token of /t/a. That text has seven tokens, so last
  // is 6 and the pairs sought are 5 with 6 and 6 with 5.
  const std::size_t last = index().textStarts()[1] - 1;
  EXPECT_EQ(std::count(pairs.begin(), pairs.end(), CollocatePair{last - 1, last}), 1);
  EXPECT_EQ(std::count(pairs.begin(), pairs.end(), CollocatePair{last, last - 1}), 1);
}

TEST_F(CollocateLinesTest, AStopAndTheMemoryLimitThrowTheirKinds) {
  // Shows that the query gives lines when undisturbed, and has the index built before the stop and
  // the limit are set.
  ASSERT_GT(lines(options("N", 1, 1, false), "x").size(), 0u);
  test::RecordingProgress stopping;
  stopping.stopAfterSteps = 0;
  korpus_.master = &stopping;
  try {
    lines(options("N", 3, 3, false), "x");
    ADD_FAILURE() << "no stop";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  // The progress display is reset even though the call left by an exception.
  EXPECT_EQ(stopping.calls.back(), "reset");
  // The progress object is local to this test while the store belongs to the fixture and outlives
  // it, so the pointer is cleared; the limit check below must not meet the stop either.
  korpus_.master = nullptr;

  korpus_.memoryLimit = 64;
  try {
    lines(options("N", 3, 3, false), "x");
    ADD_FAILURE() << "no memory limit";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::MemoryLimit);
  }
}

TEST_F(CollocateLinesTest, TheMemoryLimitStopsBeforeATextIsReadWhenTheLinesAloneExceedIt) {
  // A text that would fail if it were read: the limit speaks first.
  ASSERT_EQ(sqlite3_exec(korpus_.db, "UPDATE texte SET txt='' WHERE pfad='/t/a'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  // Counted before the limit is set, because building the index keeps to the same limit and could
  // otherwise be what throws.
  const std::size_t pairs = collocatePairs(index(), options("N", 3, 3, false), "x", nullptr).size();
  // Exactly the size of the bare line records, which leaves no room for anything else the
  // concordance has to hold.
  korpus_.memoryLimit = pairs * sizeof(ConcLine);
  try {
    lines(options("N", 3, 3, false), "x");
    ADD_FAILURE() << "no memory limit";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::MemoryLimit) << error.what();
  }
}

TEST_F(CollocateLinesTest, ATextThatNoLongerSplitsIntoItsStoredTokensIsNamed) {
  lines(options("N", 1, 1, false), "x");
  // Only the text column changes; the tokens stored for it stay as they were. The count of seven
  // tokens stays too, but the second is now xx where x is recorded, so comparing counts alone
  // would not notice.
  ASSERT_EQ(sqlite3_exec(korpus_.db, "UPDATE texte SET txt='N xx N x x N N' WHERE pfad='/t/a'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  try {
    lines(options("N", 1, 1, false), "x");
    ADD_FAILURE() << "no failure";
  } catch (const Error& error) {
    EXPECT_NE(std::string(error.what()).find("/t/a"), std::string::npos) << error.what();
  }
}

TEST_F(CollocateLinesTest, AWindowOutOfRangeOrANodeThatDoesNotCompileIsRefused) {
  EXPECT_THROW(lines(options("N", 0, 0, false), "x"), Error);
  EXPECT_THROW(lines(options("N", 51, 1, false), "x"), Error);
  // The group is never closed, so the node is no valid pattern.
  EXPECT_THROW(lines(options("(N", 1, 1, false), "x"), Error);
}

// A Hindi node and collocate, whose vowel signs and virama are combining marks: the window is
// counted in whole words, and the compound "हिन्दीभाषा" holds neither.
TEST(CollocateLinesOfMarkedWords, TheWindowCountsWordsWithTheirMarks) {
  const std::string hindi = "\u0939\u093F\u0928\u094D\u0926\u0940";
  const std::string bhasha = "\u092D\u093E\u0937\u093E";
  const std::string nahin = "\u0928\u0939\u0940\u0902";
  test::TempDir dir;
  Korpus korpus;
  korpus.db_new(dir.file("hi.crp3"));
  korpus.file_add("one", hindi + " " + nahin + " " + bhasha + ". " + hindi + bhasha);
  korpus.db_save();
  TokenIndexCache cache;
  CollocateOptions options;
  options.node = hindi;
  options.left = 0;
  // The collocate is the second word after the node, so 2 just reaches it. Were the words split at
  // their marks, it would lie further away.
  options.right = 2;
  options.minObserved = 1;
  options.minFrequency = 1;
  std::vector<std::string> hits;
  for (const ConcLine& line : korpus.getCollocateConc(cache.of(korpus, nullptr), options, bhasha,
                                                      {10, 10, ConcordanceOrder::kHit}))
    hits.emplace_back(line.treffer());
  EXPECT_THAT(hits, ::testing::ElementsAre(hindi + " " + nahin + " " + bhasha))
      << "one word between them, not in the compound";
  // One position less holds only the word in between, so no line may remain.
  options.right = 1;
  EXPECT_TRUE(korpus
                  .getCollocateConc(cache.of(korpus, nullptr), options, bhasha,
                                    {10, 10, ConcordanceOrder::kHit})
                  .empty());
}

}  // namespace
}  // namespace quillory
