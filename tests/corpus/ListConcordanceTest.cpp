// The concordance that a list asks for finds exactly the tokens that the list counted: for every
// word form (exact and folded), keyword, n-gram and collocate of a corpus with tokens that hold
// or touch joiners, the concordance has as many lines as the list shows, and the dispersion plot
// of a form as many hits in each text as the text has tokens of the form.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/DispersionPlot.h"
#include "corpus/analysis/Keywords.h"
#include "corpus/analysis/Ngrams.h"
#include "corpus/search/ConcordanceQueries.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/Tokeniser.h"

namespace quillory {
namespace {

// Checks two routes to the same number against each other: an analysis counts a form, and a search
// built from that form must find as many places. The fixture stores these texts in a new corpus
// for each test. A test then takes a list from it, makes a query from each entry and compares the
// sizes; the dispersion test instead gets its expected counts by tokenising the stored texts. List
// and query must use the same case setting, or they would count different things.
const char* const kTexts[][2] = {
    {"/t/one",
     "Jerusalem's walls fell. At o'clock Jerusalem, end-of-file of of's 'of' --of-- of- -of "
     "x\u00B7y \u00B7y x\u00B7 3-4 3 4 x_y _x_ x Of OF"},
    {"/t/two",
     "of Jerusalem. JERUSALEM's Of-course: of the end; 'Tis five o'clock, jerusalem o OF of"},
    {"/t/three",
     "Stra\u00DFe STRASSE \u1E9E 1,625 end-of end of-the the'' ''the \u0130stanbul istanbul "
     "ISTANBUL I\u0307STANBUL"},
};

class ListConcordanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("target.crp3"));
    // The paths name no real files, which works because each text is passed in and is not empty;
    // an empty one would send file_add to its path.
    for (const auto& [path, text] : kTexts) korpus_.file_add(path, text);
    korpus_.db_save();
  }

  std::size_t lines(const ConcordanceQuery& query) {
    return korpus_
        .getWordConc(test::typedConcordance(query.expression, query.bounds, query.ignoreCase))
        .size();
  }

  // The tokens of each text that are `form` (lower-cased first when fold), by path.
  std::map<std::string, std::int64_t> tokensPerText(const std::string& form, bool fold) {
    std::map<std::string, std::int64_t> counts;
    for (const auto& [path, ignored] : kTexts) {
      // Counts what the corpus holds, not the literal in kTexts, which storing may have
      // normalised. The tokens are string_views and own no characters, so the text stays in a
      // named variable during the loop.
      const std::string stored = korpus_.file_get(path);
      for (const std::string_view token : tokenise(stored)) {
        std::string seen(token);
        if (fold) lowerCase(token, seen);
        // A text without the form gets no entry, not a zero: exact "five" gives {"/t/two": 1},
        // exact "of" gives 3 for that path.
        if (seen == form) ++counts[path];
      }
    }
    return counts;
  }

  // Declared first and so destroyed last, after korpus_, whose file lies in this directory.
  test::TempDir dir_;
  Korpus korpus_;
  TokenIndexCache cache_;
};

TEST_F(ListConcordanceTest, AWordFormHasALineForEveryTokenCounted) {
  for (const bool fold : {false, true}) {
    const std::vector<FreqEntry> list = korpus_.getWordFreq(test::typedFreqList("freq", fold));
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(list.empty());
    for (const FreqEntry& entry : list)
      EXPECT_EQ(lines(formConcordance(entry.form, fold)), entry.freq)
          << entry.form << (fold ? " folded" : "");
  }
}

TEST_F(ListConcordanceTest, TheDispersionPlotOfAFormMarksEveryTokenCounted) {
  for (const bool fold : {false, true}) {
    for (const FreqEntry& entry : korpus_.getWordFreq(test::typedFreqList("freq", fold))) {
      const ConcordanceQuery query = formConcordance(entry.form, fold);
      PlotOptions options;
      options.expression = query.expression;
      options.bounds = query.bounds;
      options.ignoreCase = query.ignoreCase;
      std::map<std::string, std::int64_t> hits;
      // A strip without hits would add a zero entry and break the equality, so the plot must also
      // leave out texts that lack the form.
      for (const PlotStrip& strip : computeDispersionPlot(korpus_, options))
        hits[strip.path] = static_cast<std::int64_t>(strip.hits.size());
      EXPECT_EQ(hits, tokensPerText(entry.form, fold)) << entry.form << (fold ? " folded" : "");
    }
  }
}

TEST_F(ListConcordanceTest, AKeywordHasALineForEveryTokenCountedInTheTarget) {
  Korpus reference;
  const std::string referenceFile = dir_.file("reference.crp3");
  reference.db_new(referenceFile);
  // Here "walls" is 3 of 8 tokens but occurs once in the longer target, so it is relatively rarer
  // there; asking for both directions covers such forms too.
  reference.file_add("/r/a", "walls walls walls of the end five x");
  // The analysis gets the reference as a file path, not as this object, so the text must be saved
  // before run.
  reference.db_save();
  for (const FormCase formCase : {FormCase::kExact, FormCase::kFolded}) {
    KeywordOptions options;
    options.formCase = formCase;
    options.minFrequency = 1;
    options.significance = 1;
    options.direction = KeywordDirection::kPositiveAndNegative;
    const std::vector<Keyword> keywords = KeywordAnalysis().run(korpus_, referenceFile, options);
    ASSERT_FALSE(keywords.empty());
    for (const Keyword& keyword : keywords)
      EXPECT_EQ(lines(formConcordance(keyword.form, formCase == FormCase::kFolded)),
                keyword.targetFrequency)
          << keyword.form;
  }
}

TEST_F(ListConcordanceTest, AnNgramHasALineForEveryOccurrenceCounted) {
  for (const bool fold : {false, true}) {
    NgramOptions options;
    options.minSize = 2;
    // Sizes overlap: "of the end" yields "of the", "the end" and "of the end", and each needs its
    // own matching query.
    options.maxSize = 4;
    options.minFrequency = 1;
    options.fold = fold;
    const NgramList ngrams = countNgrams(cache_.of(korpus_, nullptr), options, "", nullptr);
    ASSERT_FALSE(ngrams.empty());
    for (const Ngram& ngram : ngrams)
      EXPECT_EQ(lines(ngramConcordance(ngram.form, fold)), ngram.frequency)
          << ngram.form << (fold ? " folded" : "");
  }
}

TEST_F(ListConcordanceTest, ACollocateHasALineForEveryWindowPositionCounted) {
  for (const bool fold : {false, true}) {
    CollocateOptions options;
    options.node = fold ? "jerusalem" : "Jerusalem";
    // Two tokens on either side: in "jerusalem o OF of" the folded window takes in "o" and "OF",
    // while the last "of" lies outside.
    options.left = 2;
    options.right = 2;
    options.fold = fold;
    options.minObserved = 1;
    options.minFrequency = 1;
    // The same options go to getCollocateConc below, so node, window and folding agree between the
    // count and the lines.
    const CollocateResult result = findCollocates(cache_.of(korpus_, nullptr), options, nullptr);
    ASSERT_FALSE(result.collocates.empty());
    for (const Collocate& collocate : result.collocates)
      EXPECT_EQ(
          static_cast<std::int64_t>(
              korpus_.getCollocateConc(cache_.of(korpus_, nullptr), options, collocate.form, {})
                  .size()),
          collocate.observed)
          << collocate.form << (fold ? " folded" : "");
  }
}

}  // namespace
}  // namespace quillory
