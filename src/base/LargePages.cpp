/*
 * Maps anonymous memory and books it with the account current on the calling thread, looked up
 * anew at each call, so a block is best unmapped under the account that paid for it.
 */
#include "base/LargePages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "base/Error.h"
#include "base/MemoryLimit.h"

namespace quillory {

std::size_t inLargePages(std::size_t bytes) {
  // 1 byte gives 2 MiB and 2 MiB + 1 gives 4 MiB; 0 still gives one page, since mmap refuses a
  // length of 0.
  return std::max<std::size_t>((bytes + kLargePage - 1) / kLargePage, 1) * kLargePage;
}

void* mapLargePages(std::size_t bytes) {
  MemoryAccount* account = MemoryAccount::current();
  if (account) account->charge(bytes);
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    if (account) account->release(bytes);
    throw memoryExhaustedError(account ? account->analysis() : "The analysis");
  }
  madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
}

void unmapLargePages(void* memory, std::size_t bytes) {
  munmap(memory, bytes);
  if (MemoryAccount* account = MemoryAccount::current()) account->release(bytes);
}

void adviseLargePages(const void* data, std::size_t bytes) {
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up and end rounds down: a buffer from 1 MiB to 5 MiB is advised from 2 to 4 MiB
  // only.
  const std::uintptr_t first = (start + kLargePage - 1) / kLargePage * kLargePage;
  const std::uintptr_t end = (start + bytes) / kLargePage * kLargePage;
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace quillory
