// Keywords: the word forms that are unusually frequent (or, asked for, unusually rare) in the open
// corpus compared with a reference corpus.
//
// For a form with frequency a in the target (c tokens) and b in the reference (d tokens):
//   E1 = c(a+b)/(c+d), E2 = d(a+b)/(c+d), LL = 2(a ln(a/E1) + b ln(b/E2)), a term with a zero
//   count being 0, and LL negative when a/c < b/d;
//   Log Ratio = log2((a'/c)/(b'/d)) with a zero count replaced by 0.5;
//   per million: a * 1e6 / c and b * 1e6 / d.
// Candidates are the forms with a >= minFrequency and, with negative keywords, also those with
// b >= minFrequency. A candidate is listed when |LL| reaches the critical value of the
// significance level (after the Bonferroni division by the number of candidates, when asked) and
// its relative frequencies differ in the direction asked for. Equal relative frequencies are never
// listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "corpus/analysis/FormCounts.h"
#include "corpus/store/Progress.h"

namespace quillory {

class Korpus;

// Both descending; ties in the alphabetical order of the word list (wordListRanks, in the
// collation locale of the environment).
enum class KeywordOrder { kLogLikelihood, kLogRatio };
enum class KeywordDirection { kPositiveOnly, kPositiveAndNegative };

struct KeywordOptions {
  FormCase formCase = FormCase::kExact;
  std::int64_t minFrequency = 3;
  double significance = 0.05;  // p in (0, 1]; 1 lists every candidate
  bool bonferroni = false;
  KeywordDirection direction = KeywordDirection::kPositiveOnly;
  KeywordOrder order = KeywordOrder::kLogLikelihood;
  std::size_t top = 0;  // the first `top` keywords only; 0 for all
};

struct Keyword {
  std::string form;
  std::int64_t targetFrequency = 0;     // a
  std::int64_t referenceFrequency = 0;  // b
  double targetPerMillion = 0;
  double referencePerMillion = 0;
  double logLikelihood = 0;  // signed: negative for a form rarer in the target
  double logRatio = 0;
  bool positive() const { return logLikelihood > 0; }
};

// The measures of one form; c and d above 0.
double signedLogLikelihood(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d);
double logRatio(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d);

// z^2 for the standard normal quantile z at 1 - p/2 (3.8415 for 0.05); 0 for p = 1. Throws
// quillory::Error unless 0 < p <= 1.
double criticalValue(double p);

// The keyword list of target against reference, ordered as asked. Throws quillory::Error when
// either holds no tokens, or for a significance level outside (0, 1].
std::vector<Keyword> rankKeywords(const FormCounts& target, const FormCounts& reference,
                                  const KeywordOptions& options);

// Keyword lists of an open corpus against reference corpus files. Keeps the counts of the last
// reference read and reads it again only when the file has changed (its size or time of last
// change), or another case folding is asked for; the target's counts are the store's own warm
// word counts. The reference's counts come from its valid corpus index when the target may use
// one (Korpus::useIndex and the environment).
class KeywordAnalysis {
 public:
  // Throws quillory::Error when no corpus is open, when reference is the open corpus's own file,
  // for what countCorpusFile and rankKeywords throw; a stop through progress throws Error with
  // ErrorKind::Stopped. The counts keep to target.memoryLimit: past it, Error with
  // ErrorKind::MemoryLimit. Neither corpus is changed, whatever happens.
  std::vector<Keyword> run(Korpus& target, const std::string& reference,
                           const KeywordOptions& options, Progress* progress = nullptr);

 private:
  std::vector<Keyword> keywordsWithin(Korpus& target, const std::string& reference,
                                      const KeywordOptions& options, Progress* progress);
  struct Cached {
    std::filesystem::path file;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed;
    FormCase formCase = FormCase::kExact;
    FormCounts counts;
  };
  std::optional<Cached> reference_;
};

}  // namespace quillory
