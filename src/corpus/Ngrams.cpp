#include "corpus/Ngrams.h"

#include <algorithm>
#include <bit>
#include <future>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/Error.h"
#include "corpus/Collation.h"
#include "corpus/LargePages.h"

namespace quillory {
namespace {

constexpr int kSmallestSize = 2;
constexpr int kLargestSize = 8;
constexpr std::size_t kTokensPerStep = 1 << 20;
constexpr int kBitsPerTripleToken = 21;  // three of them make the key of a trigram

// One n-gram that passed the minimums: where it first occurs and its counts.
struct Kept {
  std::uint32_t position;
  std::uint32_t size;
  std::uint32_t frequency;
  std::uint32_t range;
};

// The place of each form in code-point order. Tokens hold no byte at or below the space, so
// comparing two n-grams token by token in this order gives the code-point order of their forms
// (tokens joined by spaces): "a b" < "a b c" < "a bc". Sorting by ranks needs no strings.
class CodePointRanks {
 public:
  explicit CodePointRanks(const std::vector<std::string>& forms) : ranks_(forms.size()) {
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

using KeptList = std::vector<Kept, LargePageAllocator<Kept>>;

constexpr std::uint32_t kDead = UINT32_MAX;  // the id of an n-gram that cannot reach the minimums

// Gives each distinct 64-bit key the next id from 0: an open-addressing table of keys and ids
// that doubles when it is 3/4 full.
class KeyIds {
 public:
  // Room for about `expected` keys before the table first doubles.
  explicit KeyIds(std::size_t expected)
      : slots_(std::bit_ceil(std::max<std::size_t>(expected + expected / 3, 1 << 16))) {}

  static std::uint64_t hashOf(std::uint64_t key) {
    const std::uint64_t hash = key * 0x9E3779B97F4A7C15ULL;
    return hash ^ (hash >> 29);
  }

  void prefetch(std::uint64_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // The id of key, whose hash is hashOf(key); a new key gets id size() and sets added.
  std::uint32_t idOf(std::uint64_t key, std::uint64_t hash, bool& added) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.idPlusOne == 0) {
        slot = {static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32), ++size_};
        added = true;
        return slot.idPlusOne - 1;
      }
      if (slot.key() == key) {
        added = false;
        return slot.idPlusOne - 1;
      }
    }
  }

 private:
  // 12 bytes: the key in two halves, so that a table of millions of slots takes a quarter less
  // memory (which the system must clear before it is used) than with a 64-bit member.
  struct Slot {
    std::uint32_t keyLow;
    std::uint32_t keyHigh;
    std::uint32_t idPlusOne;  // 0 for an empty slot
    std::uint64_t key() const { return (std::uint64_t{keyHigh} << 32) | keyLow; }
  };

  void grow() {
    ZeroedArray<Slot> old(slots_.size() * 2);
    std::swap(old, slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.idPlusOne == 0) continue;
      std::size_t i = hashOf(slot.key()) & mask;
      while (slots_[i].idPlusOne != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  ZeroedArray<Slot> slots_;
  std::uint32_t size_ = 0;
};

// Frequency and range of the n-grams of one size, by id, and where each one occurs first: room
// for at most `most` ids, of which only those in use take memory.
class Counts {
 public:
  explicit Counts(std::size_t most) : counts_(std::max<std::size_t>(most, 1)) {}

  std::uint32_t size() const { return size_; }
  // Makes room for id size(), all counts 0.
  void add() { ++size_; }
  // Sets every count back to 0, keeping the ids.
  void clear() {
    for (std::uint32_t id = 0; id < size_; ++id) counts_[id] = {};
  }
  void prefetch(std::uint32_t id) const { __builtin_prefetch(&counts_[id]); }
  // Counts an occurrence of n-gram id at position, in text number text (counted from 1).
  void count(std::uint32_t id, std::uint32_t position, std::uint32_t text) {
    Count& c = counts_[id];
    if (c.frequency++ == 0) c.position = position;
    if (c.lastText != text) {
      ++c.range;
      c.lastText = text;
    }
  }
  bool reaches(std::uint32_t id, const NgramOptions& options) const {
    const Count& c = counts_[id];
    return c.frequency > 0 && c.frequency >= options.minFrequency && c.range >= options.minRange;
  }
  void keep(std::uint32_t size, const NgramOptions& options, KeptList& kept) const {
    std::size_t reaching = 0;
    for (std::uint32_t id = 0; id < size_; ++id) reaching += reaches(id, options);
    kept.reserve(kept.size() + reaching);
    for (std::uint32_t id = 0; id < size_; ++id) {
      if (!reaches(id, options)) continue;
      const Count& c = counts_[id];
      kept.push_back({c.position, size, c.frequency, c.range});
    }
  }

 private:
  struct Count {
    std::uint32_t frequency = 0;
    std::uint32_t range = 0;
    std::uint32_t lastText = 0;  // counted from 1; 0 before any
    std::uint32_t position = 0;
  };
  ZeroedArray<Count> counts_;
  std::uint32_t size_ = 0;
};

// Whether the n-gram of `size` tokens at position has its anchor token where asked.
bool anchored(const std::vector<bool>& isAnchor, const std::vector<std::uint32_t>& tokens,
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

// Counts the n-grams of `size` whose ids the positions hold (kDead: none) where their anchor
// token stands as asked.
void countAnchored(const ZeroedArray<std::uint32_t>& ids, int size,
                   const std::vector<bool>& isAnchor, const std::vector<std::uint32_t>& tokens,
                   const TokenIndex& index, const NgramOptions& options, Counts& counts) {
  const std::vector<std::size_t>& starts = index.textStarts();
  for (std::size_t text = 0; text < index.textCount(); ++text) {
    for (std::size_t p = starts[text]; p < starts[text + 1]; ++p) {
      if (ids[p] != kDead && anchored(isAnchor, tokens, p, size, options))
        counts.count(ids[p], static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(text + 1));
    }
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
  CountOrder(const std::uint32_t* sequence, const CodePointRanks& ranks, NgramOrder order)
      : sequence_(sequence),
        ranks_(ranks),
        byRange_(order == NgramOrder::kRange),
        packed_(ranks.size() < (std::size_t{1} << 21) ? 3 : 2),
        bits_(packed_ == 3 ? 21 : 32) {}

  // The counts as one number, greater for an n-gram that comes first.
  std::uint64_t counts(const Kept& k) const {
    return byRange_ ? (std::uint64_t{k.range} << 32) | k.frequency
                    : (std::uint64_t{k.frequency} << 32) | k.range;
  }

  // The packed places of the first tokens of the n-gram of size tokens at tokens.
  std::uint64_t firstRanks(const std::uint32_t* tokens, std::uint32_t size) const {
    std::uint64_t key = 0;
    for (std::uint32_t i = 0; i < packed_; ++i)
      key = (key << bits_) | (i < size ? ranks_[tokens[i]] : 0);
    return key;
  }

  // For two n-grams of equal counts and first ranks: whether a comes before b.
  bool restBefore(const Kept& a, const Kept& b) const {
    const std::uint32_t common = std::min(a.size, b.size);
    for (std::uint32_t i = packed_; i < common; ++i) {
      const std::uint32_t x = ranks_[sequence_[a.position + i]];
      const std::uint32_t y = ranks_[sequence_[b.position + i]];
      if (x != y) return x < y;
    }
    return a.size < b.size;
  }

 private:
  const std::uint32_t* sequence_;
  const CodePointRanks& ranks_;
  bool byRange_;
  std::uint32_t packed_;
  std::uint32_t bits_;
};

}  // namespace

// Writes the forms of kept n-grams into an NgramList.
class NgramListBuilder {
 public:
  NgramListBuilder(const std::uint32_t* sequence, const FormClasses& classes)
      : sequence_(sequence), classes_(classes) {}

  // The n-grams in the order of kept, which is the order they were found in (near the order of
  // the token sequence, which is read ahead).
  NgramList build(const KeptList& kept) const {
    NgramList list;
    list.entries_.reserve(kept.size());
    adviseLargePages(list.entries_.data(), kept.size() * sizeof(NgramList::Entry));
    const std::size_t bytes = formBytes(kept);
    list.forms_.reserve(bytes);
    adviseLargePages(list.forms_.data(), bytes);
    for (const Kept& k : kept) {
      const std::size_t start = list.forms_.size();
      for (std::uint32_t i = 0; i < k.size; ++i) {
        if (i > 0) list.forms_ += ' ';
        list.forms_ += classes_.forms[sequence_[k.position + i]];
      }
      list.entries_.push_back(
          {start, static_cast<std::uint32_t>(list.forms_.size() - start), k.frequency, k.range});
    }
    return list;
  }

  // The places in kept in the order of order: a bucket for each value of the counts, in order,
  // then each bucket sorted by the first ranks and the rest; the buckets are sorted on two
  // threads.
  std::vector<std::uint32_t> orderOf(const KeptList& kept, const CountOrder& order) const {
    std::unordered_map<std::uint64_t, std::size_t> bucketStart;
    for (const Kept& k : kept) ++bucketStart[order.counts(k)];
    std::vector<std::pair<std::uint64_t, std::size_t>> buckets(bucketStart.begin(),
                                                               bucketStart.end());
    std::sort(buckets.begin(), buckets.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::size_t start = 0;
    for (auto& [counts, size] : buckets) {
      bucketStart[counts] = start;
      start += size;
      size = start;  // from here on: where the bucket ends
    }
    struct Item {
      std::uint64_t firstRanks;
      std::uint32_t kept;
    };
    std::vector<Item> items(kept.size());
    for (std::uint32_t n = 0; n < kept.size(); ++n) {
      const Kept& k = kept[n];
      items[bucketStart[order.counts(k)]++] = {order.firstRanks(sequence_ + k.position, k.size), n};
    }
    const auto sortBuckets = [&](std::size_t first, std::size_t end) {
      for (std::size_t b = first; b < end; ++b) {
        const auto begin =
            items.begin() + static_cast<std::ptrdiff_t>(b == 0 ? 0 : buckets[b - 1].second);
        const auto finish = items.begin() + static_cast<std::ptrdiff_t>(buckets[b].second);
        std::sort(begin, finish, [&](const Item& x, const Item& y) {
          if (x.firstRanks != y.firstRanks) return x.firstRanks < y.firstRanks;
          return order.restBefore(kept[x.kept], kept[y.kept]);
        });
      }
    };
    // The first buckets up to about half the n-grams on one thread, the rest on the other.
    std::size_t middle = 0;
    while (middle < buckets.size() && buckets[middle].second <= kept.size() / 2) ++middle;
    std::thread firstBuckets(sortBuckets, std::size_t{0}, middle);
    sortBuckets(middle, buckets.size());
    firstBuckets.join();
    std::vector<std::uint32_t> places;
    places.reserve(items.size());
    for (const Item& item : items) places.push_back(item.kept);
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
    offsets.reserve(list.size() + 1);
    for (const Ngram ngram : list) {
      offsets.push_back(keys.size());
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
  // The bytes of the forms of kept, joined by spaces.
  std::size_t formBytes(const KeptList& kept) const {
    std::vector<std::uint32_t> lengths(classes_.forms.size());
    for (std::size_t c = 0; c < lengths.size(); ++c)
      lengths[c] = static_cast<std::uint32_t>(classes_.forms[c].size());
    std::size_t bytes = 0;
    for (const Kept& k : kept) {
      bytes += k.size - 1;
      for (std::uint32_t i = 0; i < k.size; ++i) bytes += lengths[sequence_[k.position + i]];
    }
    return bytes;
  }

  const std::uint32_t* sequence_;
  const FormClasses& classes_;
};

NgramList countNgrams(const TokenIndex& index, const NgramOptions& options,
                      const std::string& collationLocale, Progress* progress) {
  checkOptions(options);
  const bool hasAnchor = !options.anchor.empty();
  const std::vector<bool> isAnchor =
      hasAnchor ? index.formsMatching(options.anchor, options.fold) : std::vector<bool>();
  const FormClasses& classes = index.classes(options.fold);
  const std::vector<std::uint32_t>& tokens = index.tokens();
  // The n-grams compare the forms as grouped: the tokens' classes when folded.
  std::vector<std::uint32_t> foldedTokens;
  if (options.fold) {
    foldedTokens.reserve(tokens.size());
    adviseLargePages(foldedTokens.data(), tokens.size() * sizeof(std::uint32_t));
    foldedTokens.resize(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) foldedTokens[i] = classes.classOf[tokens[i]];
  }
  const std::uint32_t* sequence = options.fold ? foldedTokens.data() : tokens.data();
  const std::vector<std::size_t>& starts = index.textStarts();

  // An n-gram occurs no more often, and in no more texts, than the shorter one it starts with or
  // any of its tokens. The sizes are counted one after the other from 2, each n-gram named by the
  // id of its first n-1 tokens and its last token: ids[p] is the id of the n-gram of the size
  // last counted at p, or kDead once it, and every longer one at p, cannot reach the minimums.
  std::vector<std::uint8_t> tokenSurvives(classes.counts.size());
  for (std::size_t c = 0; c < tokenSurvives.size(); ++c)
    tokenSurvives[c] = classes.counts[c] >= options.minFrequency;
  std::vector<std::uint8_t> survives = tokenSurvives;  // by id of the size last counted
  ZeroedArray<std::uint32_t> ids(tokens.size());
  std::copy(sequence, sequence + tokens.size(), &ids[0]);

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

  KeptList kept;
  std::size_t candidates = tokens.size();  // at most as many distinct n-grams of the next size
  for (int size = firstSize; size <= options.maxSize; ++size) {
    const bool threeTokens = tripleKeys && size == firstSize;
    // Half the candidates: prose repeats most of its short n-grams and few of its long ones, and
    // the longer ones are counted only where the shorter ones reached the minimums. Trigrams
    // counted first are mostly distinct.
    KeyIds keyIds(threeTokens ? candidates / 4 * 3 : candidates / 2);
    Counts counts(candidates);
    candidates = 0;
    std::size_t nextStep = kTokensPerStep;
    constexpr std::size_t kAhead = 16;
    std::uint64_t keys[kAhead];
    std::uint64_t hashes[kAhead];
    std::uint32_t positions[kAhead];
    for (std::size_t text = 0; text < index.textCount(); ++text) {
      const std::size_t first = starts[text], end = starts[text + 1];
      const auto textNumber = static_cast<std::uint32_t>(text + 1);
      // Hashes a few n-grams ahead and fetches their slots before looking them up.
      std::size_t pending = 0;
      const auto flush = [&] {
        std::uint32_t found[kAhead];
        for (std::size_t k = 0; k < pending; ++k) {
          bool added = false;
          found[k] = keyIds.idOf(keys[k], hashes[k], added);
          if (added) counts.add();
          counts.prefetch(found[k]);
        }
        for (std::size_t k = 0; k < pending; ++k) {
          counts.count(found[k], positions[k], textNumber);
          ids[positions[k]] = found[k];
        }
        pending = 0;
      };
      for (std::size_t p = first; p < end; ++p) {
        const std::uint32_t prefix = ids[p];
        if (prefix == kDead) continue;
        const std::size_t lastToken = p + static_cast<std::size_t>(size) - 1;
        if (lastToken >= end) {
          ids[p] = kDead;
          continue;
        }
        if (threeTokens) {
          const std::uint32_t a = sequence[p], b = sequence[p + 1], c = sequence[p + 2];
          if (!tokenSurvives[a] || !tokenSurvives[b] || !tokenSurvives[c]) {
            ids[p] = kDead;
            continue;
          }
          keys[pending] = (std::uint64_t{a} << (2 * kBitsPerTripleToken)) |
                          (std::uint64_t{b} << kBitsPerTripleToken) | c;
        } else {
          if (!survives[prefix] || !tokenSurvives[sequence[lastToken]]) {
            ids[p] = kDead;
            continue;
          }
          keys[pending] = (std::uint64_t{prefix} << 32) | sequence[lastToken];
        }
        hashes[pending] = KeyIds::hashOf(keys[pending]);
        keyIds.prefetch(hashes[pending]);
        positions[pending] = static_cast<std::uint32_t>(p);
        ++candidates;
        if (++pending == kAhead) flush();
      }
      flush();
      if (progress) {
        if (progress->stopRequested()) throw Error(ErrorKind::Stopped, "The analysis was stopped.");
        for (; end >= nextStep; nextStep += kTokensPerStep) progress->step();
      }
    }
    survives.assign(counts.size(), 0);
    for (std::uint32_t id = 0; id < survives.size(); ++id)
      survives[id] = counts.reaches(id, options);
    if (size < options.minSize) continue;
    if (hasAnchor) {
      counts.clear();
      countAnchored(ids, size, isAnchor, tokens, index, options, counts);
    }
    counts.keep(static_cast<std::uint32_t>(size), options, kept);
  }

  NgramListBuilder builder(sequence, classes);
  if (options.order == NgramOrder::kAlphabetical) {
    NgramList ngrams = builder.build(kept);
    NgramListBuilder::sortAlphabetically(ngrams, collationLocale);
    return ngrams;
  }
  const CodePointRanks ranks(classes.forms);
  const CountOrder order(sequence, ranks, options.order);
  // The forms are written on a thread of their own while the order is found.
  std::future<NgramList> building =
      std::async(std::launch::async, [&builder, &kept] { return builder.build(kept); });
  std::vector<std::uint32_t> places = builder.orderOf(kept, order);
  NgramList ngrams = building.get();
  NgramListBuilder::reorder(ngrams, std::move(places));
  return ngrams;
}

}  // namespace quillory
