/*
 * Counts memory against a limit and words the errors for passing it. A Scope makes an account
 * current for its thread, and the free functions at the end charge or query whichever account that
 * is. The counter is shared by the threads working under one account and changes only through
 * compare-and-exchange loops.
 */
#include "base/MemoryLimit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace quillory {

std::uint64_t defaultMemoryLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return std::uint64_t{2} << 30;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

std::string describeBytes(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"bytes", "kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Steps of 1000, not 1024: 999 stays "999 bytes", 1,500,000,000 becomes "1.5 GB", and beyond TB
  // the number just grows.
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return text;
}

Error memoryLimitError(const std::string& analysis, std::uint64_t limit) {
  return Error(ErrorKind::MemoryLimit,
               analysis + " would take more than the " + describeBytes(limit) +
                   " of memory that the program allows itself. Ask for less, or raise the limit.");
}

Error memoryExhaustedError(const std::string& analysis) {
  return Error(ErrorKind::MemoryLimit,
               analysis + " would take more memory than the system has left for the program. " +
                   "Ask for less, or free memory.");
}

namespace {
// Starts as null in every new thread, so a thread without a Scope of its own charges nothing.
thread_local MemoryAccount* currentAccount = nullptr;
}  // namespace

void MemoryAccount::charge(std::uint64_t bytes) {
  std::uint64_t used = used_.load(std::memory_order_relaxed);
  do {
    // Compares by subtraction because used + bytes could wrap around. A failed exchange reloads
    // used, so the limit is checked again against what other threads took meanwhile.
    if (bytes > limit_ || used > limit_ - bytes) throw memoryLimitError(analysis_, limit_);
  } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
}

void MemoryAccount::release(std::uint64_t bytes) {
  std::uint64_t used = used_.load(std::memory_order_relaxed);
  // Giving back more than was taken stops at 0; an unsigned wrap would make the account look full.
  while (
      !used_.compare_exchange_weak(used, used - std::min(used, bytes), std::memory_order_relaxed)) {
  }
}

std::uint64_t MemoryAccount::available() const {
  return limit_ - std::min(limit_, used_.load(std::memory_order_relaxed));
}

MemoryAccount* MemoryAccount::current() { return currentAccount; }

// Remembering the previous account lets scopes nest, provided they end in reverse order on the
// same thread.
MemoryAccount::Scope::Scope(MemoryAccount* account) : previous_(currentAccount) {
  currentAccount = account;
}

MemoryAccount::Scope::~Scope() { currentAccount = previous_; }

void chargeAnalysisMemory(std::uint64_t bytes) {
  if (MemoryAccount* account = MemoryAccount::current()) account->charge(bytes);
}

std::uint64_t availableAnalysisMemory() {
  const MemoryAccount* account = MemoryAccount::current();
  return account ? account->available() : UINT64_MAX;
}

}  // namespace quillory
