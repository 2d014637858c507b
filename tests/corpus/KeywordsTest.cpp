// Keywords: the measures against hand-computed values, the choice and order of the keyword list,
// and the reference corpus read without being changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/FormCounts.h"
#include "corpus/analysis/Keywords.h"

namespace quillory {
namespace {

using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// tokens is taken as given and not summed from the forms, so a test can set a corpus of 1000
// tokens and name forms that add up to only 61. The rest of the corpus then counts as words the
// test does not care about.
FormCounts counts(std::int64_t tokens, std::vector<std::pair<std::string, std::int64_t>> forms) {
  FormCounts result;
  result.tokens = tokens;
  // The strings are moved out of the function's own copy of the argument, which is why the binding
  // is a non-const reference.
  for (auto& [form, n] : forms) result.forms.emplace(std::move(form), n);
  return result;
}

// The list order is kept, so an ElementsAre on the result checks the ranking as well as the choice
// of forms.
std::vector<std::string> formsOf(const std::vector<Keyword>& keywords) {
  std::vector<std::string> forms;
  for (const Keyword& k : keywords) forms.push_back(k.form);
  return forms;
}

TEST(KeywordMeasures, MatchHandComputedValues) {
  struct Case {
    // a and b are the form's counts in the target and in the reference, c and d the token totals
    // of the two corpora, in the argument order of both measures.
    std::int64_t a, b, c, d;
    double ll, logRatio;
    const char* why;
  };
  const Case cases[] = {
      // E1 = E2 = 7.5; 2(10 ln(10/7.5) + 5 ln(5/7.5)) = 1.69899; log2(0.01/0.005) = 1
      {10, 5, 1000, 1000, 1.698990, 1.0, "more frequent in the target: LL positive"},
      // E2 = 2000*8/3000; 2 * 8 ln(8/5.3333) = 16 ln 1.5; a' = 0.5: log2(0.0005/0.004) = -3
      {0, 8, 1000, 2000, -6.487443, -3.0, "absent from the target: a replaced by 0.5, LL negative"},
      // E1 = 100*4/500 = 0.8; 2 * 4 ln 5; b' = 0.5: log2(0.04/0.00125) = 5
      {4, 0, 100, 400, 12.875503, 5.0, "absent from the reference: b replaced by 0.5"},
      // E1 = 3, E2 = 6: both terms ln 1
      {3, 6, 500, 1000, 0.0, 0.0, "the same relative frequency"},
      // E1 = 300*40/1000 = 12, E2 = 28; 2(10 ln(10/12) + 30 ln(30/28)); log2((10/300)/(30/700))
      {10, 30, 300, 700, -0.493141, -0.362570, "rarer in the target, both counts above 0"},
  };
  // The expected values are rounded to six decimals, an error of at most 5e-7, so a tolerance of
  // 5e-6 absorbs the rounding and still catches a wrong term.
  for (const Case& c : cases) {
    EXPECT_NEAR(signedLogLikelihood(c.a, c.b, c.c, c.d), c.ll, 5e-6) << c.why;
    EXPECT_NEAR(logRatio(c.a, c.b, c.c, c.d), c.logRatio, 5e-6) << c.why;
  }
}

// The quantile is the two-sided one: for 0.05 it is 1.959964, and its square is 3.841459. This is
// the chi-squared threshold for one degree of freedom, against which a log-likelihood is held.
TEST(KeywordMeasures, CriticalValueIsTheSquaredNormalQuantile) {
  EXPECT_NEAR(criticalValue(0.05), 3.841459, 1e-6);
  EXPECT_NEAR(criticalValue(0.01), 6.634897, 1e-6);
  EXPECT_NEAR(criticalValue(0.001), 10.827566, 1e-6);
  EXPECT_NEAR(criticalValue(1e-6), 23.928127, 1e-6) << "far in the tail, as Bonferroni needs";
  // Level 1 gives a threshold of exactly 0. The tests below that set significance to 1 build on
  // this to see differences of every size.
  EXPECT_EQ(criticalValue(1), 0.0);
  // The accepted range is above 0 up to and including 1. NaN is tried as well because it fails
  // every comparison, so a check that only looked for values too small or too large would let it
  // through.
  for (const double wrong : {0.0, -0.5, 1.5, std::nan("")})
    EXPECT_THROW(criticalValue(wrong), Error) << wrong;
}

TEST(RankKeywords, ListsPositiveKeywordsByLogLikelihoodAndFillsEveryColumn) {
  // "same" has 5 of 1000 against 10 of 2000, the same share, and "less" has 0.004 against 0.02, so
  // it is rarer in the target. With default options neither may be listed. "often" leads with a
  // log-likelihood of about 46 against about 11.6 for "more".
  const FormCounts target = counts(1000, {{"often", 40}, {"more", 12}, {"same", 5}, {"less", 4}});
  const FormCounts reference =
      counts(2000, {{"often", 10}, {"more", 4}, {"same", 10}, {"less", 40}});
  const std::vector<Keyword> list = rankKeywords(target, reference, {});
  // This has to be an ASSERT, as list[0] is read right after it.
  ASSERT_THAT(formsOf(list), ElementsAre("often", "more"));
  const Keyword& k = list[0];
  EXPECT_EQ(k.targetFrequency, 40);
  EXPECT_EQ(k.referenceFrequency, 10);
  // 40 of 1000 tokens is 40000 per million and 10 of 2000 is 5000. Their quotient is 8, which
  // gives the log ratio of 3 checked below.
  EXPECT_DOUBLE_EQ(k.targetPerMillion, 40000.0);
  EXPECT_DOUBLE_EQ(k.referencePerMillion, 5000.0);
  EXPECT_DOUBLE_EQ(k.logLikelihood, signedLogLikelihood(40, 10, 1000, 2000));
  EXPECT_DOUBLE_EQ(k.logRatio, 3.0);
  EXPECT_TRUE(k.positive());
}

TEST(RankKeywords, NegativeKeywordsComeLastWithANegativeSign) {
  const FormCounts target = counts(1000, {{"often", 40}, {"less", 4}});
  const FormCounts reference = counts(2000, {{"often", 10}, {"less", 40}, {"absent", 30}});
  KeywordOptions options;
  options.direction = KeywordDirection::kPositiveAndNegative;
  const std::vector<Keyword> list = rankKeywords(target, reference, options);
  ASSERT_THAT(formsOf(list), ElementsAre("often", "less", "absent"))
      << "\"absent\" is a candidate through its reference count alone";
  EXPECT_GT(list[0].logLikelihood, 0);
  EXPECT_LT(list[1].logLikelihood, 0);
  // The list falls by the signed value, so the strongest negative keyword stands last: "less" has
  // about -14.4, while "absent" has -2 * 30 ln(30/20), about -24.3.
  EXPECT_LT(list[2].logLikelihood, list[1].logLikelihood);
  EXPECT_FALSE(list[2].positive());
  // The 0.5 that stands in for a missing count goes into the ratio only; the frequency shown to
  // the user stays 0.
  EXPECT_EQ(list[2].targetFrequency, 0);
  EXPECT_DOUBLE_EQ(list[2].logRatio, std::log2((0.5 / 1000) / (30.0 / 2000)));
}

TEST(RankKeywords, MinimumFrequencyChoosesTheCandidates) {
  const FormCounts target = counts(1000, {{"three", 3}, {"two", 2}});
  // "two" is given with a count of 0, which has to work like a form that is missing. Against
  // 100000 reference tokens even two occurrences are significant (LL about 18.5), so the minimum
  // frequency alone decides whether "two" is listed.
  const FormCounts reference = counts(100000, {{"two", 0}});
  KeywordOptions options;
  // The options are untouched here, so this also fixes the default minimum at 3: a count of 3 is
  // enough and a count of 2 is not.
  EXPECT_THAT(formsOf(rankKeywords(target, reference, options)), ElementsAre("three"));
  options.minFrequency = 2;
  EXPECT_THAT(formsOf(rankKeywords(target, reference, options)), ElementsAre("three", "two"));
}

TEST(RankKeywords, AFormBelowTheMinimumInTheTargetButNotInTheReferenceIsOneCandidate) {
  // "rare" misses the minimum of 3 with its one occurrence in the target but reaches it with 10 in
  // the reference. Candidates are drawn from both sides, and a form met on both must still give
  // one row. The values are 5.23 for "key", -5.55 for "gone" and -8.55 for "rare", hence the
  // expected order.
  const FormCounts target = counts(1000, {{"key", 15}, {"rare", 1}});
  const FormCounts reference = counts(1000, {{"key", 5}, {"rare", 10}, {"gone", 4}});
  KeywordOptions options;
  options.direction = KeywordDirection::kPositiveAndNegative;
  options.significance = 1;
  EXPECT_THAT(formsOf(rankKeywords(target, reference, options)),
              ElementsAre("key", "gone", "rare"));
}

TEST(RankKeywords, BonferroniDividesByTheNumberOfCandidates) {
  // "key": LL 5.2325, between the critical values for 0.05/2 (5.0239) and 0.05/3 (5.7311).
  // "rare" is below the minimum and no candidate.
  struct Case {
    bool thirdCandidate, bonferroni, listed;
  };
  // Without the correction the threshold stays at 3.8415, and "key" passes whatever the number of
  // candidates. With it, two candidates still let 5.2325 through and a third one does not.
  for (const Case c : {Case{false, false, true}, Case{false, true, true}, Case{true, false, true},
                       Case{true, true, false}}) {
    // "even", like "also" below, is equally frequent on both sides. Such a form raises the number
    // of candidates but has LL 0 and is never listed itself, so whether the list is empty depends
    // on "key" alone.
    FormCounts target = counts(1000, {{"key", 15}, {"even", 10}, {"rare", 1}});
    FormCounts reference = counts(1000, {{"key", 5}, {"even", 10}});
    if (c.thirdCandidate) {
      target.forms.emplace("also", 10);
      reference.forms.emplace("also", 10);
    }
    KeywordOptions options;
    options.bonferroni = c.bonferroni;
    const std::vector<Keyword> list = rankKeywords(target, reference, options);
    EXPECT_EQ(!list.empty(), c.listed)
        << "third candidate " << c.thirdCandidate << ", Bonferroni " << c.bonferroni;
  }
}

TEST(RankKeywords, SignificanceLevelOneListsEveryDifference) {
  // 11 against 10 in corpora of equal size gives an LL of only about 0.048, far below the default
  // threshold. "b" has exactly 0 and stays out even when the threshold is 0 too.
  const FormCounts target = counts(1000, {{"a", 11}, {"b", 10}});
  const FormCounts reference = counts(1000, {{"a", 10}, {"b", 10}});
  KeywordOptions options;
  EXPECT_TRUE(rankKeywords(target, reference, options).empty());
  options.significance = 1;
  EXPECT_THAT(formsOf(rankKeywords(target, reference, options)), ElementsAre("a"))
      << "equal relative frequencies are never listed";
}

TEST(RankKeywords, OrdersByLogRatioTiesInTheWordListsOrderAndCutsAtTop) {
  // Same counts: the ties go as the word list's alphabetical order, by the lower-cased forms in
  // the collation locale ("\u00e9t\u00e9" before "Zoo"), then by code points ("Zoo" before "zoo").
  const test::LocaleEnvironment environment("de_DE.UTF-8");
  const FormCounts target =
      counts(1000, {{"zoo", 20}, {"Zoo", 20}, {"\u00e9t\u00e9", 20}, {"apple", 20}, {"big", 300}});
  const FormCounts reference =
      counts(1000, {{"zoo", 1}, {"Zoo", 1}, {"\u00e9t\u00e9", 1}, {"apple", 1}, {"big", 100}});
  KeywordOptions options;
  // "big" has LL 104.7 (300 against 100) and the other four 21.1 (20 against 1), so "big" comes
  // first and the tie order shows among the rest.
  EXPECT_THAT(formsOf(rankKeywords(target, reference, options)),
              ElementsAre("big", "apple", "\u00e9t\u00e9", "Zoo", "zoo"));
  // By log ratio the picture turns round: log2(20) = 4.32 for the four tied forms, log2(3) = 1.58
  // for "big".
  options.order = KeywordOrder::kLogRatio;
  EXPECT_THAT(formsOf(rankKeywords(target, reference, options)),
              ElementsAre("apple", "\u00e9t\u00e9", "Zoo", "zoo", "big"));
  // The cut comes after the sorting: "big" is dropped although its log-likelihood is the highest.
  options.top = 2;
  EXPECT_THAT(formsOf(rankKeywords(target, reference, options)),
              ElementsAre("apple", "\u00e9t\u00e9"));
}

// A corpus of 0 tokens has no relative frequencies, since they would divide by zero. Both sides
// are tried, as either one alone must be refused.
TEST(RankKeywords, RefusesAnEmptyCorpus) {
  const FormCounts some = counts(10, {{"a", 10}});
  EXPECT_THROW(rankKeywords(some, counts(0, {}), {}), Error);
  EXPECT_THROW(rankKeywords(counts(0, {}), some, {}), Error);
}

std::string bytesOf(const std::string& path) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class KeywordAnalysisTest : public ::testing::Test {
 protected:
  // Writes a corpus file through the store itself and returns its path. Closing commits the texts
  // and releases the file, so it can be read as a reference straight away. An empty list of texts
  // gives a valid corpus without tokens.
  std::string corpusWith(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& texts) {
    const std::string path = dir_.file(name);
    Korpus source;
    source.db_new(path);
    for (const auto& [pfad, txt] : texts) source.file_add(pfad, txt);
    source.db_close();
    return path;
  }

  // The message of what run throws; fails the test when it throws nothing.
  std::string failure(Korpus& target, const std::string& reference, ErrorKind* kind = nullptr) {
    try {
      // A new analysis is made for every call, so nothing kept from an earlier run can affect the
      // error that comes out.
      KeywordAnalysis().run(target, reference, {});
    } catch (const Error& error) {
      // kind is written only when an Error was caught. Callers therefore start it with a different
      // value than the one they expect.
      if (kind) *kind = error.kind();
      return error.what();
    }
    ADD_FAILURE() << "no error for " << reference;
    return "";
  }

  TempDir dir_;
};

TEST_F(KeywordAnalysisTest, ComparesTheOpenCorpusWithAReferenceFileLeftAsItWas) {
  const std::string reference =
      corpusWith("ref.crp3", {{"r1", "the cat the dog a house"}, {"r2", "the the a a tree"}});
  // Taken after the reference was written and closed, and compared only after the exact and the
  // folded run, so a change made by either would show.
  const std::string before = bytesOf(reference);
  Korpus target;
  target.db_new(dir_.file("target.crp3"));
  // The target is not saved: its text sits in an open transaction, and the analysis has to count
  // it through the open store. Of the 7 tokens "whale" makes 3, just the default minimum, while
  // "Whale" and "WHALE" have one each and drop out until case is folded.
  target.file_add("t1", "Whale whale whale WHALE the sea whale");
  KeywordOptions options;
  options.significance = 1;
  KeywordAnalysis analysis;
  std::vector<Keyword> list = analysis.run(target, reference, options);
  ASSERT_THAT(formsOf(list), ElementsAre("whale"));
  EXPECT_EQ(list[0].targetFrequency, 3);
  EXPECT_DOUBLE_EQ(list[0].targetPerMillion, 3e6 / 7);
  options.formCase = FormCase::kFolded;
  list = analysis.run(target, reference, options);
  ASSERT_THAT(formsOf(list), ElementsAre("whale"));
  EXPECT_EQ(list[0].targetFrequency, 5) << "folded: Whale, whale and WHALE together";
  EXPECT_EQ(bytesOf(reference), before);
}

// The counts of both corpora keep to the target's memory limit: the open corpus's word counts and
// the reference read on its own thread each stop with the keywords' memory error.
TEST_F(KeywordAnalysisTest, TheCountsKeepToTheMemoryLimit) {
  // 3000 different forms make a text of only 16890 bytes, well below the 64 KiB limit set later.
  // It is the table of counts that outgrows the limit.
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "w" + std::to_string(i) + " ";
  const std::string bigReference = corpusWith("big.crp3", {{"r1", many}});
  const std::string smallReference = corpusWith("small.crp3", {{"r1", "w1 w2"}});
  KeywordOptions options;
  options.significance = 1;
  options.minFrequency = 1;
  const struct {
    // One side is big and the other tiny in both cases, so each case shows that its own side's
    // counting is held to the limit.
    const char* name;
    std::string target, reference;
  } cases[] = {{"big target", many, smallReference}, {"big reference", "w1 w1 w9", bigReference}};
  for (const auto& c : cases) {
    Korpus target;
    target.db_new(dir_.file(std::string(c.name) + ".crp3"));
    target.file_add("t1", c.target);
    // The limit is lowered only after the text has been added, so it bears on the analysis and not
    // on the adding.
    target.memoryLimit = 64 * 1024;
    ErrorKind kind = ErrorKind::General;
    KeywordAnalysis analysis;
    EXPECT_THAT(failure(target, c.reference, &kind), HasSubstr("The keywords")) << c.name;
    EXPECT_EQ(kind, ErrorKind::MemoryLimit) << c.name;
    // With 1 GiB the same target and reference go through, which shows that the refused run has
    // left the open corpus usable.
    target.memoryLimit = std::uint64_t{1} << 30;
    EXPECT_FALSE(analysis.run(target, c.reference, options).empty()) << c.name;
  }
}

TEST_F(KeywordAnalysisTest, ReadsTheReferenceAgainOnceItHasChanged) {
  const std::string reference = corpusWith("ref.crp3", {{"r1", "x y z"}});
  Korpus target;
  target.db_new(dir_.file("target.crp3"));
  target.file_add("t1", "x x x x x x x y");
  KeywordOptions options;
  options.significance = 1;
  options.minFrequency = 1;
  options.direction = KeywordDirection::kPositiveAndNegative;
  // One analysis object serves both runs, because counts it had kept from the first run could only
  // show up wrongly in the second.
  KeywordAnalysis analysis;
  // x: 7 of 8 against 1 of 3; y: 1 of 8 against 1 of 3 (LL -0.46); z: absent against 1 of 3
  // (LL -2 ln(11/3)).
  EXPECT_THAT(formsOf(analysis.run(target, reference, options)), ElementsAre("x", "y", "z"));
  {
    // A second store changes the file behind the analysis. db_close commits the new text, so it is
    // on disk before the next run.
    Korpus changed;
    changed.db_open(reference);
    changed.file_add("r2", "x x x x x x x x x x x x x x x x x x x x x x x x x x x x new");
    changed.db_close();
  }
  for (const Keyword& keyword : analysis.run(target, reference, options)) {
    if (keyword.form != "x") continue;
    // 28 new occurrences and the old one. That is 29 of 32 tokens or 0.906 in the reference
    // against 7 of 8 or 0.875 in the target, so the sign turns. Counts from the first run would
    // still say 1 of 3 and a positive value.
    EXPECT_EQ(keyword.referenceFrequency, 29);
    EXPECT_LT(keyword.logLikelihood, 0) << "x is now relatively more frequent in the reference";
    // Finding "x" ends the test well; running out of the loop means it was missing and is reported
    // below.
    return;
  }
  ADD_FAILURE() << "x is no longer listed";
}

// The reference is read on a thread of its own while the open corpus is counted: its progress
// still reaches the caller's sink on the calling thread, in order, and a stop asked for there
// ends the read; the analysis works again afterwards.
// A large reference is read by two readers at once, split at the middle row id: forms of both
// halves and forms only one half holds are all counted, folded as well as exact.
TEST_F(KeywordAnalysisTest, AReferenceReadInTwoHalvesCountsEveryRow) {
  std::string early, late;
  // Both texts have 40000 tokens, so the middle row falls where one ends and the other begins. a0
  // to a4 occur in both halves, a5 and a6 only in the first, and the forms with B only in the
  // second.
  for (int i = 0; i < 40000; ++i) early += "a" + std::to_string(i % 7) + " ";
  for (int i = 0; i < 40000; ++i) late += (i % 3 ? "B" : "a") + std::to_string(i % 5) + " ";
  const std::string reference = corpusWith("ref.crp3", {{"r1", early}, {"r2", late}});
  for (const FormCase formCase : {FormCase::kExact, FormCase::kFolded}) {
    const bool folded = formCase == FormCase::kFolded;
    SCOPED_TRACE(folded ? "folded" : "exact");
    std::map<std::string, std::int64_t> expected;
    // 40000 is 7 * 5714 + 2, so a0 and a1 occur 5715 times and a2 to a6 5714 times.
    for (int i = 0; i < 7; ++i) expected["a" + std::to_string(i)] += 40000 / 7 + (i < 40000 % 7);
    for (int i = 0; i < 40000; ++i)
      expected[std::string(i % 3 ? (folded ? "b" : "B") : "a") + std::to_string(i % 5)] += 1;
    const FormCounts counts = countCorpusFile(reference, formCase, nullptr, false);
    EXPECT_EQ(counts.tokens, 80000);
    // Copied into a sorted map so that the comparison does not depend on the order in which the
    // forms are held, and a mismatch prints readably.
    const std::map<std::string, std::int64_t> counted(counts.forms.begin(), counts.forms.end());
    EXPECT_EQ(counted, expected);
  }
}

TEST_F(KeywordAnalysisTest, TheReferenceReadShowsItsProgressAndStopsWhenAsked) {
  std::string many;
  // 40 forms with 1750 occurrences each: many rows to read, few forms to hold. "whale" is not
  // among them.
  for (int i = 0; i < 70000; ++i) many += "w" + std::to_string(i % 40) + " ";
  const std::string reference = corpusWith("ref.crp3", {{"r1", many}});
  Korpus target;
  target.db_new(dir_.file("target.crp3"));
  target.file_add("t1", "w1 w1 w1 whale");
  KeywordOptions options;
  options.significance = 1;
  options.minFrequency = 1;

  test::RecordingProgress stopping;
  stopping.stopAfterSteps = 0;
  KeywordAnalysis analysis;
  // Written out instead of EXPECT_THROW because the kind matters: a stop must be told apart from a
  // real failure.
  try {
    analysis.run(target, reference, options, &stopping);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }

  // The analysis that was just stopped runs again, so a half-finished count of the reference must
  // not be reused. "whale" (1 of 4 against none) reaches about 19.5 and "w1" (3 of 4 against 1750
  // of 70000) about 14.6, which gives the order below.
  test::RecordingProgress progress;
  EXPECT_THAT(formsOf(analysis.run(target, reference, options, &progress)),
              ElementsAre("whale", "w1"));
  // A maximum first, then steps up to it, then the bar is emptied.
  ASSERT_GE(progress.calls.size(), 3u);
  ASSERT_THAT(progress.calls.front(), StartsWith("max "));
  // Skips the four characters of "max " and reads the number behind them.
  const long maximum = std::stol(progress.calls.front().substr(4));
  const auto steps = std::count(progress.calls.begin(), progress.calls.end(), "step");
  EXPECT_GT(steps, 0);
  EXPECT_LE(steps, maximum);
  EXPECT_EQ(progress.calls[1], "step");
  EXPECT_EQ(progress.calls.back(), "reset");
}

TEST_F(KeywordAnalysisTest, RefusesTheOpenCorpusItselfAndNamesABadReference) {
  const std::string own = dir_.file("target.crp3");
  Korpus target;
  target.db_new(own);
  target.file_add("t1", "some words here");
  // Saved first, so that no open transaction locks the file and the refusal comes from the
  // reference being the open corpus.
  target.db_save();
  EXPECT_THAT(failure(target, own), HasSubstr("is the open corpus itself"));

  const std::string missing = dir_.file("missing.crp3");
  EXPECT_THAT(failure(target, missing), HasSubstr("\"" + missing + "\" does not exist"));

  const std::string text = dir_.file("notes.crp3");
  std::ofstream(text) << "just some text, no database at all\n";
  ErrorKind kind = ErrorKind::General;
  EXPECT_THAT(failure(target, text, &kind),
              HasSubstr("\"" + text + "\" is not a corpus file of this program"));
  EXPECT_EQ(kind, ErrorKind::NotACorpus);

  sqlite3* other = nullptr;
  // This one is a real SQLite database, only without the corpus tables. It must pass the test that
  // plain text fails above and be refused for its contents, with a message of its own.
  const std::string otherDatabase = dir_.file("other.sqlite");
  sqlite3_open(otherDatabase.c_str(), &other);
  sqlite3_exec(other, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_THAT(failure(target, otherDatabase),
              HasSubstr("\"" + otherDatabase + "\" is not a corpus of this program"));

  // A reference that SQLite would run code from on a read is no corpus either.
  const std::string withTrigger = corpusWith("trigger.crp3", {{"r1", "words"}});
  sqlite3_open(withTrigger.c_str(), &other);
  // The trigger changes nothing and would fire on updates only. Its presence alone is enough for
  // the refusal.
  sqlite3_exec(other, "CREATE TRIGGER stamp AFTER UPDATE ON texte BEGIN SELECT 1; END", nullptr,
               nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_THAT(failure(target, withTrigger, &kind),
              AllOf(HasSubstr("\"" + withTrigger + "\" is not a corpus"), HasSubstr("trigger")));
  EXPECT_EQ(kind, ErrorKind::NotACorpus);

  // What is no file at all is named for what it is.
  const std::string folder = dir_.file("folder.crp3");
  std::filesystem::create_directory(folder);
  // An ordinary open of a named pipe for reading waits until someone writes to it. What the path
  // is must therefore be settled before it is opened, or this test would hang.
  const std::string pipe = dir_.file("pipe.crp3");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::vector<std::pair<std::string, std::string>> nonFiles = {{folder, "is a folder"},
                                                               {pipe, "is a named pipe"}};
  const std::string device = dir_.file("zero.crp3");
  // Making a device node takes root rights and may be forbidden even then, so the case joins the
  // list only when the node was really made.
  if (::geteuid() == 0 && ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) == 0)
    nonFiles.push_back({device, "is a device"});
  for (const auto& [path, what] : nonFiles)
    EXPECT_THAT(failure(target, path), HasSubstr("\"" + path + "\" " + what)) << path;

  // A sound corpus with nothing to compare against. rankKeywords refuses 0 tokens too, but here
  // the message has to name the file.
  const std::string empty = corpusWith("empty.crp3", {});
  EXPECT_THAT(failure(target, empty), HasSubstr("\"" + empty + "\" holds no tokens"));

  const std::string legacy = std::string(QUILLORY_TEST_DIR) + "/legacy/three-texts-p4.pickle";
  EXPECT_THAT(failure(target, legacy),
              HasSubstr("\"" + legacy + "\" is a corpus file of version 2.x"));
}

}  // namespace
}  // namespace quillory
