/*
 * Finds the forms whose rate differs significantly between the open corpus and a reference corpus.
 * A run sets up a memory account, then takes the reference's counts from the cache or reads them
 * on a second thread while the calling thread counts the open corpus. The two sets of counts go to
 * the ranking, which picks candidates, tests their log-likelihood against a critical value, sorts
 * the survivors and cuts the list. Rates are compared in integers, so the sign of a score does not
 * depend on rounding.
 */
#include "corpus/analysis/Keywords.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <numbers>
#include <numeric>
#include <string_view>
#include <system_error>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/store/Collation.h"
#include "corpus/store/Locale.h"

namespace quillory {
namespace {

// The progress of the reference's read on a thread of its own, shown on the caller's sink by the
// calling thread (relay), which the sink may require. A stop asked of the sink, or abandon(),
// stops the read.
class RelayedProgress : public Progress {
 public:
  explicit RelayedProgress(Progress* sink) : sink_(sink) {}
  void setMaximum(std::int64_t units) override { maximum_ = units; }
  // Runs on the reading thread, so it only counts; relay() passes the steps on later.
  void step() override { ++steps_; }
  // Does nothing, because the calling thread resets the caller's sink itself once the read is
  // over.
  void reset() override {}
  // Asked from the reading thread, so the sink's stopRequested must bear being called there,
  // unlike its other methods.
  bool stopRequested() const override { return abandoned_ || (sink_ && sink_->stopRequested()); }
  void abandon() { abandoned_ = true; }
  // On the calling thread: the maximum once it is known, then the steps made since last time.
  void relay() {
    if (!sink_) return;
    // Steps made before the maximum is known stay in the counter and are shown once it has been
    // passed on.
    if (!shown_ && maximum_ >= 0) {
      sink_->setMaximum(maximum_);
      shown_ = true;
    }
    if (shown_) {
      // The exchange takes the count and clears it in one operation, so a step made meanwhile is
      // kept for the next relay.
      for (std::int64_t n = steps_.exchange(0); n > 0; --n) sink_->step();
    }
  }

 private:
  Progress* sink_;
  // -1 means that the reader has not announced a maximum yet.
  std::atomic<std::int64_t> maximum_ = -1;
  std::atomic<std::int64_t> steps_ = 0;
  std::atomic<bool> abandoned_ = false;
  bool shown_ = false;
};

// The standard normal quantile at probability q in (0, 1): a rational approximation (relative
// error below 1.2e-9) refined by one step of Halley's method on erfc, which brings it to the
// precision of a double.
double normalQuantile(double q) {
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  // Below this probability, and above 1 minus it, the tail formula in sqrt(-2 log q) applies;
  // between them the central formula in q - 0.5 does. The upper tail is the lower one mirrored,
  // with its sign changed.
  constexpr double low = 0.02425;
  double x = 0;
  if (q < low) {
    const double t = std::sqrt(-2 * std::log(q));
    x = (((((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]) * t + c[5]) /
        ((((d[0] * t + d[1]) * t + d[2]) * t + d[3]) * t + 1);
  } else if (q <= 1 - low) {
    const double u = q - 0.5;
    const double r = u * u;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * u /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    const double t = std::sqrt(-2 * std::log(1 - q));
    x = -(((((c[0] * t + c[1]) * t + c[2]) * t + c[3]) * t + c[4]) * t + c[5]) /
        ((((d[0] * t + d[1]) * t + d[2]) * t + d[3]) * t + 1);
  }
  // e is how far the normal distribution function at x misses q. Dividing it by the density at x
  // gives the Newton step, and the last line adds Halley's correction for curvature.
  const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - q;
  const double step = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
  return x - step / (1 + x * step / 2);
}

// One observed * ln(observed / expected) part of the log-likelihood. Zero is handled apart because
// 0 * log(0) would give NaN, while the limit is 0.
double term(std::int64_t observed, double expected) {
  return observed == 0 ? 0.0 : static_cast<double>(observed) * std::log(observed / expected);
}

// a/c compared with b/d, exactly: below 0 when the form is rarer in the target.
int compareRates(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  // Cross-multiplied to avoid division, in 128 bits because the product of two 64-bit counts can
  // overflow 64. For 3 in 1,000 against 2 in 500, 3 * 500 = 1,500 is below 2 * 1,000 = 2,000, so
  // the result is -1.
  const __int128 left = static_cast<__int128>(a) * d;
  const __int128 right = static_cast<__int128>(b) * c;
  return left < right ? -1 : left > right ? 1 : 0;
}

// False also when either path cannot be examined; a missing reference is then reported by the read
// itself.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

// Expected frequencies share out a + b in proportion to the corpus sizes. With a = 20, b = 10 and
// c = d = 1,000, both are 15 and the result is 2 * (20 ln(20/15) + 10 ln(10/15)), about 3.40.
// Swapping a and b gives about -3.40.
double signedLogLikelihood(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  const double total = static_cast<double>(c) + static_cast<double>(d);
  const double both = static_cast<double>(a) + static_cast<double>(b);
  const double e1 = static_cast<double>(c) * both / total;
  const double e2 = static_cast<double>(d) * both / total;
  const double ll = 2 * (term(a, e1) + term(b, e2));
  return compareRates(a, b, c, d) < 0 ? -ll : ll;
}

// A zero frequency counts as 0.5 so that the ratio stays finite: 8 against 0 in corpora of equal
// size gives log2(8 / 0.5) = 4. Both sizes must be above 0.
double logRatio(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  const double a1 = a == 0 ? 0.5 : static_cast<double>(a);
  const double b1 = b == 0 ? 0.5 : static_cast<double>(b);
  return std::log2((a1 / static_cast<double>(c)) / (b1 / static_cast<double>(d)));
}

double criticalValue(double p) {
  // Written as a negated condition so that NaN, which fails every comparison, is refused too.
  if (!(p > 0 && p <= 1)) {
    throw Error("The significance level must be a number above 0 and at most 1, not " +
                std::to_string(p) + ".");
  }
  if (p == 1) return 0;
  // The square of the two-sided normal quantile is the chi-squared critical value for one degree
  // of freedom: p = 0.05 gives z of about 1.96 and a threshold of about 3.84.
  const double z = -normalQuantile(p / 2);  // the quantile at 1 - p/2, without losing digits
  return z * z;
}

std::vector<Keyword> rankKeywords(const FormCounts& target, const FormCounts& reference,
                                  const KeywordOptions& options) {
  if (target.tokens <= 0) throw Error("The corpus holds no tokens to find keywords in.");
  if (reference.tokens <= 0) throw Error("The reference corpus holds no tokens.");
  criticalValue(options.significance);  // refuses a level out of range before any work
  const bool negative = options.direction == KeywordDirection::kPositiveAndNegative;
  const std::int64_t c = target.tokens;
  const std::int64_t d = reference.tokens;

  // The candidates, each once: the target's forms, then the reference's forms the target lacks
  // or has too rarely.
  std::vector<Keyword> candidates;
  const auto consider = [&](const std::string& form, std::int64_t a, std::int64_t b) {
    Keyword keyword;
    keyword.form = form;
    keyword.targetFrequency = a;
    keyword.referenceFrequency = b;
    candidates.push_back(std::move(keyword));
  };
  for (const auto& [form, a] : target.forms) {
    const std::int64_t b = reference.countOf(form);
    // With a minimum of 5, a form found 2 times here and 40 times in the reference is a candidate
    // only when negative keywords are wanted.
    if (a >= options.minFrequency || (negative && b >= options.minFrequency)) consider(form, a, b);
  }
  if (negative) {
    for (const auto& [form, b] : reference.forms) {
      const std::int64_t a = target.countOf(form);
      // Forms the target holds were weighed in the loop above; a == 0 keeps them from entering
      // twice and inflating the Bonferroni divisor.
      if (b >= options.minFrequency && a == 0) consider(form, a, b);
    }
  }

  double p = options.significance;
  // The divisor is the number of candidates before the direction and significance tests: 0.05 over
  // 1,000 candidates becomes 0.00005.
  if (options.bonferroni && !candidates.empty()) p /= static_cast<double>(candidates.size());
  const double critical = criticalValue(p);

  std::vector<Keyword> listed;
  for (Keyword& keyword : candidates) {
    const std::int64_t a = keyword.targetFrequency;
    const std::int64_t b = keyword.referenceFrequency;
    const int direction = compareRates(a, b, c, d);
    // Equal rates make a form no keyword in either direction, even at level 1, where the critical
    // value is 0.
    if (direction == 0 || (direction < 0 && !negative)) continue;
    keyword.logLikelihood = signedLogLikelihood(a, b, c, d);
    // The sign only carries the direction, so the magnitude is tested.
    if (std::abs(keyword.logLikelihood) < critical) continue;
    keyword.logRatio = logRatio(a, b, c, d);
    keyword.targetPerMillion = static_cast<double>(a) * 1e6 / static_cast<double>(c);
    keyword.referencePerMillion = static_cast<double>(b) * 1e6 / static_cast<double>(d);
    listed.push_back(std::move(keyword));
  }
  const bool byRatio = options.order == KeywordOrder::kLogRatio;
  std::vector<std::string_view> forms;
  forms.reserve(listed.size());
  // These views point into the strings of listed, which must stay in place until the ranks are
  // made.
  for (const Keyword& keyword : listed) forms.push_back(keyword.form);
  const std::vector<std::uint32_t> ranks = wordListRanks(forms, collationLocaleFromEnvironment());
  std::vector<std::size_t> order(listed.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const double kx = byRatio ? listed[x].logRatio : listed[x].logLikelihood;
    const double ky = byRatio ? listed[y].logRatio : listed[y].logLikelihood;
    // Descending by signed score, so negative keywords follow the positive ones and the strongest
    // negative comes last. Ties fall back on the word-list rank.
    if (kx != ky) return kx > ky;
    return ranks[x] < ranks[y];
  });
  // A top of 0 means no limit. The cut falls at the end of the list, so negative keywords are the
  // first to go.
  if (options.top > 0 && order.size() > options.top) order.resize(options.top);
  std::vector<Keyword> ranked;
  ranked.reserve(order.size());
  for (const std::size_t i : order) ranked.push_back(std::move(listed[i]));
  return ranked;
}

std::vector<Keyword> KeywordAnalysis::run(Korpus& target, const std::string& reference,
                                          const KeywordOptions& options, Progress* progress) {
  if (!target.db) throw Error("No corpus is open.");
  const std::string analysis = "The keywords";
  // The scope puts this account in force for the calling thread during the whole analysis; the
  // reading thread has to join it separately.
  MemoryAccount account(target.memoryLimit, analysis);
  const MemoryAccount::Scope scope(&account);
  try {
    return keywordsWithin(target, reference, options, progress);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(analysis);
  }
}

std::vector<Keyword> KeywordAnalysis::keywordsWithin(Korpus& target, const std::string& reference,
                                                     const KeywordOptions& options,
                                                     Progress* progress) {
  if (target.dbFile && sameFile(reference, *target.dbFile)) {
    throw Error("The corpus \"" + reference +
                "\" is the open corpus itself; choose another corpus as the reference.");
  }
  std::error_code error;
  const std::filesystem::path file = std::filesystem::absolute(reference, error);
  const std::uintmax_t size = std::filesystem::file_size(reference, error);
  const std::filesystem::file_time_type changed =
      std::filesystem::last_write_time(reference, error);
  // Cached counts serve again only for the same absolute path, size, modification time and form
  // case.
  const bool fresh = reference_ && !error && reference_->file == file && reference_->size == size &&
                     reference_->changed == changed && reference_->formCase == options.formCase;
  if (fresh) {
    // An empty reference is cached before it is refused below, so a repeated run has to refuse it
    // here as well.
    if (reference_->counts.tokens == 0)
      throw Error("The reference corpus \"" + reference + "\" holds no tokens.");
    return rankKeywords(countOpenCorpus(target, options.formCase), reference_->counts, options);
  }
  // The reference is read on a thread of its own while the open corpus is counted; from its index
  // where the open corpus may use one.
  reference_.reset();
  // Asked before the thread starts, so that the reader does not touch the Korpus.
  const bool useIndex = target.indexUsable();
  RelayedProgress relayed(progress);
  std::future<FormCounts> reading =
      std::async(std::launch::async, [&, account = MemoryAccount::current()] {
        // The account was captured on the calling thread; installing it here charges the reader's
        // memory to the same limit.
        const MemoryAccount::Scope scope(account);
        return countCorpusFile(reference, options.formCase, &relayed, useIndex);
      });
  FormCounts counted;
  try {
    counted = countOpenCorpus(target, options.formCase);
  } catch (...) {
    // The reader uses locals of this function by reference, so it must end before they go.
    // Abandoning it first makes it stop at its next check instead of reading the whole reference;
    // its own outcome is dropped in favour of the error being rethrown.
    relayed.abandon();
    reading.wait();
    throw;
  }
  // Wakes every 50 ms to show progress. Steps made while the open corpus was being counted arrive
  // together at the first relay.
  while (reading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    relayed.relay();
  // Shows the steps made between the last poll and the end of the read.
  relayed.relay();
  // Rethrows whatever ended the read, a requested stop included; the cache was emptied beforehand
  // and stays empty then.
  FormCounts counts = reading.get();
  if (progress) progress->reset();
  // Size and time were taken before the read, so if either changes during it, the next run finds a
  // mismatch and reads again.
  reference_ = Cached{file, size, changed, options.formCase, std::move(counts)};
  if (reference_->counts.tokens == 0)
    throw Error("The reference corpus \"" + reference + "\" holds no tokens.");
  return rankKeywords(counted, reference_->counts, options);
}

}  // namespace quillory
