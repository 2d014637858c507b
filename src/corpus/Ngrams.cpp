#include "corpus/Ngrams.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <thread>
#include <utility>

#include "base/Error.h"
#include "corpus/Collation.h"
#include "corpus/LargePages.h"

namespace quillory {
namespace {

constexpr int kSmallestSize = 2;
constexpr int kLargestSize = 8;
constexpr std::size_t kTokensPerStep = 1 << 20;

// Tokens whose places in code-point order (CodePointRanks) are kept beside an n-gram's counts.
constexpr std::uint32_t kRanksKept = 3;

// One n-gram that passed the minimums: where it first occurs and its counts.
struct Kept {
  std::uint32_t position;
  std::uint32_t size;
  std::uint32_t frequency;
  std::uint32_t range;
  // Of its first tokens (CodePointRanks), set before sorting; 0 past the end of a shorter one.
  std::uint32_t ranks[kRanksKept] = {};
  std::uint32_t entry = 0;  // its place in the NgramList, which is written in the order found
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
        slot = {key, ++size_};
        added = true;
        return slot.idPlusOne - 1;
      }
      if (slot.key == key) {
        added = false;
        return slot.idPlusOne - 1;
      }
    }
  }

 private:
  struct Slot {
    std::uint64_t key;
    std::uint32_t idPlusOne;  // 0 for an empty slot
  };

  void grow() {
    ZeroedArray<Slot> old(slots_.size() * 2);
    std::swap(old, slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.idPlusOne == 0) continue;
      std::size_t i = hashOf(slot.key) & mask;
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

// By frequency or range as asked, then by form in code-point order, compared as ranks: first
// those of the first tokens, kept beside the counts, then the rest in the token sequence. A rank
// of 0 past the end of a shorter n-gram sorts it before every longer one it begins.
class CountOrder {
 public:
  CountOrder(const std::uint32_t* sequence, const CodePointRanks& ranks, NgramOrder order)
      : sequence_(sequence), ranks_(ranks), byRange_(order == NgramOrder::kRange) {}

  bool operator()(const Kept& a, const Kept& b) const {
    if (const std::uint64_t x = counts(a), y = counts(b); x != y) return x > y;
    for (std::uint32_t i = 0; i < kRanksKept; ++i) {
      if (a.ranks[i] != b.ranks[i]) return a.ranks[i] < b.ranks[i];
    }
    const std::uint32_t common = std::min(a.size, b.size);
    for (std::uint32_t i = kRanksKept; i < common; ++i) {
      const std::uint32_t x = ranks_[sequence_[a.position + i]];
      const std::uint32_t y = ranks_[sequence_[b.position + i]];
      if (x != y) return x < y;
    }
    return a.size < b.size;
  }

 private:
  std::uint64_t counts(const Kept& k) const {
    return byRange_ ? (std::uint64_t{k.range} << 32) | k.frequency
                    : (std::uint64_t{k.frequency} << 32) | k.range;
  }

  const std::uint32_t* sequence_;
  const CodePointRanks& ranks_;
  bool byRange_;
};

}  // namespace

// Writes the forms of kept n-grams into an NgramList.
class NgramListBuilder {
 public:
  NgramListBuilder(const std::uint32_t* sequence, const FormClasses& classes)
      : sequence_(sequence), classes_(classes) {}

  // The n-grams in the order of kept, which is the order they were found in (near the order of
  // the token sequence, which is read ahead). Notes in each Kept its place in the list and, with
  // ranks, the ranks of its first tokens.
  NgramList build(KeptList& kept, const CodePointRanks* ranks) {
    NgramList list;
    list.entries_.reserve(kept.size());
    adviseLargePages(list.entries_.data(), kept.size() * sizeof(NgramList::Entry));
    const std::size_t bytes = formBytes(kept);
    list.forms_.reserve(bytes);
    adviseLargePages(list.forms_.data(), bytes);
    for (std::size_t n = 0; n < kept.size(); ++n) {
      Kept& k = kept[n];
      const std::size_t start = list.forms_.size();
      for (std::uint32_t i = 0; i < k.size; ++i) {
        const std::uint32_t form = sequence_[k.position + i];
        if (i > 0) list.forms_ += ' ';
        list.forms_ += classes_.forms[form];
        if (ranks && i < kRanksKept) k.ranks[i] = (*ranks)[form];
      }
      k.entry = static_cast<std::uint32_t>(n);
      list.entries_.push_back(
          {start, static_cast<std::uint32_t>(list.forms_.size() - start), k.frequency, k.range});
    }
    return list;
  }

  // Puts list, built from kept, into the order `before`: the halves of kept are sorted on two
  // threads, then merged straight into the list's entries.
  static void sort(NgramList& list, KeptList& kept, const CountOrder& before) {
    const auto middle = kept.begin() + static_cast<std::ptrdiff_t>(kept.size() / 2);
    std::thread firstHalf([&] { std::sort(kept.begin(), middle, before); });
    std::sort(middle, kept.end(), before);
    firstHalf.join();
    std::vector<NgramList::Entry> sorted;
    sorted.reserve(kept.size());
    adviseLargePages(sorted.data(), kept.size() * sizeof(NgramList::Entry));
    for (auto a = kept.begin(), b = middle; a != middle || b != kept.end();) {
      const bool fromSecond = a == middle || (b != kept.end() && before(*b, *a));
      sorted.push_back(list.entries_[(fromSecond ? b++ : a++)->entry]);
    }
    list.entries_ = std::move(sorted);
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
    std::vector<std::size_t> byKey(list.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) {
      if (const int c = key(a).compare(key(b)); c != 0) return c < 0;
      return list[a].form < list[b].form;
    });
    std::vector<NgramList::Entry> sorted;
    sorted.reserve(list.size());
    for (const std::size_t i : byKey) sorted.push_back(list.entries_[i]);
    list.entries_ = std::move(sorted);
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

  if (progress) {
    progress->setMaximum((options.maxSize - 1) *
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
  for (int size = 2; size <= options.maxSize; ++size) {
    // Half the candidates: prose repeats most of its short n-grams and few of its long ones, and
    // the longer ones are counted only where the shorter ones reached the minimums.
    KeyIds keyIds(candidates / 2);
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
        if (lastToken >= end || !survives[prefix] || !tokenSurvives[sequence[lastToken]]) {
          ids[p] = kDead;
          continue;
        }
        keys[pending] = (std::uint64_t{prefix} << 32) | sequence[lastToken];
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
    NgramList ngrams = builder.build(kept, nullptr);
    NgramListBuilder::sortAlphabetically(ngrams, collationLocale);
    return ngrams;
  }
  const CodePointRanks ranks(classes.forms);
  NgramList ngrams = builder.build(kept, &ranks);
  NgramListBuilder::sort(ngrams, kept, CountOrder(sequence, ranks, options.order));
  return ngrams;
}

}  // namespace quillory
