// Collocates: the measures against values computed by hand, and the counts on tiny corpora
// (window edges at text boundaries, overlapping windows, folding, the stop list, errors).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/TokenIndex.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

// Tests the association measures on plain numbers first and then the counting that feeds them. In
// the fixture, add stores a text, find fetches the token index from the cache and runs
// findCollocates on it, and counts flattens the result to strings that keep its order, so one
// comparison covers forms, left and right counts, frequencies and sorting. Texts are added before
// find is called, since the counts come from the index. Expected values are small enough to be
// recounted from the text in each test.
struct MeasureCase {
  // In order: the observed count O, the frequency of the collocate, that of the node, the window
  // positions S and the tokens N. The node's frequency enters only logDice; the expected count is
  // S times f_c over N.
  std::int64_t o, fc, fn, s, n;
  double e, mi, mi3, t, z, logDice;
  // Empty where the measure is undefined, which happens when a cell of the contingency table is
  // negative.
  std::optional<double> ll;
};

TEST(CollocateMeasures, MatchValuesComputedByHand) {
  // The first row in full: MI = log2(4/2) = 1, MI3 = log2(64/2) = 5, t = (4-2)/sqrt(4) = 1, z =
  // (4-2)/sqrt(2), logDice = 14 + log2(8/15). The cells are O, S-O, f_c-O and N-S-f_c+O; in the
  // fourth row f_c-O is 2-3 = -1, in the last N-S-f_c+O is 100-120-2+2 = -20.
  const MeasureCase cases[] = {
      // E = 20 * 10 / 100 = 2; cells 4 16 6 74 against 2 18 8 72.
      {4, 10, 5, 20, 100, 2.0, 1.0, 5.0, 1.0, 1.4142135624, 13.0931094044, 2.3789836139},
      // O below E: the log-likelihood is negated.
      {1, 50, 2, 10, 100, 5.0, -2.3219280949, -2.3219280949, -4.0, -1.788854382, 9.2995602819,
       -8.0733346693},
      // O21 = 0: that cell adds nothing.
      {2, 2, 2, 4, 10, 0.8, 1.3219280949, 3.3219280949, 0.8485281374, 1.3416407865, 14.0,
       4.4628710263},
      // O above f_c (overlapping windows): O21 < 0, LL undefined; the rest is defined.
      {3, 2, 3, 6, 10, 1.2, 1.3219280949, 4.4918530963, 1.0392304845, 1.6431676725, 14.2630344058,
       std::nullopt},
      // More window positions than tokens: O22 < 0.
      {2, 2, 1, 120, 100, 2.4, -0.2630344058, 1.7369655942, -0.2828427125, -0.2581988897,
       14.4150374993, std::nullopt},
  };
  for (const MeasureCase& c : cases) {
    SCOPED_TRACE("O=" + std::to_string(c.o) + " f_c=" + std::to_string(c.fc));
    const CollocateMeasures m = collocateMeasures(c.o, c.fc, c.fn, c.s, c.n);
    EXPECT_NEAR(m.expected, c.e, 1e-9);
    EXPECT_NEAR(m.mi, c.mi, 1e-9);
    EXPECT_NEAR(m.mi3, c.mi3, 1e-9);
    EXPECT_NEAR(m.t, c.t, 1e-9);
    EXPECT_NEAR(m.z, c.z, 1e-9);
    EXPECT_NEAR(m.logDice, c.logDice, 1e-9);
    // Must end the test on a mismatch, because the value is dereferenced below once the case
    // expects one.
    ASSERT_EQ(m.logLikelihood.has_value(), c.ll.has_value());
    if (c.ll) {
      EXPECT_NEAR(*m.logLikelihood, *c.ll, 1e-9);
    }
  }
}

class CollocatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("c.crp3"));
    ASSERT_NE(korpus_.db, nullptr);
  }

  void add(const std::string& name, const std::string& text) { korpus_.file_add(name, text); }

  CollocateResult find(CollocateOptions options) {
    return findCollocates(cache_.of(korpus_, nullptr), options, nullptr);
  }

  // "form O_L O_R f_c" per collocate, in the result's order.
  static std::vector<std::string> counts(const CollocateResult& result) {
    std::vector<std::string> lines;
    for (const Collocate& c : result.collocates) {
      // Checked here so that each test using this helper also confirms that O is the sum of its
      // two sides.
      EXPECT_EQ(c.observed, c.observedLeft + c.observedRight);
      lines.push_back(c.form + " " + std::to_string(c.observedLeft) + " " +
                      std::to_string(c.observedRight) + " " + std::to_string(c.frequency));
    }
    return lines;
  }

  static CollocateOptions everything(const std::string& node, int left, int right) {
    CollocateOptions options;
    options.node = node;
    options.left = left;
    options.right = right;
    options.minObserved = 1;
    options.minFrequency = 1;
    // Sorting by O makes the expected lists easy to write; equal counts fall back to the order of
    // the word list.
    options.sortBy = CollocateMeasure::kObserved;
    return options;
  }

  test::TempDir dir_;
  Korpus korpus_;
  TokenIndexCache cache_;
};

// The token index and the collocates keep to the memory limit of the store, each stopping with
// the concordance's kind of error; with room enough the list is the same as with the default.
TEST_F(CollocatesTest, KeepToTheMemoryLimitOfTheStore) {
  add("a", "x a b x c x d e");
  // Taken under the default limit, as the yardstick for the last case.
  const std::vector<std::string> expected = counts(find(everything("x", 2, 2)));
  ASSERT_FALSE(expected.empty());
  struct Case {
    std::uint64_t limit;
    const char* failure;  // null: none
  };
  // Three stages: 100 bytes are too few for the index, 300 hold the index but not the counting,
  // and a million hold both.
  for (const Case& c :
       {Case{100, "The token index would take more than the 100 bytes"},
        Case{300, "The collocates would take more than the 300 bytes"}, Case{1'000'000, nullptr}}) {
    korpus_.memoryLimit = c.limit;
    // Without this the index built for the expected list would be reused and the first limit would
    // never be met while building it.
    cache_.clear();
    try {
      EXPECT_EQ(counts(find(everything("x", 2, 2))), expected) << c.limit;
      // Reached only when nothing was thrown, so a case that should have failed is reported here.
      EXPECT_EQ(c.failure, nullptr) << c.limit << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::MemoryLimit) << c.limit;
      // The substitute text stands in for a null pointer, which HasSubstr cannot take, and makes
      // an unexpected error fail readably.
      EXPECT_THAT(e.what(), HasSubstr(c.failure ? c.failure : "no error expected")) << c.limit;
    }
  }
}

TEST_F(CollocatesTest, WindowsStopAtTheEdgesOfTheirText) {
  add("one", "a b c N");
  add("two", "d e N f");
  add("three", "g h i");
  const CollocateResult result = find(everything("N", 2, 2));
  EXPECT_EQ(result.nodeTokens, 2);
  EXPECT_EQ(result.windowPositions, 2 + 3);  // "b c" | "d e" and "f"
  // 4 + 4 + 3 tokens: the third text has no node but still counts towards N.
  EXPECT_EQ(result.corpusTokens, 11);
  EXPECT_THAT(counts(result),
              ::testing::ElementsAre("b 1 0 1", "c 1 0 1", "d 1 0 1", "e 1 0 1", "f 0 1 1"))
      << "nothing of the texts before or after a node's text";
}

TEST_F(CollocatesTest, OverlappingWindowsCountEveryTimeAndNodesCountAsCollocates) {
  add("one", "N N x N");
  const CollocateResult result = find(everything("N", 1, 2));
  EXPECT_EQ(result.nodeTokens, 3);
  // N@0: right N x; N@1: left N, right x N; N@3: left x.
  EXPECT_EQ(result.windowPositions, 2 + 3 + 1);
  // N is to the left once (seen from N@1) and to the right twice (from N@0 and N@1). Both forms
  // reach O = 3, so the form decides and N comes first.
  EXPECT_THAT(counts(result), ::testing::ElementsAre("N 1 2 3", "x 1 2 1"));
  ASSERT_EQ(result.collocates.size(), 2u);
  // x: O = 3 > f_c = 1, so the table has a negative cell.
  EXPECT_FALSE(result.collocates[1].measures.logLikelihood.has_value());
}

TEST_F(CollocatesTest, UndefinedLogLikelihoodSortsAfterEveryNumber) {
  // Window positions: 4 nodes x 2; "y" stands beside every node once or twice.
  add("one", "N y N y N y N z z z z z z z z z z z z z z");
  CollocateOptions options = everything("N", 1, 1);
  options.sortBy = CollocateMeasure::kLogLikelihood;
  const CollocateResult result = find(options);
  ASSERT_EQ(result.collocates.size(), 2u);
  // y: O = 6 > f_c = 3, undefined; z: O = 1, defined (and negative).
  EXPECT_EQ(result.collocates[0].form, "z");
  ASSERT_TRUE(result.collocates[0].measures.logLikelihood.has_value());
  EXPECT_LT(*result.collocates[0].measures.logLikelihood, 0);
  EXPECT_EQ(result.collocates[1].form, "y");
  EXPECT_FALSE(result.collocates[1].measures.logLikelihood.has_value());
}

TEST_F(CollocatesTest, NodeMatchesWholeTokensAndFoldingGroupsForms) {
  add("one", "The cat. the Cat THE dog thecat");
  CollocateResult plain = find(everything("the", 0, 1));
  EXPECT_EQ(plain.nodeTokens, 1) << "only \"the\": not The, THE or thecat";
  EXPECT_THAT(counts(plain), ::testing::ElementsAre("Cat 0 1 1"));

  plain = find(everything("the|cat", 0, 1));
  // The matches are cat and the. If the anchors held only for the outer ends of the alternatives,
  // thecat would match as well.
  EXPECT_EQ(plain.nodeTokens, 2) << "an alternation is anchored as a whole: not \"thecat\"";

  const CollocateResult folded = find([] {
    CollocateOptions options = everything("the", 0, 1);
    options.fold = true;
    return options;
  }());
  // The, the and THE are nodes; they are followed by cat, Cat and dog, which gives cat 2 and dog
  // 1.
  EXPECT_EQ(folded.nodeTokens, 3);
  EXPECT_THAT(counts(folded), ::testing::ElementsAre("cat 0 2 2", "dog 0 1 1"))
      << "counted and listed as lower-case forms, f_c of the folded form";
}

TEST_F(CollocatesTest, MinimumsAndTheStopListFilter) {
  add("one", "N a b N a c N a b d");
  CollocateOptions options = everything("N", 0, 2);
  // The three windows hold a b, a c and a b, so c has O = 1 and is cut; d is three tokens from its
  // node and never counted.
  options.minObserved = 2;
  EXPECT_THAT(counts(find(options)), ::testing::ElementsAre("a 0 3 3", "b 0 2 2"));
  options.minObserved = 1;
  // Now the frequency in the corpus decides: c occurs once and drops out again, so the list is the
  // same.
  options.minFrequency = 2;
  EXPECT_THAT(counts(find(options)), ::testing::ElementsAre("a 0 3 3", "b 0 2 2"));

  const std::string stopFile = dir_.file("stop.txt");
  // Byte order mark, a CRLF line end and an empty line must leave no trace in the forms. The
  // literal is split because A is a hex digit and would be read into the last escape. The
  // temporary stream closes the file at the end of the statement, before it is read.
  std::ofstream(stopFile, std::ios::binary) << "\xEF\xBB\xBF"
                                               "A\r\n\nb\n";
  options.stopForms = readStopList(stopFile);
  EXPECT_EQ(options.stopForms, (std::vector<std::string>{"A", "b"}));
  EXPECT_THAT(counts(find(options)), ::testing::ElementsAre("a 0 3 3"))
      << "without folding the stop list is compared exactly";
  options.fold = true;
  // The minimum frequency of 2 is still set and removes c; the stop list removes a and b, so
  // nothing remains.
  EXPECT_THAT(counts(find(options)), ::testing::IsEmpty()) << "folded, \"A\" stops \"a\"";
}

TEST_F(CollocatesTest, MeasuresUseTheCountsOfTheCorpus) {
  add("one", "N a x x x x x");
  // The second a stands in another text away from any node: it raises f_c to 2 and N to 9 but
  // leaves O at 1.
  add("two", "a y");
  CollocateOptions options = everything("N", 0, 1);
  const CollocateResult result = find(options);
  ASSERT_EQ(result.collocates.size(), 1u);
  const Collocate& a = result.collocates[0];
  // f_n = 1, S = 1, f_c = 2, N = 9.
  const CollocateMeasures expected = collocateMeasures(1, 2, 1, 1, 9);
  EXPECT_DOUBLE_EQ(a.measures.expected, 2.0 / 9);
  EXPECT_DOUBLE_EQ(a.measures.mi, expected.mi);
  // The 2/3 is twice O over f_n + f_c, that is 2 / (1 + 2).
  EXPECT_DOUBLE_EQ(a.measures.logDice, 14 + std::log2(2.0 / 3));
}

TEST_F(CollocatesTest, SortsByTheChosenMeasureThenOThenFormAsTheWordList) {
  std::vector<Collocate> list(4);
  list[0].form = "B";  // after "a" as in the word list, though before it in code points
  list[0].observed = 2;
  list[0].measures.mi = 1.0;
  list[1].form = "a";
  list[1].observed = 2;
  list[1].measures.mi = 1.0;
  list[2].form = "c";
  list[2].observed = 5;
  list[2].measures.mi = 1.0;
  list[3].form = "d";
  list[3].observed = 1;
  list[3].measures.mi = 3.0;
  sortCollocates(list, CollocateMeasure::kMI);
  std::string order;
  for (const Collocate& c : list) order += c.form;
  // d leads by its MI of 3. The others tie at 1, so c follows with O = 5, and a and B, equal in O
  // too, are ordered by form.
  EXPECT_EQ(order, "dcaB");
}

TEST_F(CollocatesTest, ANodeWithoutTokensIsAnEmptyResultNotAnError) {
  add("one", "a b c");
  const CollocateResult result = find(everything("zzz", 5, 5));
  EXPECT_EQ(result.nodeTokens, 0);
  EXPECT_EQ(result.windowPositions, 0);
  EXPECT_TRUE(result.collocates.empty());
}

TEST_F(CollocatesTest, RejectsBadNodesWindowsAndStopLists) {
  add("one", "a b c");
  try {
    find(everything("a(b", 5, 5));
    FAIL() << "no error";
  } catch (const Error& e) {
    // The pattern has three characters; the missing parenthesis is noticed at its end, so the
    // position, counted from 1, is one past the b.
    EXPECT_THAT(e.what(), HasSubstr("at character 4"));
  }
  EXPECT_THROW(find(everything("a", 0, 0)), Error);
  EXPECT_THROW(find(everything("a", 51, 1)), Error);
  EXPECT_THROW(find(everything("a", 1, -1)), Error);

  const std::string missing = dir_.file("missing.txt");
  try {
    readStopList(missing);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr(missing));
  }
  const std::string latin1 = dir_.file("latin1.txt");
  // This byte is ß in Latin-1, but in UTF-8 it opens a two-byte sequence that the line feed cannot
  // complete.
  std::ofstream(latin1, std::ios::binary) << "gro\xDF\n";
  try {
    readStopList(latin1);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr(latin1));
    EXPECT_THAT(e.what(), HasSubstr("UTF-8"));
  }
}

TEST_F(CollocatesTest, AStopRequestEndsTheAnalysis) {
  add("one", "a b c");
  // Asks for a stop from the very first query, however small the corpus is.
  struct Stopping : test::RecordingProgress {
    bool stopRequested() const override { return true; }
  } progress;
  try {
    // Called directly because find passes no progress object. The index is fetched without one, so
    // the stop can only come from the analysis itself.
    findCollocates(cache_.of(korpus_, nullptr), everything("a", 1, 1), &progress);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Stopped);
  }
}

}  // namespace
}  // namespace quillory
