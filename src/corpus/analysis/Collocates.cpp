/*
 * Finds the words that stand near a node word and scores how strongly each is tied to it.
 * findCollocates sets up a memory account and runs collocatesWithin under it, which walks every
 * text once and counts the tokens left and right of each node by form class. Only after the whole
 * walk are the totals known that the measures need, so scoring, filtering and sorting follow it.
 * The window check and the stop forms are shared with collocatePairs, so that the lines of a
 * collocate follow the same rules as its count.
 */
#include "corpus/analysis/Collocates.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <numeric>
#include <span>
#include <string_view>
#include <unordered_set>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "base/Utf8.h"
#include "corpus/store/Collation.h"
#include "corpus/store/Locale.h"
#include "corpus/store/LowerCase.h"

namespace quillory {
namespace {

constexpr int kWidestWindow = 50;

// How many tokens are walked between two questions to progress.
constexpr std::size_t kTokensPerStep = 1 << 20;

// Compares the four cells of a contingency table, window or not against collocate or not, with the
// counts expected from its margins. Overlapping windows count a token more than once and can make
// a cell negative, for which there is no value: in the text "a b a" with node a and one token on
// each side, b has o = 2 but fc = 1, so fc - o is -1.
std::optional<double> logLikelihood(std::int64_t o, std::int64_t fc, std::int64_t s,
                                    std::int64_t n) {
  const std::int64_t cells[4] = {o, s - o, fc - o, n - s - fc + o};
  for (const std::int64_t cell : cells) {
    if (cell < 0) return std::nullopt;
  }
  const double rows[2] = {static_cast<double>(s), static_cast<double>(n - s)};
  const double columns[2] = {static_cast<double>(fc), static_cast<double>(n - fc)};
  const double total = static_cast<double>(n);
  double sum = 0;
  for (int i = 0; i < 4; ++i) {
    // An empty cell adds nothing, and its logarithm would be infinite. A cell above zero has
    // margins above zero, so the division below is sound.
    if (cells[i] == 0) continue;
    const double expected = rows[i / 2] * columns[i % 2] / total;
    sum += static_cast<double>(cells[i]) * std::log(static_cast<double>(cells[i]) / expected);
  }
  const double ll = 2 * sum;
  const double expected11 = rows[0] * columns[0] / total;
  // The statistic itself has no direction; the minus sign marks a collocate seen less often than
  // expected.
  return static_cast<double>(o) < expected11 ? -ll : ll;
}

double valueOf(const Collocate& c, CollocateMeasure measure) {
  switch (measure) {
    case CollocateMeasure::kObserved:
      return static_cast<double>(c.observed);
    case CollocateMeasure::kMI:
      return c.measures.mi;
    case CollocateMeasure::kMI3:
      return c.measures.mi3;
    case CollocateMeasure::kT:
      return c.measures.t;
    case CollocateMeasure::kZ:
      return c.measures.z;
    case CollocateMeasure::kLogDice:
      return c.measures.logDice;
    case CollocateMeasure::kLogLikelihood:
      // Only to be called when the value is present; the comparison in sortCollocates checks that
      // first.
      return *c.measures.logLikelihood;
  }
  return 0;
}

}  // namespace

// o, fc, s and n must be above zero, or the divisions and logarithms give infinities or NaN. For o
// = 4, fc = 50, fn = 14, s = 100, n = 10000 the expected count is 0.5, so mi is log2(8) = 3, mi3
// is log2(128) = 7, t is 3.5 / 2 = 1.75, and logDice is 14 + log2(8 / 64) = 11.
CollocateMeasures collocateMeasures(std::int64_t o, std::int64_t fc, std::int64_t fn,
                                    std::int64_t s, std::int64_t n) {
  CollocateMeasures m;
  const double observed = static_cast<double>(o);
  m.expected = static_cast<double>(s) * static_cast<double>(fc) / static_cast<double>(n);
  m.mi = std::log2(observed / m.expected);
  // The cube is taken in floating point, where a large count cannot overflow as it could in 64-bit
  // integers.
  m.mi3 = std::log2(observed * observed * observed / m.expected);
  m.t = (observed - m.expected) / std::sqrt(observed);
  m.z = (observed - m.expected) / std::sqrt(m.expected);
  m.logDice = 14 + std::log2(2 * observed / static_cast<double>(fn + fc));
  m.logLikelihood = logLikelihood(o, fc, s, n);
  return m;
}

// Sorts indexes instead of the collocates, because the ranks are looked up by original position.
// Largest value first, then the larger observed count, then the rank of the form in the word list.
void sortCollocates(std::vector<Collocate>& collocates, CollocateMeasure measure) {
  // The forms, their ranks, the order and the sorted copy.
  chargeAnalysisMemory(collocates.size() * (sizeof(std::string_view) + sizeof(std::uint32_t) +
                                            sizeof(std::size_t) + sizeof(Collocate)));
  // These views point into the collocates, so they serve only until the elements are moved out
  // below.
  std::vector<std::string_view> forms;
  forms.reserve(collocates.size());
  for (const Collocate& c : collocates) forms.push_back(c.form);
  const std::vector<std::uint32_t> ranks = wordListRanks(forms, collationLocaleFromEnvironment());
  std::vector<std::size_t> order(collocates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    const Collocate& a = collocates[i];
    const Collocate& b = collocates[j];
    if (measure == CollocateMeasure::kLogLikelihood) {
      const bool aDefined = a.measures.logLikelihood.has_value();
      const bool bDefined = b.measures.logLikelihood.has_value();
      // Collocates without a log-likelihood go behind those that have one.
      if (aDefined != bDefined) return aDefined;
    }
    // Past the check above either both values are present or neither is, so testing a is enough.
    // Two without a value are compared by observed count and rank.
    if (measure != CollocateMeasure::kLogLikelihood || a.measures.logLikelihood) {
      const double x = valueOf(a, measure), y = valueOf(b, measure);
      if (x != y) return x > y;
    }
    if (a.observed != b.observed) return a.observed > b.observed;
    return ranks[i] < ranks[j];
  });
  std::vector<Collocate> sorted;
  sorted.reserve(collocates.size());
  // The order is a permutation, so each collocate is moved exactly once.
  for (const std::size_t i : order) sorted.push_back(std::move(collocates[i]));
  collocates = std::move(sorted);
}

// Must run before any window is walked: the walks convert left and right to an unsigned type,
// where a negative number would become a huge one.
void checkCollocateWindow(const CollocateOptions& options) {
  if (options.left < 0 || options.left > kWidestWindow || options.right < 0 ||
      options.right > kWidestWindow) {
    throw Error("The window of a collocate search reaches from 0 to " +
                std::to_string(kWidestWindow) + " tokens on each side.");
  }
  if (options.left == 0 && options.right == 0)
    throw Error("The window of a collocate search needs at least one token on one side.");
}

std::unordered_set<std::string> stopFormsOf(const CollocateOptions& options) {
  std::unordered_set<std::string> stop;
  std::string lowered;
  for (const std::string& form : options.stopForms) {
    if (options.fold) {
      // The classes are lower-cased when folding, so a stop form kept with its capital would match
      // none of them.
      lowerCase(form, lowered);
      stop.insert(lowered);
    } else {
      stop.insert(form);
    }
  }
  return stop;
}

namespace {

CollocateResult collocatesWithin(const TokenIndex& index, const CollocateOptions& options,
                                 Progress* progress, MemoryAccount& account) {
  checkCollocateWindow(options);
  const std::vector<bool> isNode = index.formsMatching(options.node, options.fold);
  const FormClasses& classes = index.classes(options.fold);
  const std::span<const std::uint32_t> tokens = index.tokens();
  const std::vector<std::size_t>& starts = index.textStarts();

  CollocateResult result;
  result.corpusTokens = static_cast<std::int64_t>(tokens.size());
  account.charge(2 * sizeof(std::int64_t) * classes.forms.size());
  std::vector<std::int64_t> left(classes.forms.size()), right(classes.forms.size());
  // The extra 1 keeps the maximum above zero for a small corpus. 3,000,000 tokens give 2 + 1 = 3.
  if (progress) progress->setMaximum(static_cast<std::int64_t>(tokens.size() / kTokensPerStep) + 1);
  std::size_t nextStep = kTokensPerStep;
  TokenIndex::ReleaseBehind release(&index, 0);
  for (std::size_t text = 0; text < index.textCount(); ++text) {
    const std::size_t first = starts[text], end = starts[text + 1];
    for (std::size_t i = first; i < end; ++i) {
      if (!isNode[tokens[i]]) continue;
      ++result.nodeTokens;
      const std::size_t from = i - std::min<std::size_t>(i - first, options.left);
      const std::size_t to = i + 1 + std::min<std::size_t>(end - i - 1, options.right);
      // The window without the node itself. In a text of 10 tokens, a node at 2 with 5 tokens on
      // each side has from = 0 and to = 8, thus 7 positions. Where windows overlap, a position
      // counts once for each node.
      result.windowPositions += static_cast<std::int64_t>(to - from - 1);
      for (std::size_t j = from; j < i; ++j) ++left[classes.classOf[tokens[j]]];
      for (std::size_t j = i + 1; j < to; ++j) ++right[classes.classOf[tokens[j]]];
    }
    release.passed(end);
    if (progress) {
      // Asked once per text, so a stop takes effect only when the text at hand has been counted.
      if (progress->stopRequested()) {
        progress->reset();
        throw stopped("The analysis");
      }
      // A loop, since one long text can pass several step marks at once.
      for (; end >= nextStep; nextStep += kTokensPerStep) progress->step();
    }
  }
  if (progress) progress->reset();

  const std::unordered_set<std::string> stop = stopFormsOf(options);
  for (std::uint32_t c = 0; c < classes.forms.size(); ++c) {
    const std::int64_t observed = left[c] + right[c];
    // Zero is skipped even when minObserved is 0, because the measures divide by the observed
    // count and take its logarithm.
    if (observed == 0 || observed < options.minObserved) continue;
    if (classes.counts[c] < options.minFrequency || stop.count(classes.forms[c]) != 0) continue;
    account.charge(sizeof(Collocate) + classes.forms[c].size());
    result.collocates.push_back({classes.forms[c], observed, left[c], right[c], classes.counts[c],
                                 collocateMeasures(observed, classes.counts[c], result.nodeTokens,
                                                   result.windowPositions, result.corpusTokens)});
  }
  sortCollocates(result.collocates, options.sortBy);
  return result;
}

}  // namespace

CollocateResult findCollocates(const TokenIndex& index, const CollocateOptions& options,
                               Progress* progress) {
  const std::string analysis = "The collocates";
  MemoryAccount account(index.memoryLimit(), analysis);
  const MemoryAccount::Scope scope(&account);  // the form groupings and the node's forms
  try {
    return collocatesWithin(index, options, progress, account);
  } catch (const std::bad_alloc&) {
    // Running out of memory anywhere in the analysis is reported as the memory error that names
    // it.
    throw memoryExhaustedError(analysis);
  }
}

std::vector<std::string> readStopList(const std::string& path) {
  // The overload with an error code does not throw, so a path that cannot be examined gets the
  // same message as a missing one.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored))
    throw Error("The stop list \"" + path + "\" does not exist or is not a file.");
  std::ifstream file(path, std::ios::binary);
  std::string content;
  if (file) content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file.is_open() || file.bad()) throw Error("The stop list \"" + path + "\" cannot be read.");
  // Checked before the byte order mark is removed, so the reported position counts from the start
  // of the file.
  if (const std::size_t bad = utf8::firstInvalid(content); bad != std::string::npos) {
    throw Error("The stop list \"" + path + "\" is not UTF-8 text (at byte " + std::to_string(bad) +
                ").");
  }
  std::string_view rest(content);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  std::vector<std::string> forms;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a line feed takes all that remains, which ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only empty lines are dropped; spaces remain part of a form. "der\r\n\r\ndie" gives the two
    // forms der and die.
    if (!line.empty()) forms.emplace_back(line);
  }
  return forms;
}

}  // namespace quillory
