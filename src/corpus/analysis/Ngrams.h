// N-grams: the sequences of n consecutive tokens of one text that recur in a corpus.
//
// The form of an n-gram is its tokens joined by one space (lower-cased with folding). Counted are
// its frequency (occurrences, overlapping ones included) and its range (the number of texts in
// which it occurs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/analysis/TokenIndex.h"
#include "corpus/store/Progress.h"

namespace quillory {

enum class NgramOrder {
  kFrequency,     // frequency descending, then range descending
  kRange,         // range descending, then frequency descending
  kAlphabetical,  // the `lokal` collation of the word list
};                // every remaining tie: the form in code-point order

enum class AnchorPosition { kFirst, kLast, kAny, kNumbered };

struct NgramOptions {
  int minSize = 3;  // 2 to 8, minSize <= maxSize
  int maxSize = 3;
  std::string anchor;  // empty: none; else a token of the n-gram must match it wholly
  AnchorPosition anchorAt = AnchorPosition::kAny;
  int anchorNumber = 1;  // for kNumbered: the position counted from 1; a shorter n-gram is left out
  bool fold = false;     // also makes the anchor ignore case
  std::int64_t minFrequency = 2;
  std::int64_t minRange = 1;
  NgramOrder order = NgramOrder::kFrequency;
};

// One n-gram of an NgramList; form points into the list and is valid as long as the list is.
struct Ngram {
  std::string_view form;
  std::int64_t frequency = 0;
  std::int64_t range = 0;
};

// The n-grams found, in order: their forms back to back in one buffer, which spares a corpus of
// millions of n-grams as many allocations.
class NgramList {
 public:
  class Iterator {
   public:
    Iterator(const NgramList& list, std::size_t at) : list_(&list), at_(at) {}
    Ngram operator*() const { return (*list_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    const NgramList* list_;
    std::size_t at_;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Ngram operator[](std::size_t i) const {
    const Entry& e = entries_[order_.empty() ? i : order_[i]];
    return {std::string_view(forms_).substr(e.start, e.length), e.frequency, e.range};
  }
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size()); }
  void clear() {
    forms_.clear();
    entries_.clear();
    order_.clear();
  }

 private:
  friend class NgramListBuilder;
  struct Entry {
    std::size_t start;
    std::uint32_t length;
    std::uint32_t frequency;
    std::uint32_t range;
  };
  std::string forms_;
  std::vector<Entry> entries_;        // in the order found
  std::vector<std::uint32_t> order_;  // the entries in the list's order; empty: as found
};

// The n-grams of every size from minSize to maxSize with frequency and range at their minimums,
// in options.order; collationLocale as for TextCollator (used for kAlphabetical). Throws
// quillory::Error for sizes or an anchor position out of range and, naming the position, for an
// anchor that does not compile; throws Error with ErrorKind::Stopped when progress (which may be
// null) asks to stop.
NgramList countNgrams(const TokenIndex& index, const NgramOptions& options,
                      const std::string& collationLocale, Progress* progress);

}  // namespace quillory
