// The dispersion plot's strips (the concordance's hits, placed by code points) and its layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/DispersionPlot.h"
#include "corpus/analysis/PlotLayout.h"
#include "corpus/search/SearchPattern.h"

namespace quillory {
namespace {

using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Stores small texts in a new corpus, computes one strip per text from a search, and checks hit
// positions, rates and the errors a search can end with. Positions are zero-based offsets in code
// points and are the link between the parts: citeHit reads the passage at one, and PlotLayout
// turns it into a pixel column and a pixel back into a strip and hit. The tests of figures and
// layout fill in their strips by hand and need no corpus.
class DispersionPlotTest : public ::testing::Test {
 protected:
  void SetUp() override { korpus_.db_new(dir_.file("c.crp3")); }

  std::vector<std::string> paths(const std::vector<PlotStrip>& strips) {
    std::vector<std::string> result;
    for (const PlotStrip& s : strips) result.push_back(s.path);
    return result;
  }

  TempDir dir_;
  Korpus korpus_;
};

TEST_F(DispersionPlotTest, PositionsCountCodePointsBeyondTheBasicPlane) {
  // U+1D518 is one code point (four bytes, two UTF-16 units).
  korpus_.file_add("b", "\U0001D518a \U0001D518\U0001D518a a");
  korpus_.file_add("a", "no hit here");
  korpus_.file_add("c", "aaaa");
  PlotOptions options;
  options.expression = "a";
  std::vector<PlotStrip> strips = computeDispersionPlot(korpus_, options);
  ASSERT_THAT(paths(strips), ElementsAre("b", "c")) << "texts with hits, by path";
  // The a's are the second, sixth and eighth of eight code points. Counted in UTF-16 units they
  // would stand at 2, 8 and 10.
  EXPECT_THAT(strips[0].hits, ElementsAre(1, 5, 7));
  EXPECT_EQ(strips[0].codePoints, 8);
  EXPECT_EQ(strips[0].tokens, 3);
  EXPECT_DOUBLE_EQ(strips[0].position(1), 5.0 / 8);
  // Three hits in three tokens; the rate is per thousand tokens, while position() divides by code
  // points.
  EXPECT_DOUBLE_EQ(*strips[0].hitsPerThousand(), 1000.0);
  EXPECT_THAT(strips[1].hits, ElementsAre(0, 1, 2, 3));

  options.expression = "aa";
  strips = computeDispersionPlot(korpus_, options);
  ASSERT_THAT(paths(strips), ElementsAre("c"));
  // In "aaaa" the next search starts one character after the start of the last hit, not after its
  // end, which finds 0, 1 and 2.
  EXPECT_THAT(strips[0].hits, ElementsAre(0, 1, 2)) << "overlapping hits, as the concordance has";
  EXPECT_EQ(korpus_.getWordConc(test::typedConcordance("aa")).size(), 3u);
}

TEST_F(DispersionPlotTest, WholeWordsIgnoringCaseAndEveryText) {
  korpus_.file_add("x", "The theme: the end. THE");
  korpus_.file_add("y", "!!!");
  korpus_.file_add("z", "nothing");
  PlotOptions options;
  options.expression = "the";
  options.bounds = HitBounds::kWholeWords;
  options.ignoreCase = true;
  options.texts = PlotTexts::kAll;
  const std::vector<PlotStrip> strips = computeDispersionPlot(korpus_, options);
  ASSERT_THAT(paths(strips), ElementsAre("x", "y", "z"));
  // The "the" that opens "theme" at 4 is left out because it is not a whole word.
  EXPECT_THAT(strips[0].hits, ElementsAre(0, 11, 20));
  EXPECT_TRUE(strips[1].hits.empty());
  EXPECT_FALSE(strips[1].hitsPerThousand()) << "a text without tokens has no rate";
  EXPECT_EQ(strips[2].tokens, 1);
  // A text with tokens but no hits has the rate 0, which differs from having no rate.
  EXPECT_EQ(*strips[2].hitsPerThousand(), 0.0);
}

TEST_F(DispersionPlotTest, ABrokenExpressionGivesTheConcordancesMessage) {
  korpus_.file_add("x", "text");
  PlotOptions options;
  options.expression = "Ha(us";
  std::string plotMessage, concMessage;
  try {
    computeDispersionPlot(korpus_, options);
  } catch (const Error& error) {
    plotMessage = error.what();
  }
  try {
    korpus_.getWordConc(test::typedConcordance("Ha(us"));
  } catch (const Error& error) {
    concMessage = error.what();
  }
  // The expression has five characters, so character 6 is its end, where the closing parenthesis
  // is missing. This check also keeps the comparison below from passing on two empty messages.
  EXPECT_THAT(plotMessage, HasSubstr("character 6"));
  EXPECT_EQ(plotMessage, concMessage);
}

TEST_F(DispersionPlotTest, ARunawaySearchNamesTheTextAndTheLimit) {
  korpus_.file_add("lang", std::string(20'000, 'a'));
  SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds(100));
  PlotOptions options;
  // On a run of equal letters the group first takes all that is left and then gives letters back
  // until a second copy fits, at one start after another, which takes far longer than 100 ms.
  options.expression = "(\\w+)\\1";
  try {
    computeDispersionPlot(korpus_, options);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("In the text \"lang\", the regular-expression search ran "
                                    "into its time limit"));
  }
  // The limit is not tied to this corpus, so the 100 ms must not stay in force for later tests.
  SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds(0));
}

TEST_F(DispersionPlotTest, StopsWhenAsked) {
  struct Stopping : test::RecordingProgress {
    bool stopRequested() const override { return true; }
  } stopping;
  korpus_.file_add("x", "a hit");
  PlotOptions options;
  options.expression = "hit";
  try {
    computeDispersionPlot(korpus_, options, &stopping);
    ADD_FAILURE() << "not stopped";
  } catch (const Error& error) {
    // A stop arrives as an error of its own kind, not as a shortened list of strips.
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
}

TEST_F(DispersionPlotTest, AHitIsCitedWhereItStands) {
  korpus_.file_add("b", "one a two \U0001D518 a three a");
  PlotOptions options;
  options.expression = "a";
  options.bounds = HitBounds::kWholeWords;
  const std::vector<PlotStrip> strips = computeDispersionPlot(korpus_, options);
  ASSERT_THAT(strips[0].hits, ElementsAre(4, 12, 20));
  // Hit index 1 is the a at code point 12, behind the four-byte letter, so an offset in bytes
  // would cite the wrong place.
  const Citation second = citeHit(korpus_, options, strips[0], 1, 2, 2);
  EXPECT_EQ(second.path, "b");
  EXPECT_EQ(second.before, " \U0001D518 ");
  EXPECT_EQ(second.passage, "a");
  EXPECT_EQ(second.after, " three");
  EXPECT_EQ(citeHit(korpus_, options, strips[0], 2, 0, 0).before, " ");

  // A text changed since the plot was made: no hit stands at the old place any more.
  korpus_.file_add("b", "a");
  try {
    // The strip still says 12, but the text now has a single code point.
    citeHit(korpus_, options, strips[0], 1, 2, 2);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("has changed since the plot was made"));
  }
}

TEST(PlotFigures, OneTabSeparatedLinePerStrip) {
  PlotStrip strip;
  strip.path = "dir/t";
  strip.tokens = 3;
  strip.hits = {0, 7};
  // 2 hits in 3 tokens are 666.6667 per thousand.
  EXPECT_EQ(figureLine(strip), "dir/t\t3\t2\t666.6667\t0,7");
  strip.tokens = 0;
  strip.hits.clear();
  // Without tokens the rate is a dash, and the empty last column keeps its tab, so the number of
  // columns stays the same.
  EXPECT_EQ(figureLine(strip), "dir/t\t0\t0\t-\t");
}

TEST(PlotLayout, PlacesMarksOnWholePixelsInsideTheBarAndFindsThem) {
  PlotStrip strip;
  strip.path = "t";
  strip.tokens = 10;
  strip.codePoints = 1000;
  strip.hits = {0, 250, 999};
  const std::vector<PlotStrip> strips = {strip, strip};
  PlotGeometry geometry;
  geometry.width = 1000;
  geometry.labelWidth = 100;
  geometry.figuresWidth = 100;
  geometry.margin = 10;
  const PlotLayout layout(strips, geometry);
  const PlotRect bar = layout.barRect(1);
  EXPECT_EQ(bar.x, 230);
  // The bar runs from 230 to 990, which leaves the margin of 10 at the right.
  EXPECT_EQ(bar.width, 760);
  EXPECT_EQ(bar.y, 10 + geometry.rowHeight);
  EXPECT_EQ(layout.markX(1, 0), 230);
  // 250 of 1000 code points on 760 pixels is 190; for the last hit, 999 gives 759.24, which is cut
  // to 759.
  EXPECT_EQ(layout.markX(1, 1), 230 + 190);
  EXPECT_EQ(layout.markX(1, 2), 230 + 759) << "the last mark stays inside the bar";
  const double y = bar.y + 1;
  // The mark is at 420, so a pointer one pixel beside it still finds it; 990 likewise finds the
  // mark at 989 from just outside the bar.
  EXPECT_EQ(layout.hitAt(421, y), (std::pair<std::size_t, std::size_t>{1, 1}));
  EXPECT_EQ(layout.hitAt(990, y), (std::pair<std::size_t, std::size_t>{1, 2}));
  EXPECT_FALSE(layout.hitAt(330, y)) << "no mark within reach";
  EXPECT_FALSE(layout.hitAt(421, bar.y + bar.height + 1)) << "in the gap between rows";
  // The second number is one past the last row, so {0, 1} is the first row alone, and a range far
  // below the plot ends at the number of strips.
  EXPECT_EQ(layout.rowsBetween(0, 10 + geometry.rowHeight / 2),
            (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ(layout.rowsBetween(0, 10000), (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(PlotLayout::figures(strip), "10 tokens, 3 hits, 300.0000 per 1,000");
}

TEST(PlotLayout, TheTitleNamesTheSearchAndTheOptionsThatAreOn) {
  struct Case {
    HitBounds bounds;
    bool ignoreCase;
    PlotTexts texts;
    const char* title;
  };
  // Hits anywhere and a search that minds case add no words, while the choice of texts is named in
  // each title.
  const Case cases[] = {
      {HitBounds::kAnywhere, false, PlotTexts::kWithHits, "Search: Haus|Maus (texts with hits)"},
      {HitBounds::kWholeWords, false, PlotTexts::kWithHits,
       "Search: Haus|Maus (whole words, texts with hits)"},
      {HitBounds::kWholeTokens, false, PlotTexts::kWithHits,
       "Search: Haus|Maus (whole tokens, texts with hits)"},
      {HitBounds::kAnywhere, true, PlotTexts::kAll, "Search: Haus|Maus (ignoring case, all texts)"},
      {HitBounds::kWholeWords, true, PlotTexts::kAll,
       "Search: Haus|Maus (whole words, ignoring case, all texts)"},
  };
  for (const Case& c : cases) {
    PlotOptions options;
    options.expression = "Haus|Maus";
    options.bounds = c.bounds;
    options.ignoreCase = c.ignoreCase;
    options.texts = c.texts;
    EXPECT_EQ(PlotLayout::title(options), c.title);
  }
  PlotOptions hostile;
  hostile.expression = "a\x1b[2Jb\n";
  // Control characters are written out as visible escapes, so the title stays on one line and
  // cannot steer a terminal.
  EXPECT_EQ(PlotLayout::title(hostile), "Search: a\\x1B[2Jb\\n (texts with hits)");
}

}  // namespace
}  // namespace quillory
