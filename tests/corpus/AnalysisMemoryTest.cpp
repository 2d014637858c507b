// Every analysis keeps to the memory limit of the store: under too little memory it stops with
// ErrorKind::MemoryLimit, naming itself, and under a limit that is large enough its result is the
// one it gives under the default limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/CollocateLines.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/analysis/DispersionPlot.h"
#include "corpus/analysis/Ngrams.h"
#include "corpus/analysis/TokenIndex.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

// Four texts of 3,000 forms each, every second token "and": forms shared by some texts only, and
// a frequent one.
std::string textNumber(int text) {
  std::string body;
  for (int i = 0; i < 3000; ++i)
    body.append("f").append(std::to_string(i * (text + 1))).append(" and ");
  return body;
}

std::string dispersionOf(Korpus& korpus, FormCase formCase) {
  const DispersionTable table = computeDispersion(korpus, {formCase});
  std::string lines;
  for (const FreqEntry& entry : frequencyListOf(table, FreqOrder::kAlphabetical, "", 0, 0)) {
    const DispersionMeasures& m = *table.find(entry.form);
    char figures[96];
    std::snprintf(figures, sizeof figures, " %lld %lld %.6f\n", static_cast<long long>(m.frequency),
                  static_cast<long long>(m.range), m.dp);
    lines += entry.form + figures;
  }
  return lines;
}

std::string plotOf(Korpus& korpus) {
  PlotOptions options;
  options.expression = "\\w+";
  std::string lines;
  for (const PlotStrip& strip : computeDispersionPlot(korpus, options))
    lines += figureLine(strip) + "\n";
  return lines;
}

// The pairs of "and" with "and", gathered for an analysis with the store's limit.
std::string pairsOf(Korpus& korpus, TokenIndexCache& cache) {
  const TokenIndex& index = cache.of(korpus, nullptr);
  CollocateOptions options;
  options.node = "and";
  MemoryAccount account(korpus.memoryLimit, "The pairs");
  const MemoryAccount::Scope scope(&account);
  std::string pairs;
  for (const CollocatePair& pair : collocatePairs(index, options, "and", nullptr))
    pairs += std::to_string(pair.node) + "-" + std::to_string(pair.collocate) + " ";
  return pairs;
}

std::string ngramsOf(Korpus& korpus, TokenIndexCache& cache) {
  NgramOptions options;
  options.minSize = 2;
  options.maxSize = 3;
  options.minFrequency = 1;
  std::string lines;
  for (const Ngram& n : countNgrams(cache.of(korpus, nullptr), options, "", nullptr))
    lines += std::string(n.form) + " " + std::to_string(n.frequency) + "\n";
  return lines;
}

class AnalysisMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("c.crp3"));
    for (int text = 0; text < 4; ++text)
      korpus_.file_add(std::string("t").append(std::to_string(text)), textNumber(text));
    korpus_.db_save();
  }

  test::TempDir dir_;
  Korpus korpus_;
  TokenIndexCache cache_;
};

TEST_F(AnalysisMemoryTest, EachStopsAtTheLimitAndGivesTheSameResultWithRoom) {
  const struct {
    const char* analysis;  // as its message names it
    std::uint64_t tooLittle;
    std::function<std::string(Korpus&, TokenIndexCache&)> run;
  } cases[] = {
      {"The dispersion measures", 64 << 10,
       [](Korpus& k, TokenIndexCache&) { return dispersionOf(k, FormCase::kExact); }},
      {"The dispersion measures", 64 << 10,
       [](Korpus& k, TokenIndexCache&) { return dispersionOf(k, FormCase::kFolded); }},
      {"The dispersion plot", 64 << 10, [](Korpus& k, TokenIndexCache&) { return plotOf(k); }},
      {"The pairs", 64 << 10, pairsOf},
      // The arrays on large pages of 2 MiB, by position and by n-gram, take it to 10.5 MB at the
      // peak, too little for a count from a file to spare anything (its positions take 0.3 MB).
      {"The n-grams", 10'400'000, ngramsOf},
  };
  for (const auto& c : cases) {
    korpus_.memoryLimit = defaultMemoryLimit();
    const std::string expected = c.run(korpus_, cache_);
    ASSERT_FALSE(expected.empty()) << c.analysis;
    korpus_.memoryLimit = c.tooLittle;
    try {
      c.run(korpus_, cache_);
      ADD_FAILURE() << c.analysis << ": no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::MemoryLimit) << c.analysis << ": " << error.what();
      EXPECT_THAT(error.what(), HasSubstr(std::string(c.analysis) + " would take more than"));
    }
    korpus_.memoryLimit = 256 << 20;
    EXPECT_EQ(c.run(korpus_, cache_), expected) << c.analysis;
  }
}

}  // namespace
}  // namespace quillory
