#include "corpus/analysis/Ngrams.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <new>
#include <numeric>
#include <span>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/Error.h"
#include "base/LargePages.h"
#include "base/MemoryLimit.h"
#include "corpus/analysis/NgramTally.h"
#include "corpus/store/Collation.h"

namespace quillory {
namespace {

constexpr int kSmallestSize = 2;
constexpr int kLargestSize = 8;
constexpr std::size_t kTokensPerStep = 1 << 20;

// One n-gram that passed the minimums: its counts, and its number among those of its size, which
// gives its tokens in KeptTokens.
struct Kept {
  std::uint32_t number;
  std::uint32_t size;
  std::uint32_t frequency;
  std::uint32_t range;
};

// The tokens of the kept n-grams, copied from the sequence as they are kept: the list is written
// and sorted from them, so that nothing but the answer is read after the counting.
class KeptTokens {
 public:
  // Where the tokens of the n-grams of `size` start, those of number n at n * size after it.
  void startSize(int size) { sizeStarts_[size] = tokens_.size(); }
  const std::uint32_t* of(const Kept& k) const {
    return tokens_.data() + sizeStarts_[k.size] + std::size_t{k.number} * k.size;
  }
  // Makes room for `more` tokens, given with append (charged, reserveCharged).
  void reserve(std::size_t more) { reserveCharged(tokens_, more); }
  void append(std::uint32_t token) { tokens_.push_back(token); }

 private:
  std::vector<std::uint32_t> tokens_;
  std::size_t sizeStarts_[9] = {};
};

// The place of each form in code-point order. Tokens hold no byte at or below the space, so
// comparing two n-grams token by token in this order gives the code-point order of their forms
// (tokens joined by spaces): "a b" < "a b c" < "a bc". Sorting by ranks needs no strings.
class CodePointRanks {
 public:
  explicit CodePointRanks(const std::vector<std::string>& forms) {
    chargeAnalysisMemory(2 * forms.size() * sizeof(std::uint32_t));  // the ranks and the order
    ranks_.resize(forms.size());
    std::vector<std::uint32_t> order(forms.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&forms](std::uint32_t a, std::uint32_t b) { return forms[a] < forms[b]; });
    for (std::uint32_t i = 0; i < order.size(); ++i) ranks_[order[i]] = i;
  }
  std::uint32_t operator[](std::uint32_t form) const { return ranks_[form]; }
  std::size_t size() const { return ranks_.size(); }

 private:
  std::vector<std::uint32_t> ranks_;
};

using KeptList = LargePageVector<Kept>;

bool reaches(const NgramCount& c, NgramMinimums minimums) {
  return c.frequency >= minimums.frequency && c.range >= minimums.range;
}

constexpr int kPositionSpanBits = 16;

// Adds the n-grams of tally that reach the minimums (all of them, unless they were counted anew
// with an anchor) to kept, grouped by where they first occur, in spans of 2^kPositionSpanBits
// positions of the sequence of keys, and their tokens to keptTokens. The tally's ids follow its
// partitions, which scatter the positions; this makes the tokens read span by span, in one pass
// that releases them behind it.
void keep(const NgramTally& tally, const NgramKeys& keys, std::size_t positions,
          NgramMinimums minimums, KeptList& kept, KeptTokens& keptTokens) {
  const auto size = static_cast<std::uint32_t>(keys.size);
  const std::size_t spans = (positions >> kPositionSpanBits) + 2;
  chargeAnalysisMemory(spans * sizeof(std::size_t));
  std::vector<std::size_t> spanStarts(spans);
  for (std::uint32_t id = 0; id < tally.size(); ++id) {
    const NgramCount& c = tally[id];
    if (reaches(c, minimums)) ++spanStarts[(c.position >> kPositionSpanBits) + 1];
  }
  for (std::size_t s = 1; s < spanStarts.size(); ++s) spanStarts[s] += spanStarts[s - 1];
  const std::size_t first = kept.size();
  kept.resize(first + spanStarts.back());
  for (std::uint32_t id = 0; id < tally.size(); ++id) {
    const NgramCount& c = tally[id];
    if (reaches(c, minimums)) {
      kept[first + spanStarts[c.position >> kPositionSpanBits]++] = {c.position, size, c.frequency,
                                                                     c.range};
    }
  }
  keptTokens.startSize(keys.size);
  keptTokens.reserve((kept.size() - first) * size);
  TokenIndex::ReleaseBehind release(keys.source, 0);
  for (std::size_t n = first; n < kept.size(); ++n) {
    const std::uint32_t position = kept[n].number;
    release.passed(position >> kPositionSpanBits << kPositionSpanBits);
    for (std::uint32_t i = 0; i < size; ++i) keptTokens.append(keys.tokenAt(position + i));
    kept[n].number = static_cast<std::uint32_t>(n - first);
  }
  if (keys.source) keys.source->releaseTokens(0, positions);
}

// Whether the n-gram of `size` tokens at position has its anchor token where asked.
bool anchored(const std::vector<bool>& isAnchor, std::span<const std::uint32_t> tokens,
              std::size_t position, int size, const NgramOptions& options) {
  switch (options.anchorAt) {
    case AnchorPosition::kFirst:
      return isAnchor[tokens[position]];
    case AnchorPosition::kLast:
      return isAnchor[tokens[position + size - 1]];
    case AnchorPosition::kNumbered:
      return options.anchorNumber <= size && isAnchor[tokens[position + options.anchorNumber - 1]];
    case AnchorPosition::kAny:
      for (int k = 0; k < size; ++k) {
        if (isAnchor[tokens[position + k]]) return true;
      }
      return false;
  }
  return false;
}

// Counts the n-grams of `size` whose ids the positions hold (kDeadNgram: none) where their
// anchor token stands as asked.
void countAnchored(const ZeroedArray<std::uint32_t>& ids, int size,
                   const std::vector<bool>& isAnchor, std::span<const std::uint32_t> tokens,
                   const TokenIndex& index, const NgramOptions& options, NgramTally& tally) {
  const std::vector<std::size_t>& starts = index.textStarts();
  TokenIndex::ReleaseBehind release(&index, 0);
  for (std::size_t text = 0; text < index.textCount(); ++text) {
    for (std::size_t p = starts[text]; p < starts[text + 1]; ++p) {
      if (ids[p] != kDeadNgram && anchored(isAnchor, tokens, p, size, options))
        tally[ids[p]].add(static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(text + 1));
    }
    release.passed(starts[text + 1]);
  }
}

void checkOptions(const NgramOptions& options) {
  if (options.minSize < kSmallestSize || options.maxSize > kLargestSize ||
      options.minSize > options.maxSize) {
    throw Error("The size of an n-gram is a number from " + std::to_string(kSmallestSize) + " to " +
                std::to_string(kLargestSize) +
                ", or a range of such numbers with the smaller first.");
  }
  if (options.anchorAt == AnchorPosition::kNumbered &&
      (options.anchorNumber < 1 || options.anchorNumber > kLargestSize)) {
    throw Error("The position of the anchor is a number from 1 to " + std::to_string(kLargestSize) +
                ".");
  }
}

// By frequency or range as asked, then by form in code-point order, compared as the places of
// the tokens in that order (CodePointRanks): those of the first tokens packed into one number,
// three of 21 bits when there are fewer than 2^21 forms (else two of 32), 0 past the end of a
// shorter n-gram, then the following tokens one by one; last, a shorter n-gram before every longer
// one it begins.
class CountOrder {
 public:
  CountOrder(const KeptTokens& tokens, const CodePointRanks& ranks, NgramOrder order)
      : tokens_(tokens),
        ranks_(ranks),
        byRange_(order == NgramOrder::kRange),
        packed_(ranks.size() < (std::size_t{1} << 21) ? 3 : 2),
        bits_(packed_ == 3 ? 21 : 32) {}

  // The counts as one number, greater for an n-gram that comes first.
  std::uint64_t counts(const Kept& k) const {
    return byRange_ ? (std::uint64_t{k.range} << 32) | k.frequency
                    : (std::uint64_t{k.frequency} << 32) | k.range;
  }

  // The packed places of the first tokens of the n-gram.
  std::uint64_t firstRanks(const Kept& k) const {
    const std::uint32_t* tokens = tokens_.of(k);
    std::uint64_t key = 0;
    for (std::uint32_t i = 0; i < packed_; ++i)
      key = (key << bits_) | (i < k.size ? ranks_[tokens[i]] : 0);
    return key;
  }

  // For two n-grams of equal counts and first ranks: whether a comes before b.
  bool restBefore(const Kept& a, const Kept& b) const {
    const std::uint32_t common = std::min(a.size, b.size);
    const std::uint32_t* aTokens = tokens_.of(a);
    const std::uint32_t* bTokens = tokens_.of(b);
    for (std::uint32_t i = packed_; i < common; ++i) {
      const std::uint32_t x = ranks_[aTokens[i]];
      const std::uint32_t y = ranks_[bTokens[i]];
      if (x != y) return x < y;
    }
    return a.size < b.size;
  }

 private:
  const KeptTokens& tokens_;
  const CodePointRanks& ranks_;
  bool byRange_;
  std::uint32_t packed_;
  std::uint32_t bits_;
};

// Numbers the distinct values of the counts (CountOrder::counts) in the order first met: small
// counts, the most common, through a table, the others through a map.
class CountValues {
 public:
  CountValues() {
    chargeAnalysisMemory(kSmall * kSmall * sizeof(std::uint32_t));
    small_.resize(kSmall * kSmall);
  }

  std::uint32_t numberOf(std::uint64_t counts) {
    const std::uint64_t high = counts >> 32, low = counts & 0xFFFFFFFF;
    if (high < kSmall && low < kSmall) {
      std::uint32_t& numberPlusOne = small_[high * kSmall + low];
      if (numberPlusOne == 0) {
        reserveCharged(values_, 1);
        values_.push_back(counts);
        numberPlusOne = static_cast<std::uint32_t>(values_.size());
      }
      return numberPlusOne - 1;
    }
    if (const auto found = large_.find(counts); found != large_.end()) return found->second;
    chargeAnalysisMemory(kBytesPerLargeValue);
    reserveCharged(values_, 1);
    const auto number = static_cast<std::uint32_t>(values_.size());
    large_.emplace(counts, number);
    values_.push_back(counts);
    return number;
  }
  std::size_t size() const { return values_.size(); }
  std::uint64_t operator[](std::uint32_t number) const { return values_[number]; }

 private:
  static constexpr std::uint64_t kSmall = 256;
  // What one value in the map costs: its node and its bucket.
  static constexpr std::uint64_t kBytesPerLargeValue = 40;
  std::vector<std::uint32_t> small_;
  std::unordered_map<std::uint64_t, std::uint32_t> large_;
  std::vector<std::uint64_t> values_;
};

// A kept n-gram (its place in the kept list) with the packed ranks of its first tokens.
struct RankedItem {
  std::uint64_t firstRanks;
  std::uint32_t kept;
};

// Adds [begin, end) of items to parts; a range of many items first goes into one part for each
// value of the upper bits of their first ranks, in order (spare: room for the moves).
void splitByFirstRanks(LargePageVector<RankedItem>& items, std::size_t begin, std::size_t end,
                       LargePageVector<RankedItem>& spare,
                       std::vector<std::pair<std::size_t, std::size_t>>& parts) {
  constexpr std::size_t kSplitFrom = 1 << 14;
  constexpr int kBits = 11;
  if (end - begin < kSplitFrom) {
    reserveCharged(parts, 1);
    parts.emplace_back(begin, end);
    return;
  }
  std::uint64_t largest = 0;
  for (std::size_t i = begin; i < end; ++i) largest = std::max(largest, items[i].firstRanks);
  const int shift = std::max(static_cast<int>(std::bit_width(largest)), kBits) - kBits;
  std::vector<std::size_t> starts((1 << kBits) + 1);
  for (std::size_t i = begin; i < end; ++i) ++starts[(items[i].firstRanks >> shift) + 1];
  for (std::size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
  reserveCharged(parts, starts.size());
  for (std::size_t d = 0; d + 1 < starts.size(); ++d) {
    if (starts[d] < starts[d + 1]) parts.emplace_back(begin + starts[d], begin + starts[d + 1]);
  }
  spare.resize(end - begin);
  for (std::size_t i = begin; i < end; ++i)
    spare[starts[items[i].firstRanks >> shift]++] = items[i];
  std::copy(spare.begin(), spare.end(), items.begin() + static_cast<std::ptrdiff_t>(begin));
}

}  // namespace

// Writes the forms of kept n-grams into an NgramList.
class NgramListBuilder {
 public:
  NgramListBuilder(const KeptTokens& tokens, const FormClasses& classes)
      : tokens_(tokens), classes_(classes) {}

  // The n-grams in the order of kept.
  NgramList build(const KeptList& kept) const {
    // Every form followed by a space, back to back, and kSlack bytes more: a token's form and the
    // space after it are copied in blocks of kSlack bytes, which may run past them into bytes
    // that the next token overwrites.
    constexpr std::size_t kSlack = 16;
    std::string spaced;
    std::vector<std::uint32_t> starts;  // form -> start in spaced; the end of the last form last
    reserveCharged(starts, classes_.forms.size() + 1);
    std::size_t spacedBytes = kSlack;
    for (const std::string& form : classes_.forms) spacedBytes += form.size() + 1;
    reserveCharged(spaced, spacedBytes);
    for (const std::string& form : classes_.forms) {
      starts.push_back(static_cast<std::uint32_t>(spaced.size()));
      spaced += form;
      spaced += ' ';
    }
    starts.push_back(static_cast<std::uint32_t>(spaced.size()));
    spaced.append(kSlack, ' ');
    std::size_t bytes = 0;  // each n-gram's form and a space after it
    for (const Kept& k : kept) {
      const std::uint32_t* tokens = tokens_.of(k);
      for (std::uint32_t i = 0; i < k.size; ++i) bytes += starts[tokens[i] + 1] - starts[tokens[i]];
    }
    chargeAnalysisMemory(kept.size() * sizeof(NgramList::Entry) + bytes + kSlack);
    NgramList list;
    list.entries_.reserve(kept.size());
    adviseLargePages(list.entries_.data(), kept.size() * sizeof(NgramList::Entry));
    list.entries_.resize(kept.size());
    list.forms_.reserve(bytes + kSlack);
    adviseLargePages(list.forms_.data(), bytes + kSlack);
    list.forms_.resize(bytes + kSlack);
    char* out = list.forms_.data();
    std::size_t at = 0;
    for (std::size_t n = 0; n < kept.size(); ++n) {
      const Kept& k = kept[n];
      const std::size_t start = at;
      const std::uint32_t* tokens = tokens_.of(k);
      for (std::uint32_t i = 0; i < k.size; ++i) {
        const std::uint32_t token = tokens[i];
        const std::uint32_t length = starts[token + 1] - starts[token];
        for (std::uint32_t copied = 0; copied < length; copied += kSlack)
          std::memcpy(out + at + copied, spaced.data() + starts[token] + copied, kSlack);
        at += length;
      }
      list.entries_[n] = {start, static_cast<std::uint32_t>(at - start - 1), k.frequency, k.range};
    }
    list.forms_.resize(bytes);
    return list;
  }

  // The places in kept in the order of order: a bucket for each value of the counts, in order;
  // a large bucket split further by the upper bits of the first ranks; then each part sorted by
  // the first ranks and the rest, the parts shared between two threads.
  std::vector<std::uint32_t> orderOf(const KeptList& kept, const CountOrder& order) const {
    CountValues values;
    LargePageVector<std::uint32_t> valueOf(kept.size());
    for (std::size_t n = 0; n < kept.size(); ++n)
      valueOf[n] = values.numberOf(order.counts(kept[n]));
    // byValue, next and bucketEnds: one number each per value.
    chargeAnalysisMemory(values.size() * (sizeof(std::uint32_t) + 2 * sizeof(std::size_t)));
    std::vector<std::uint32_t> byValue(values.size());
    std::iota(byValue.begin(), byValue.end(), 0u);
    std::sort(byValue.begin(), byValue.end(),
              [&values](std::uint32_t a, std::uint32_t b) { return values[a] > values[b]; });
    std::vector<std::size_t> next(values.size());
    for (const std::uint32_t value : valueOf) ++next[value];
    std::vector<std::size_t> bucketEnds;
    bucketEnds.reserve(values.size());
    std::size_t start = 0;
    for (const std::uint32_t value : byValue) {
      start += std::exchange(next[value], start);
      bucketEnds.push_back(start);
    }
    LargePageVector<RankedItem> items(kept.size());
    for (std::uint32_t n = 0; n < kept.size(); ++n) {
      const Kept& k = kept[n];
      items[next[valueOf[n]]++] = {order.firstRanks(k), n};
    }
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    LargePageVector<RankedItem> spare;
    std::size_t begin = 0;
    for (const std::size_t end : bucketEnds) {
      splitByFirstRanks(items, begin, end, spare, parts);
      begin = end;
    }
    const auto sortParts = [&](std::size_t first, std::size_t last) {
      for (std::size_t p = first; p < last; ++p) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(parts[p].first),
                  items.begin() + static_cast<std::ptrdiff_t>(parts[p].second),
                  [&](const RankedItem& x, const RankedItem& y) {
                    if (x.firstRanks != y.firstRanks) return x.firstRanks < y.firstRanks;
                    return order.restBefore(kept[x.kept], kept[y.kept]);
                  });
      }
    };
    // The parts up to about half the n-grams on one thread, the rest on the other.
    std::size_t middle = 0;
    while (middle < parts.size() && parts[middle].second <= kept.size() / 2) ++middle;
    std::thread firstParts([&sortParts, middle, account = MemoryAccount::current()] {
      const MemoryAccount::Scope scope(account);
      sortParts(0, middle);
    });
    sortParts(middle, parts.size());
    firstParts.join();
    chargeAnalysisMemory(items.size() * sizeof(std::uint32_t));
    std::vector<std::uint32_t> places;
    places.reserve(items.size());
    adviseLargePages(places.data(), items.size() * sizeof(std::uint32_t));
    for (const RankedItem& item : items) places.push_back(item.kept);
    return places;
  }

  // Puts list, built from kept, into the order of places (from orderOf).
  static void reorder(NgramList& list, std::vector<std::uint32_t> places) {
    list.order_ = std::move(places);
  }

  // Puts list into the collation of locale, then code-point order.
  static void sortAlphabetically(NgramList& list, const std::string& locale) {
    TextCollator collator(locale);
    std::string keys;
    std::vector<std::size_t> offsets;
    chargeAnalysisMemory(list.size() * (sizeof(std::size_t) + sizeof(std::uint32_t)));
    offsets.reserve(list.size() + 1);
    for (const Ngram ngram : list) {
      offsets.push_back(keys.size());
      reserveCharged(keys, TextCollator::kSortKeyBytesPerByte * ngram.form.size());
      collator.appendSortKey(ngram.form, false, keys);
    }
    offsets.push_back(keys.size());
    const auto key = [&](std::size_t i) {
      return std::string_view(keys).substr(offsets[i], offsets[i + 1] - offsets[i]);
    };
    std::vector<std::uint32_t> byKey(list.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (const int c = key(a).compare(key(b)); c != 0) return c < 0;
      return list[a].form < list[b].form;
    });
    list.order_ = std::move(byKey);
  }

 private:
  const KeptTokens& tokens_;
  const FormClasses& classes_;
};

namespace {

NgramList ngramsWithin(const TokenIndex& index, const NgramOptions& options,
                       const std::string& collationLocale, Progress* progress) {
  checkOptions(options);
  const bool hasAnchor = !options.anchor.empty();
  const std::vector<bool> isAnchor =
      hasAnchor ? index.formsMatching(options.anchor, options.fold) : std::vector<bool>();
  const FormClasses& classes = index.classes(options.fold);
  const std::span<const std::uint32_t> tokens = index.tokens();
  // The n-grams compare the forms as grouped: the tokens' classes when folded, looked up as the
  // tokens are read.
  const std::uint32_t* classOf = options.fold ? classes.classOf.data() : nullptr;
  const std::vector<std::size_t>& starts = index.textStarts();

  // An n-gram occurs no more often, and in no more texts, than the shorter one it starts with or
  // any of its tokens. The sizes are counted one after the other from 2, each n-gram named by the
  // id of its first n-1 tokens (its first token for a bigram) and its last token: ids[p] is the id
  // of the n-gram of the size last counted at p, or kDeadNgram once it, and every longer one at p,
  // cannot reach the minimums.
  chargeAnalysisMemory(classes.counts.size());
  std::vector<std::uint8_t> tokenSurvives(classes.counts.size());
  for (std::size_t c = 0; c < tokenSurvives.size(); ++c)
    tokenSurvives[c] = classes.counts[c] >= options.minFrequency;
  const auto atMost32Bits = [](std::int64_t minimum) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(minimum, 1, UINT32_MAX));
  };
  const NgramMinimums minimums{atMost32Bits(options.minFrequency), atMost32Bits(options.minRange)};

  // Three tokens fit in one key when no form's number needs more than 21 bits: a list that starts
  // at size 3 or more then counts the trigrams first, without the bigrams before them.
  const bool tripleKeys =
      options.minSize >= 3 && classes.counts.size() < (std::size_t{1} << kBitsPerTripleToken);
  const int firstSize = tripleKeys ? 3 : 2;
  if (progress) {
    progress->setMaximum((options.maxSize - firstSize + 1) *
                         static_cast<std::int64_t>(tokens.size() / kTokensPerStep + 1));
  }
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};

  // The code-point order of the forms, which the list's order needs, is found meanwhile.
  std::future<CodePointRanks> ranking;
  if (options.order != NgramOrder::kAlphabetical) {
    ranking = std::async(std::launch::async, [&classes, account = MemoryAccount::current()] {
      const MemoryAccount::Scope scope(account);
      return CodePointRanks(classes.forms);
    });
  }
  KeptList kept;
  KeptTokens keptTokens;
  {  // the ids are given back before the list is made
    // The first size reads no ids, and a tally of the last size without an anchor writes none.
    const bool needsIds = options.maxSize > firstSize || hasAnchor;
    ZeroedArray<std::uint32_t> ids(needsIds ? tokens.size() : 1);
    for (int size = firstSize; size <= options.maxSize; ++size) {
      const NgramKeys keys{tokens.data(), tokenSurvives.data(),
                           size,          tripleKeys && size == firstSize,
                           classOf,       &index};
      NgramTally tally(keys, starts, &ids[0], size < options.maxSize || hasAnchor, minimums,
                       progress, kTokensPerStep);
      if (size < options.minSize) continue;
      if (hasAnchor) {
        tally.clear();
        countAnchored(ids, size, isAnchor, tokens, index, options, tally);
      }
      keep(tally, keys, tokens.size(), minimums, kept, keptTokens);
    }
  }

  NgramListBuilder builder(keptTokens, classes);
  if (options.order == NgramOrder::kAlphabetical) {
    NgramList ngrams = builder.build(kept);
    NgramListBuilder::sortAlphabetically(ngrams, collationLocale);
    return ngrams;
  }
  const CodePointRanks ranks = ranking.get();
  const CountOrder order(keptTokens, ranks, options.order);
  // The forms are written on a thread of their own while the order is found.
  std::future<NgramList> building =
      std::async(std::launch::async, [&builder, &kept, account = MemoryAccount::current()] {
        const MemoryAccount::Scope scope(account);
        return builder.build(kept);
      });
  std::vector<std::uint32_t> places = builder.orderOf(kept, order);
  NgramList ngrams = building.get();
  NgramListBuilder::reorder(ngrams, std::move(places));
  return ngrams;
}

}  // namespace

NgramList countNgrams(const TokenIndex& index, const NgramOptions& options,
                      const std::string& collationLocale, Progress* progress) {
  const std::string analysis = "The n-grams";
  MemoryAccount account(index.memoryLimit(), analysis);
  const MemoryAccount::Scope scope(&account);
  try {
    return ngramsWithin(index, options, collationLocale, progress);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(analysis);
  }
}

}  // namespace quillory
