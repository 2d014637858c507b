/*
 * Works in rounds of up to `threads` pieces: all pieces of a round are made in parallel, then used
 * in order before the next round starts. With 10 pieces and 4 threads the rounds hold 4, 4 and 2.
 */
#include "base/OrderedPieces.h"

#include <sched.h>

#include <algorithm>

namespace quillory {

unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // hardware_concurrency may return 0 when the number is unknown.
  return std::max(1U, std::thread::hardware_concurrency());
}

void forEachPieceInOrder(std::size_t count, unsigned threads,
                         const std::function<void(std::size_t, std::string&)>& make,
                         const std::function<void(std::size_t, const std::string&)>& use) {
  const std::size_t width = std::max(1U, threads);
  std::vector<std::string> pieces(std::min(width, count));
  std::vector<std::exception_ptr> failures(pieces.size());
  for (std::size_t first = 0; first < count; first += width) {
    const std::size_t round = std::min(width, count - first);
    const auto makeOne = [&](std::size_t k) {
      try {
        pieces[k].clear();
        make(first + k, pieces[k]);
      } catch (...) {
        // An exception leaving a helper thread would end the program, so it is kept for the
        // calling thread.
        failures[k] = std::current_exception();
      }
    };
    {
      // jthread joins when destroyed, so every piece is finished before the loop below reads it.
      std::vector<std::jthread> helpers;
      helpers.reserve(round - 1);
      for (std::size_t k = 1; k < round; ++k) helpers.emplace_back(makeOne, k);
      makeOne(0);
    }  // the helpers end here
    for (std::size_t k = 0; k < round; ++k) {
      if (failures[k]) std::rethrow_exception(failures[k]);
      use(first + k, pieces[k]);
    }
  }
}

}  // namespace quillory
