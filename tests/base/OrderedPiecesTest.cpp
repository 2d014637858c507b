// forEachPieceInOrder: every piece used once, in order, for any number of threads; the pieces
// made on several threads at once; the first failure in order rethrown after the pieces before
// it. usableProcessors follows the affinity mask.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/OrderedPieces.h"

namespace quillory {
namespace {

// Piece i is "<i>," made slower for the early pieces of each round, so that they end last.
void makeSlowFirst(std::size_t i, std::string& piece) {
  std::this_thread::sleep_for(std::chrono::microseconds(i % 3 == 0 ? 2000 : 0));
  piece = std::to_string(i) + ",";
}

std::string numbersUpTo(std::size_t count) {
  std::string all;
  for (std::size_t i = 0; i < count; ++i) all += std::to_string(i) + ",";
  return all;
}

TEST(OrderedPiecesTest, EveryPieceIsUsedOnceInOrderWhateverTheThreads) {
  struct Case {
    std::size_t count;
    unsigned threads;
  };
  for (const Case c : {Case{0, 4}, Case{1, 4}, Case{7, 1}, Case{7, 3}, Case{9, 3}, Case{10, 0},
                       Case{25, 4}, Case{3, 8}}) {
    std::string used;
    std::vector<std::size_t> order;
    forEachPieceInOrder(c.count, c.threads, makeSlowFirst,
                        [&](std::size_t i, const std::string& piece) {
                          order.push_back(i);
                          used += piece;
                        });
    EXPECT_EQ(used, numbersUpTo(c.count)) << c.count << " pieces, " << c.threads << " threads";
    EXPECT_EQ(order.size(), c.count);
  }
}

TEST(OrderedPiecesTest, PiecesAreMadeOnSeveralThreadsAtOnce) {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  forEachPieceInOrder(
      8, 4,
      [&](std::size_t, std::string&) {
        const int now = ++running;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        --running;
      },
      [](std::size_t, const std::string&) {});
  EXPECT_GT(most.load(), 1);
  EXPECT_LE(most.load(), 4);
}

TEST(OrderedPiecesTest, TheFirstFailureInOrderIsRethrownAfterThePiecesBeforeIt) {
  // Pieces 5 and 6 fail in the same round (threads 4: pieces 4-7); 6 fails first in time.
  std::vector<std::size_t> used;
  try {
    forEachPieceInOrder(
        12, 4,
        [](std::size_t i, std::string& piece) {
          if (i == 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            throw std::runtime_error("piece 5");
          }
          if (i == 6) throw std::runtime_error("piece 6");
          piece = std::to_string(i);
        },
        [&used](std::size_t i, const std::string&) { used.push_back(i); });
    FAIL() << "no failure passed on";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "piece 5");
  }
  EXPECT_EQ(used, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(OrderedPiecesTest, UsableProcessorsFollowsTheAffinityMask) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  std::thread([first] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // this thread only
    EXPECT_EQ(usableProcessors(), 1U);
  }).join();
  EXPECT_EQ(usableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
}

}  // namespace
}  // namespace quillory
