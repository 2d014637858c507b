// OrderedPieces: pieces of work made on several threads and used in their order.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quillory {

// The number of processors this process may run on (its affinity mask, as taskset sets it),
// at least 1.
unsigned usableProcessors();

// Makes the pieces 0 .. count-1 with make(i, piece), up to `threads` of them at a time, each on a
// thread of its own (one on the calling thread), and hands each to use(i, piece) on the calling
// thread in the order of i, so that the result is the same for any number of threads. At most
// `threads` pieces are held at once. make must be safe to run on several threads at once; use
// runs on the calling thread only. When make throws for some piece, the pieces before it are
// used, and then the first failure in the order of the pieces is rethrown; what use throws
// passes on. Every thread started has ended when the call returns or throws.
void forEachPieceInOrder(std::size_t count, unsigned threads,
                         const std::function<void(std::size_t, std::string&)>& make,
                         const std::function<void(std::size_t, const std::string&)>& use);

}  // namespace quillory
