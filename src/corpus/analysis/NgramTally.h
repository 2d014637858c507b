// NgramTally: the n-grams of one size in a token sequence, counted (the counting step of
// Ngrams.cpp).
//
// The n-gram at each position is named by a 64-bit key, made from its tokens (NgramKeys). The keys
// are first sorted into partitions by their hash, every partition in position order; then each
// partition is counted with a table small enough for the processor's cache, half of the
// partitions on a second thread. A table of millions of keys, touched at random, would instead
// cost a cache miss for nearly every position. When the partitioned keys would take more than a
// fixed working budget (kNgramWorkingBytes) or half of what the analysis may still take
// (MemoryLimit.h), they go to a temporary file instead (SpillFile.h), in groups of consecutive
// partitions of at most half of that, and are read back and counted one group at a time, on this
// thread; the ids and counts stay the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/LargePages.h"
#include "corpus/store/Progress.h"

namespace quillory {

constexpr std::uint32_t kDeadNgram = UINT32_MAX;  // the id at a position with no n-gram counted
constexpr int kBitsPerTripleToken = 21;           // three of them make the key of a trigram

// How often one n-gram occurs, in how many texts, and where first.
struct NgramCount {
  std::uint32_t frequency = 0;
  std::uint32_t range = 0;
  std::uint32_t lastText = 0;  // counted from 1; 0 before any
  std::uint32_t position = 0;  // of the first occurrence counted
  // Counts an occurrence at position, in text number text (counted from 1); occurrences come in
  // position order.
  void add(std::uint32_t at, std::uint32_t text) {
    if (frequency++ == 0) position = at;
    if (lastText != text) {
      ++range;
      lastText = text;
    }
  }
};

class TokenIndex;

// How the n-gram of `size` tokens at a position is named, and which positions have one to count.
struct NgramKeys {
  const std::uint32_t* sequence;      // the form at each position
  const std::uint8_t* tokenSurvives;  // by token: whether it can be part of a counted n-gram
  int size;
  // Three-token keys: size 3, every token below 2^kBitsPerTripleToken, the key its three tokens.
  // Chained keys: the id of the n-gram of size - 1 at the position (from the ids of the tally of
  // that size; the token itself for size 2) in the upper half, the last token in the lower half.
  bool threeTokens;
  // The token of a form: classOf[form]; null: the form itself.
  const std::uint32_t* classOf = nullptr;
  // The index whose tokens() the sequence is, or null: the tokens a pass has read are released
  // behind it (TokenIndex::releaseTokens).
  const TokenIndex* source = nullptr;

  std::uint32_t tokenAt(std::size_t p) const {
    return classOf ? classOf[sequence[p]] : sequence[p];
  }
};

// The most memory the occurrences of a tally take at once, whatever the limit: past it (or past
// half of what the analysis may still take), they are counted from a temporary file. Reading
// them back costs little, and the memory of the count then does not grow with the corpus.
constexpr std::uint64_t kNgramWorkingBytes = std::uint64_t{256} << 20;

// The least frequency and range of an n-gram that is kept.
struct NgramMinimums {
  std::uint32_t frequency = 1;
  std::uint32_t range = 1;
};

class NgramTally {
 public:
  // Counts the n-gram of keys.size tokens at every position of every text (textStarts as
  // TokenIndex::textStarts) that has one: it ends inside the text, its tokens survive and, with
  // chained keys of size 3 or more, ids[p] is not kDeadNgram. Keeps those that reach the
  // minimums, with ids from 0. With keepIds, ids[p] then holds the id of the n-gram at p, or
  // kDeadNgram where none was kept; without, ids is only read (chained keys of size 3 or more) or
  // not used.
  //
  // The ids and counts depend on the positions and keys only, not on how the work was shared
  // between the threads, nor on whether the keys were counted in memory or from a file. The keys
  // go into 2^partitionBits partitions (tests make them few); the occurrences are counted in
  // memory while they take at most workingBytes and half of what the analysis may still
  // take (MemoryLimit.h), else from a temporary file. Throws quillory::Error when a
  // temporary file cannot be made, written or read, and Error with ErrorKind::MemoryLimit when
  // even the groups of a file would not fit.
  // Reports one step to progress (which may be null) for every stepTokens positions passed, and
  // throws Error with ErrorKind::Stopped when it asks to stop; every thread has ended when this
  // returns or throws.
  NgramTally(const NgramKeys& keys, const std::vector<std::size_t>& textStarts, std::uint32_t* ids,
             bool keepIds, NgramMinimums minimums, Progress* progress, std::size_t stepTokens,
             int partitionBits = 12, std::uint64_t workingBytes = kNgramWorkingBytes);

  std::uint32_t size() const;
  const NgramCount& operator[](std::uint32_t id) const;
  NgramCount& operator[](std::uint32_t id);
  // Sets every count back to 0, keeping the ids.
  void clear();

 private:
  using CountList = std::vector<NgramCount, LargePageAllocator<NgramCount>>;
  // The ids of the first partitions, then those of the rest (counted on the second thread).
  CountList first_;
  CountList second_;
};

}  // namespace quillory
