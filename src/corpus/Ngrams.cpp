#include "corpus/Ngrams.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

#include "base/Error.h"
#include "corpus/Collation.h"

namespace quillory {
namespace {

constexpr int kSmallestSize = 2;
constexpr int kLargestSize = 8;
constexpr std::size_t kTokensPerStep = 1 << 20;

// One n-gram that passed the minimums: where it first occurs and its counts.
struct Kept {
  std::uint32_t position;
  std::uint32_t size;
  std::int64_t frequency;
  std::int64_t range;
  std::uint64_t firstRanks = 0;  // of its first two tokens (CodePointRanks), set before sorting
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

// Zeroed memory for `count` trivial objects of T, taken from the system in one piece and
// backed by large pages where the system allows: a table of hundreds of megabytes touched at
// random then costs far fewer page faults.
template <typename T>
class ZeroedArray {
 public:
  explicit ZeroedArray(std::size_t count) : count_(count) {
    constexpr std::size_t kLargePage = 2 << 20;
    bytes_ = (count * sizeof(T) + kLargePage - 1) / kLargePage * kLargePage;
    void* memory =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
      throw Error(ErrorKind::MemoryLimit, "Not enough memory to count the n-grams.");
    madvise(memory, bytes_, MADV_HUGEPAGE);
    data_ = static_cast<T*>(memory);
  }
  ~ZeroedArray() {
    if (data_) munmap(data_, bytes_);
  }
  ZeroedArray(ZeroedArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(other.count_), bytes_(other.bytes_) {}
  ZeroedArray& operator=(ZeroedArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  std::size_t size() const { return count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

 private:
  T* data_ = nullptr;
  std::size_t count_ = 0;
  std::size_t bytes_ = 0;
};

// Counts the n-grams of one size: an open-addressing table whose slots name an n-gram by the
// position of its first occurrence in the token sequence, so that a slot takes 20 bytes whatever
// the size. Sized at once for every position, it is filled to at most 3/4 only on a corpus of
// hardly any repetition, and never has to move its slots on a large one.
class NgramTable {
 public:
  // Room for `positions` n-grams without growing: there are never more distinct ones.
  NgramTable(const std::uint32_t* sequence, std::uint32_t size, std::size_t positions)
      : sequence_(sequence),
        size_(size),
        slots_(std::bit_ceil(std::max<std::size_t>(positions, 1024))) {}

  std::uint64_t hashAt(std::uint32_t position) const {
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL;
    for (std::uint32_t k = 0; k < size_; ++k) {
      hash = (hash ^ sequence_[position + k]) * 0xFF51AFD7ED558CCDULL;
      hash ^= hash >> 32;
    }
    return hash;
  }

  void prefetch(std::uint64_t hash) const {
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // Counts the n-gram at position, which lies in text number text (counted from 1).
  void count(std::uint32_t position, std::uint64_t hash, std::uint32_t text) {
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.frequency == 0) {
        slot = {position, tag, 1, 1, text};
        ++used_;
        return;
      }
      if (slot.tag == tag && same(slot.position, position)) {
        ++slot.frequency;
        if (slot.lastText != text) {
          ++slot.range;
          slot.lastText = text;
        }
        return;
      }
    }
  }

  void keep(const NgramOptions& options, std::vector<Kept>& kept) const {
    for (const Slot& slot : slots_) {
      if (slot.frequency == 0 || slot.frequency < options.minFrequency ||
          slot.range < options.minRange) {
        continue;
      }
      kept.push_back({slot.position, size_, slot.frequency, slot.range});
    }
  }

 private:
  struct Slot {
    std::uint32_t position = 0;
    std::uint32_t tag = 0;
    std::uint32_t frequency = 0;  // 0 for an empty slot
    std::uint32_t range = 0;
    std::uint32_t lastText = 0;
  };

  bool same(std::uint32_t a, std::uint32_t b) const {
    for (std::uint32_t k = 0; k < size_; ++k) {
      if (sequence_[a + k] != sequence_[b + k]) return false;
    }
    return true;
  }

  void grow() {
    ZeroedArray<Slot> old(slots_.size() * 2);
    std::swap(old, slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.frequency == 0) continue;
      std::size_t i = hashAt(slot.position) & mask;
      while (slots_[i].frequency != 0) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  const std::uint32_t* sequence_;
  std::uint32_t size_;
  ZeroedArray<Slot> slots_;
  std::size_t used_ = 0;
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
// those of the first two tokens, kept beside the counts, then the rest in the token sequence.
void sortByCounts(std::vector<Kept>& kept, const std::uint32_t* sequence,
                  const FormClasses& classes, NgramOrder order) {
  const CodePointRanks ranks(classes.forms);
  for (Kept& k : kept) {
    k.firstRanks =
        (std::uint64_t{ranks[sequence[k.position]]} << 32) | ranks[sequence[k.position + 1]];
  }
  const bool byRange = order == NgramOrder::kRange;
  std::sort(kept.begin(), kept.end(), [&](const Kept& a, const Kept& b) {
    const std::int64_t a1 = byRange ? a.range : a.frequency, b1 = byRange ? b.range : b.frequency;
    if (a1 != b1) return a1 > b1;
    const std::int64_t a2 = byRange ? a.frequency : a.range, b2 = byRange ? b.frequency : b.range;
    if (a2 != b2) return a2 > b2;
    if (a.firstRanks != b.firstRanks) return a.firstRanks < b.firstRanks;
    const std::uint32_t common = std::min(a.size, b.size);
    for (std::uint32_t i = 2; i < common; ++i) {
      const std::uint32_t x = ranks[sequence[a.position + i]], y = ranks[sequence[b.position + i]];
      if (x != y) return x < y;
    }
    return a.size < b.size;
  });
}

// In the collation of locale, then in code-point order.
void sortAlphabetically(std::vector<Ngram>& ngrams, const std::string& locale) {
  TextCollator collator(locale);
  std::string keys;
  std::vector<std::size_t> offsets;
  offsets.reserve(ngrams.size() + 1);
  for (const Ngram& ngram : ngrams) {
    offsets.push_back(keys.size());
    collator.appendSortKey(ngram.form, false, keys);
  }
  offsets.push_back(keys.size());
  const auto key = [&](std::size_t i) {
    return std::string_view(keys).substr(offsets[i], offsets[i + 1] - offsets[i]);
  };
  std::vector<std::size_t> byKey(ngrams.size());
  std::iota(byKey.begin(), byKey.end(), 0);
  std::sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) {
    if (const int c = key(a).compare(key(b)); c != 0) return c < 0;
    return ngrams[a].form < ngrams[b].form;
  });
  std::vector<Ngram> sorted;
  sorted.reserve(ngrams.size());
  for (const std::size_t i : byKey) sorted.push_back(std::move(ngrams[i]));
  ngrams = std::move(sorted);
}

}  // namespace

std::vector<Ngram> countNgrams(const TokenIndex& index, const NgramOptions& options,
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
    foldedTokens.resize(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) foldedTokens[i] = classes.classOf[tokens[i]];
  }
  const std::uint32_t* sequence = options.fold ? foldedTokens.data() : tokens.data();
  const std::vector<std::size_t>& starts = index.textStarts();

  const int sizes = options.maxSize - options.minSize + 1;
  if (progress)
    progress->setMaximum(sizes * static_cast<std::int64_t>(tokens.size() / kTokensPerStep + 1));
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};

  std::vector<Kept> kept;
  for (int size = options.minSize; size <= options.maxSize; ++size) {
    NgramTable table(sequence, static_cast<std::uint32_t>(size), tokens.size());
    std::size_t nextStep = kTokensPerStep;
    constexpr std::size_t kAhead = 16;
    std::uint64_t hashes[kAhead];
    std::uint32_t positions[kAhead];
    for (std::size_t text = 0; text < index.textCount(); ++text) {
      const std::size_t first = starts[text], end = starts[text + 1];
      if (end - first < static_cast<std::size_t>(size)) continue;
      const std::size_t last = end - static_cast<std::size_t>(size);  // the last start
      // Hashes a few n-grams ahead and fetches their slots before counting them.
      std::size_t pending = 0;
      const auto flush = [&] {
        for (std::size_t k = 0; k < pending; ++k)
          table.count(positions[k], hashes[k], static_cast<std::uint32_t>(text + 1));
        pending = 0;
      };
      for (std::size_t p = first; p <= last; ++p) {
        if (hasAnchor && !anchored(isAnchor, tokens, p, size, options)) continue;
        positions[pending] = static_cast<std::uint32_t>(p);
        hashes[pending] = table.hashAt(static_cast<std::uint32_t>(p));
        table.prefetch(hashes[pending]);
        if (++pending == kAhead) flush();
      }
      flush();
      if (progress) {
        if (progress->stopRequested()) throw Error(ErrorKind::Stopped, "The analysis was stopped.");
        for (; end >= nextStep; nextStep += kTokensPerStep) progress->step();
      }
    }
    table.keep(options, kept);
  }

  if (options.order != NgramOrder::kAlphabetical)
    sortByCounts(kept, sequence, classes, options.order);
  std::vector<Ngram> ngrams;
  ngrams.reserve(kept.size());
  for (const Kept& k : kept) {
    std::string form;
    for (std::uint32_t i = 0; i < k.size; ++i) {
      if (i > 0) form += ' ';
      form += classes.forms[sequence[k.position + i]];
    }
    ngrams.push_back({std::move(form), k.frequency, k.range});
  }
  if (options.order == NgramOrder::kAlphabetical) sortAlphabetically(ngrams, collationLocale);
  return ngrams;
}

}  // namespace quillory
