#include "corpus/analysis/NgramTally.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <future>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/analysis/SpillFile.h"
#include "corpus/analysis/TokenIndex.h"

namespace quillory {
namespace {

// No key: chained keys stay below it, because their prefix id is below kDeadNgram, and
// three-token keys take 63 bits.
constexpr std::uint64_t kNoKey = UINT64_MAX;

std::uint64_t hashOf(std::uint64_t key) {
  const std::uint64_t hash = key * 0x9E3779B97F4A7C15ULL;
  return hash ^ (hash >> 29);
}

// The key of the n-gram at position p of the text that ends at end, or kNoKey.
std::uint64_t keyAt(const NgramKeys& keys, const std::uint32_t* ids, std::size_t p,
                    std::size_t end) {
  const std::size_t last = p + static_cast<std::size_t>(keys.size) - 1;
  if (last >= end) return kNoKey;
  if (keys.threeTokens) {
    const std::uint32_t a = keys.tokenAt(p), b = keys.tokenAt(p + 1), c = keys.tokenAt(p + 2);
    if (!keys.tokenSurvives[a] || !keys.tokenSurvives[b] || !keys.tokenSurvives[c]) return kNoKey;
    return (std::uint64_t{a} << (2 * kBitsPerTripleToken)) |
           (std::uint64_t{b} << kBitsPerTripleToken) | c;
  }
  std::uint32_t prefix = kDeadNgram;
  if (keys.size > 2) {
    prefix = ids[p];
  } else if (const std::uint32_t first = keys.tokenAt(p); keys.tokenSurvives[first]) {
    prefix = first;
  }
  const std::uint32_t lastToken = keys.tokenAt(last);
  if (prefix == kDeadNgram || !keys.tokenSurvives[lastToken]) return kNoKey;
  return (std::uint64_t{prefix} << 32) | lastToken;
}

// A position with an n-gram: its key and, once its partition is counted, its id.
struct Occurrence {
  std::uint32_t keyLow;  // after counting: the id, counted from the first id of its thread
  std::uint32_t keyHigh;
  std::uint32_t position;
  std::uint64_t key() const { return (std::uint64_t{keyHigh} << 32) | keyLow; }
};

// The slot of one key in the table of a partition.
struct Slot {
  std::uint32_t keyLow;
  std::uint32_t keyHigh;
  std::uint32_t idPlusOne;  // 0 for an empty slot
  std::uint64_t key() const { return (std::uint64_t{keyHigh} << 32) | keyLow; }
};

// What the two threads of a tally share: whether to stop, and progress, whose stop request
// either may ask for and to which only the calling thread reports steps.
class TwoThreads {
 public:
  explicit TwoThreads(Progress* progress) : progress_(progress) {}

  // Runs first on this thread and second on another, and returns when both have ended. When
  // one throws, the other stops at its next stopPoint(); the exception is passed on.
  template <typename First, typename Second>
  void run(First first, Second second) {
    std::future<void> other =
        std::async(std::launch::async, [&second, account = MemoryAccount::current()] {
          const MemoryAccount::Scope scope(account);
          second();
        });
    try {
      first();
    } catch (...) {
      stop_ = true;
      other.wait();
      throw;
    }
    other.get();
  }

  // Throws Error with ErrorKind::Stopped when progress asks to stop or the other thread has
  // failed or stopped.
  void stopPoint() {
    if (stop_.load(std::memory_order_relaxed) || (progress_ && progress_->stopRequested())) {
      stop_ = true;
      throw stopped("The analysis");
    }
  }

  // Steps progress every stepTokens positions up to end (calling thread only).
  void passed(std::size_t end, std::size_t stepTokens) {
    if (!progress_) return;
    for (; end >= nextStep_ + stepTokens; nextStep_ += stepTokens) progress_->step();
  }

 private:
  Progress* progress_;
  std::atomic<bool> stop_ = false;
  std::size_t nextStep_ = 0;
};

class Partitions {
 public:
  Partitions(const NgramKeys& keys, const std::vector<std::size_t>& textStarts, std::uint32_t* ids,
             int bits)
      : keys_(keys), starts_(textStarts), ids_(ids), bits_(bits), begins_((1u << bits) + 1) {}

  std::size_t count() const { return begins_.size() - 1; }
  std::size_t begin(std::size_t partition) const { return begins_[partition]; }
  std::size_t end(std::size_t partition) const { return begins_[partition + 1]; }
  std::size_t occurrences() const { return begins_.back(); }

  // Counts the positions with an n-gram of each partition, the texts of the second half of the
  // positions on the second thread.
  void countKeys(TwoThreads& threads) {
    const std::size_t texts = starts_.size() - 1;
    half_ = 0;  // the first text of the second half
    while (half_ < texts && starts_[half_] < starts_.back() / 2) ++half_;
    firstCounts_.assign(count(), 0);
    secondCounts_.assign(count(), 0);
    const auto countIn = [&](std::size_t firstText, std::size_t endText,
                             std::vector<std::size_t>& counts) {
      forEachKey(firstText, endText, threads, nullptr,
                 [&](std::uint64_t key, std::size_t) { ++counts[partitionOf(key)]; });
    };
    threads.run([&] { countIn(0, half_, firstCounts_); },
                [&] { countIn(half_, texts, secondCounts_); });
    for (std::size_t p = 0; p < count(); ++p)
      begins_[p + 1] = begins_[p] + firstCounts_[p] + secondCounts_[p];
  }

  // After countKeys: puts the positions with an n-gram into the partitions of their keys'
  // hashes in memory, in position order, the second half on the second thread; with markDead,
  // ids[p] = kDeadNgram where there is none.
  void place(bool markDead, TwoThreads& threads, std::size_t stepTokens) {
    const std::size_t texts = starts_.size() - 1;
    std::vector<std::size_t> firstNext(count()), secondNext(count());
    for (std::size_t p = 0; p < count(); ++p) {
      firstNext[p] = begins_[p];
      secondNext[p] = begins_[p] + firstCounts_[p];
    }
    occurrences_ = ZeroedArray<Occurrence>(occurrences());
    window_ = occurrences() > 0 ? &occurrences_[0] : nullptr;
    windowBegin_ = 0;
    const auto placeIn = [&](std::size_t firstText, std::size_t endText,
                             std::vector<std::size_t>& next, std::size_t steps) {
      forEachKey(
          firstText, endText, threads, markDead ? ids_ : nullptr,
          [&](std::uint64_t key, std::size_t p) {
            occurrences_[next[partitionOf(key)]++] = {static_cast<std::uint32_t>(key),
                                                      static_cast<std::uint32_t>(key >> 32),
                                                      static_cast<std::uint32_t>(p)};
          },
          steps);
    };
    threads.run([&] { placeIn(0, half_, firstNext, stepTokens); },
                [&] { placeIn(half_, texts, secondNext, 0); });
    threads.passed(starts_.back(), stepTokens);
  }

  // After countKeys: visit(half, partition, occurrence) for every position with an n-gram, in
  // position order within each half of the texts as countKeys split them, half 0 on this thread
  // and half 1 on the second; with markDead, ids[p] = kDeadNgram where there is none.
  template <typename Visit>
  void visitHalves(bool markDead, TwoThreads& threads, std::size_t stepTokens, Visit visit) {
    const auto visitIn = [&](std::size_t firstText, std::size_t endText, int half,
                             std::size_t steps) {
      forEachKey(
          firstText, endText, threads, markDead ? ids_ : nullptr,
          [&](std::uint64_t key, std::size_t p) {
            visit(half, partitionOf(key),
                  Occurrence{static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32),
                             static_cast<std::uint32_t>(p)});
          },
          steps);
    };
    threads.run([&] { visitIn(0, half_, 0, stepTokens); },
                [&] { visitIn(half_, starts_.size() - 1, 1, 0); });
    threads.passed(starts_.back(), stepTokens);
  }

  // After countKeys: the occurrences of partition in the first half of the texts.
  std::size_t inFirstHalf(std::size_t partition) const { return firstCounts_[partition]; }

  // The occurrences [begin, begin + n) of the partitions are those at `window` from now on.
  void showWindow(Occurrence* window, std::size_t begin) {
    window_ = window;
    windowBegin_ = begin;
  }
  // Occurrence i (counted over all partitions), which the window holds.
  Occurrence& at(std::size_t i) { return window_[i - windowBegin_]; }

  std::size_t partitionOf(std::uint64_t key) const {
    return (hashOf(key) >> 1) >> (63 - bits_);  // the upper bits; the tables use the lower ones
  }

 private:
  // visit(key, p) for every position p with an n-gram in the texts [firstText, endText), in
  // order; dead[p] = kDeadNgram for the others when dead is not null. With stepTokens, steps
  // progress every stepTokens positions.
  template <typename Visit>
  void forEachKey(std::size_t firstText, std::size_t endText, TwoThreads& threads,
                  std::uint32_t* dead, Visit visit, std::size_t stepTokens = 0) {
    TokenIndex::ReleaseBehind release(keys_.source, starts_[firstText]);
    for (std::size_t text = firstText; text < endText; ++text) {
      const std::size_t end = starts_[text + 1];
      for (std::size_t p = starts_[text]; p < end; ++p) {
        const std::uint64_t key = keyAt(keys_, ids_, p, end);
        if (key != kNoKey) {
          visit(key, p);
        } else if (dead) {
          dead[p] = kDeadNgram;
        }
      }
      release.passed(end);
      threads.stopPoint();
      if (stepTokens > 0) threads.passed(end, stepTokens);
    }
  }

  const NgramKeys& keys_;
  const std::vector<std::size_t>& starts_;
  std::uint32_t* ids_;
  int bits_;
  std::vector<std::size_t> begins_;  // partition -> its first occurrence; the total last
  std::size_t half_ = 0;             // the first text of the second thread
  std::vector<std::size_t> firstCounts_, secondCounts_;  // by partition, of each thread's texts
  ZeroedArray<Occurrence> occurrences_{0};
  Occurrence* window_ = nullptr;
  std::size_t windowBegin_ = 0;
};

// Makes room for `more` counts: a list on large pages takes whole ones, at least twice what it
// had, charged as it takes them; another list grows as reserveCharged makes it.
void roomFor(LargePageVector<NgramCount>& counts, std::size_t more) {
  if (counts.capacity() - counts.size() >= more) return;
  const std::size_t wanted = std::max(counts.size() + more, 2 * counts.capacity());
  counts.reserve(inLargePages(wanted * sizeof(NgramCount)) / sizeof(NgramCount));
}
void roomFor(std::vector<NgramCount>& counts, std::size_t more) { reserveCharged(counts, more); }

// Counts the partitions [first, end) and adds the n-grams that reach the minimums to kept, with
// ids from 0 in partition order; each occurrence's keyLow becomes the id of its n-gram, or
// kDeadNgram.
template <typename CountList>
void countPartitions(Partitions& partitions, std::size_t first, std::size_t end,
                     const std::vector<std::size_t>& starts, NgramMinimums minimums,
                     TwoThreads& threads, CountList& kept) {
  std::size_t largest = 0;
  for (std::size_t p = first; p < end; ++p)
    largest = std::max(largest, partitions.end(p) - partitions.begin(p));
  // Never more than three quarters full: a partition has no more keys than occurrences. A corpus
  // of one n-gram over and over has all its occurrences in one partition.
  const std::size_t slots = std::bit_ceil(largest + largest / 3 + 1);
  const ChargedMemory tables(slots * sizeof(Slot) +
                             largest * (sizeof(NgramCount) + sizeof(std::uint32_t)));
  std::vector<Slot> table(slots);
  std::vector<NgramCount> counts(largest);   // by number within the partition
  std::vector<std::uint32_t> idOf(largest);  // by number within the partition
  for (std::size_t p = first; p < end; ++p) {
    threads.stopPoint();
    const std::size_t n = partitions.end(p) - partitions.begin(p);
    if (n == 0) continue;
    const std::size_t mask = std::bit_ceil(n + n / 3 + 1) - 1;
    std::fill_n(table.begin(), mask + 1, Slot{});
    std::uint32_t keys = 0;
    std::size_t text = 0;  // occurrences come in position order
    for (std::size_t i = partitions.begin(p); i < partitions.end(p); ++i) {
      Occurrence& o = partitions.at(i);
      while (starts[text + 1] <= o.position) ++text;
      const std::uint64_t key = o.key();
      std::size_t s = hashOf(key) & mask;
      while (table[s].idPlusOne != 0 && table[s].key() != key) s = (s + 1) & mask;
      if (table[s].idPlusOne == 0) {
        table[s] = {o.keyLow, o.keyHigh, ++keys};
        counts[keys - 1] = {};
      }
      const std::uint32_t number = table[s].idPlusOne - 1;
      counts[number].add(o.position, static_cast<std::uint32_t>(text + 1));
      o.keyLow = number;
    }
    for (std::uint32_t number = 0; number < keys; ++number) {
      const NgramCount& c = counts[number];
      if (c.frequency >= minimums.frequency && c.range >= minimums.range) {
        idOf[number] = static_cast<std::uint32_t>(kept.size());
        roomFor(kept, 1);
        kept.push_back(c);
      } else {
        idOf[number] = kDeadNgram;
      }
    }
    for (std::size_t i = partitions.begin(p); i < partitions.end(p); ++i)
      partitions.at(i).keyLow = idOf[partitions.at(i).keyLow];
  }
}

// Where the first thread's partitions of [first, end) end: at about half their occurrences.
std::size_t middleOf(const Partitions& partitions, std::size_t first, std::size_t end) {
  const std::size_t begin = partitions.begin(first);
  const std::size_t half = (partitions.begin(end) - begin) / 2;
  std::size_t middle = first;
  while (middle < end && partitions.end(middle) - begin <= half) ++middle;
  return middle;
}

void writeIds(Partitions& partitions, std::size_t first, std::size_t end, std::uint32_t firstId,
              std::uint32_t* ids) {
  for (std::size_t i = partitions.begin(first); i < partitions.begin(end); ++i) {
    const Occurrence& o = partitions.at(i);
    ids[o.position] = o.keyLow == kDeadNgram ? kDeadNgram : firstId + o.keyLow;
  }
}

// The occurrences of a tally written to a temporary file and counted from there, when they would
// not fit in memory: the partitions in groups of consecutive ones, each group no larger than
// `most` occurrences (unless one partition alone is larger). The positions are passed in two
// halves of the texts on two threads, each with a file of its own (two writers of one file would
// wait for each other), which holds the groups one after the other in partition order: each
// occurrence goes to a buffer of its half and group, which is written out when full. Then the
// groups are read back one by one, each into memory of the size of the largest, the two halves at
// once, in partitions as in memory (in position order: the first half's before the second's), and
// counted, half of the group's partitions on each thread, and their ids written. The ids are those
// of a count in memory: partition after partition, and in a partition in the order of first
// occurrence.
template <typename CountList>
void countSpilled(Partitions& partitions, std::size_t most, bool keepIds,
                  const std::vector<std::size_t>& starts, NgramMinimums minimums,
                  TwoThreads& threads, std::size_t stepTokens, std::uint32_t* ids,
                  CountList& kept) {
  std::vector<std::size_t> groupStarts{0};  // by group, its first partition; the count last
  std::vector<std::uint32_t> groupOf(partitions.count());
  std::size_t largest = 0;
  for (std::size_t p = 0; p < partitions.count(); ++p) {
    const std::size_t first = groupStarts.back();
    if (p > first && partitions.end(p) - partitions.begin(first) > most) {
      largest = std::max(largest, partitions.begin(p) - partitions.begin(first));
      groupStarts.push_back(p);
    }
    groupOf[p] = static_cast<std::uint32_t>(groupStarts.size() - 1);
  }
  largest = std::max(largest, partitions.occurrences() - partitions.begin(groupStarts.back()));
  groupStarts.push_back(partitions.count());
  const std::size_t groups = groupStarts.size() - 1;

  // The buffers of both halves take no more than a group: up to 2048 occurrences each.
  const std::size_t perBuffer = std::clamp<std::size_t>(most / groups / 2, 16, 2048);
  const ChargedMemory buffers(2 * groups * perBuffer * sizeof(Occurrence));
  struct Half {
    SpillFile file{"The n-grams"};
    std::vector<Occurrence> buffered;
    std::vector<std::size_t> fill;
    std::vector<std::uint64_t> starts;   // by group, its first occurrence in the file; the end last
    std::vector<std::uint64_t> written;  // by group, where its next occurrences go in the file
  };
  Half halves[2];
  for (Half& half : halves) {
    half.buffered.resize(groups * perBuffer);
    half.fill.assign(groups, 0);
    half.starts.assign(groups + 1, 0);
  }
  for (std::size_t g = 0; g < groups; ++g) {
    std::size_t firstHalf = 0;
    for (std::size_t p = groupStarts[g]; p < groupStarts[g + 1]; ++p)
      firstHalf += partitions.inFirstHalf(p);
    const std::size_t all = partitions.begin(groupStarts[g + 1]) - partitions.begin(groupStarts[g]);
    halves[0].starts[g + 1] = halves[0].starts[g] + firstHalf;
    halves[1].starts[g + 1] = halves[1].starts[g] + (all - firstHalf);
  }
  for (Half& half : halves) half.written.assign(half.starts.begin(), half.starts.end() - 1);
  const auto flush = [&](Half& half, std::size_t g) {
    half.file.write(half.written[g] * sizeof(Occurrence), &half.buffered[g * perBuffer],
                    half.fill[g] * sizeof(Occurrence));
    half.written[g] += half.fill[g];
    half.fill[g] = 0;
  };
  partitions.visitHalves(keepIds, threads, stepTokens,
                         [&](int which, std::size_t partition, const Occurrence& o) {
                           Half& half = halves[which];
                           const std::size_t g = groupOf[partition];
                           half.buffered[g * perBuffer + half.fill[g]++] = o;
                           if (half.fill[g] == perBuffer) flush(half, g);
                         });
  for (Half& half : halves) {
    for (std::size_t g = 0; g < groups; ++g) flush(half, g);
  }

  const ChargedMemory groupMemory(largest * sizeof(Occurrence));
  std::vector<Occurrence> group(std::max<std::size_t>(largest, 1));
  // By partition, where the next occurrence read back of each half goes in the group.
  std::vector<std::size_t> next[2] = {std::vector<std::size_t>(partitions.count()),
                                      std::vector<std::size_t>(partitions.count())};
  // The counts of the second part of a group, with ids from 0, until they follow the first's in
  // kept; small next to a list on large pages of 2 MiB.
  std::vector<NgramCount> secondKept;
  for (std::size_t g = 0; g < groups; ++g) {
    threads.stopPoint();
    const std::size_t firstPartition = groupStarts[g], endPartition = groupStarts[g + 1];
    const std::size_t begin = partitions.begin(firstPartition);
    for (std::size_t p = firstPartition; p < endPartition; ++p) {
      next[0][p] = partitions.begin(p) - begin;
      next[1][p] = next[0][p] + partitions.inFirstHalf(p);
    }
    // Each half read back on a thread of its own, a buffer at a time, each occurrence into its
    // partition after those of the first half: in position order.
    const auto readBack = [&](int which) {
      Half& half = halves[which];
      const std::size_t readAtOnce = half.buffered.size();
      for (std::uint64_t at = half.starts[g]; at < half.starts[g + 1]; at += readAtOnce) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(readAtOnce, half.starts[g + 1] - at));
        half.file.read(at * sizeof(Occurrence), half.buffered.data(), n * sizeof(Occurrence));
        for (std::size_t i = 0; i < n; ++i) {
          const Occurrence& o = half.buffered[i];
          group[next[which][partitions.partitionOf(o.key())]++] = o;
        }
      }
    };
    threads.run([&] { readBack(0); }, [&] { readBack(1); });
    partitions.showWindow(&group[0], begin);
    const std::size_t middle = middleOf(partitions, firstPartition, endPartition);
    secondKept.clear();
    threads.run(
        [&] {
          countPartitions(partitions, firstPartition, middle, starts, minimums, threads, kept);
        },
        [&] {
          countPartitions(partitions, middle, endPartition, starts, minimums, threads, secondKept);
        });
    const auto secondId = static_cast<std::uint32_t>(kept.size());
    roomFor(kept, secondKept.size());
    kept.insert(kept.end(), secondKept.begin(), secondKept.end());
    if (keepIds) {
      threads.run([&] { writeIds(partitions, firstPartition, middle, 0, ids); },
                  [&] { writeIds(partitions, middle, endPartition, secondId, ids); });
    }
  }
}

}  // namespace

NgramTally::NgramTally(const NgramKeys& keys, const std::vector<std::size_t>& textStarts,
                       std::uint32_t* ids, bool keepIds, NgramMinimums minimums, Progress* progress,
                       std::size_t stepTokens, int partitionBits, std::uint64_t workingBytes) {
  TwoThreads threads(progress);
  Partitions partitions(keys, textStarts, ids, partitionBits);
  partitions.countKeys(threads);
  // In memory while the occurrences take at most the working budget, else from a temporary file
  // in groups of at most half of it (the buffers that fill the file take no more than a group).
  const std::uint64_t budget = std::min(workingBytes, availableAnalysisMemory() / 2);
  if (partitions.occurrences() > budget / sizeof(Occurrence)) {
    const std::uint64_t most = std::max<std::uint64_t>(budget / 2 / sizeof(Occurrence), 1);
    countSpilled(partitions, static_cast<std::size_t>(std::min<std::uint64_t>(most, SIZE_MAX)),
                 keepIds, textStarts, minimums, threads, stepTokens, ids, first_);
    return;
  }
  partitions.place(keepIds, threads, stepTokens);
  const std::size_t middle = middleOf(partitions, 0, partitions.count());
  const std::size_t count = partitions.count();
  const auto countPart = [&](std::size_t begin, std::size_t end, CountList& kept) {
    // Each n-gram kept occurs at least minimums.frequency times. (Counted from a file, the lists
    // grow as they need, group by group.)
    kept.reserve((partitions.begin(end) - partitions.begin(begin)) /
                 std::max<std::uint32_t>(minimums.frequency, 1));
    countPartitions(partitions, begin, end, textStarts, minimums, threads, kept);
  };
  threads.run([&] { countPart(0, middle, first_); }, [&] { countPart(middle, count, second_); });
  if (!keepIds) return;
  const auto secondFirstId = static_cast<std::uint32_t>(first_.size());
  threads.run([&] { writeIds(partitions, 0, middle, 0, ids); },
              [&] { writeIds(partitions, middle, count, secondFirstId, ids); });
}

std::uint32_t NgramTally::size() const {
  return static_cast<std::uint32_t>(first_.size() + second_.size());
}

const NgramCount& NgramTally::operator[](std::uint32_t id) const {
  return id < first_.size() ? first_[id] : second_[id - first_.size()];
}

NgramCount& NgramTally::operator[](std::uint32_t id) {
  return id < first_.size() ? first_[id] : second_[id - first_.size()];
}

void NgramTally::clear() {
  std::fill(first_.begin(), first_.end(), NgramCount{});
  std::fill(second_.begin(), second_.end(), NgramCount{});
}

}  // namespace quillory
