// MemoryLimit: how much memory the results of an analysis may take at most.
//
// A search whose results would not fit fails early with ErrorKind::MemoryLimit, instead of
// exhausting the machine's memory part-way. The default follows the machine: half of its
// physical memory. A program may set another limit (the store's Korpus::memoryLimit). The
// analyses (frequency list, keywords, dispersion, the plot, n-grams, collocates) add up what they
// allocate in a MemoryAccount and stop the same way before they would pass the limit.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "base/Error.h"

namespace quillory {

// Half of the physical memory of the machine; 2 GiB when that cannot be found out.
std::uint64_t defaultMemoryLimit();

// A number of bytes for a message, in the largest unit that keeps it at 1 or more: "1.5 GB".
std::string describeBytes(std::uint64_t bytes);

// The error of an analysis that would take more than `limit` bytes; `analysis` names it as the
// subject of a sentence ("The n-grams").
Error memoryLimitError(const std::string& analysis, std::uint64_t limit);
// The error, of the same kind, of an analysis for which the system refused memory below the limit
// (std::bad_alloc).
Error memoryExhaustedError(const std::string& analysis);

// The memory an analysis has taken of what it may use, for the large arrays it allocates
// (LargePages.h charges every one to the account of the thread that allocates it). Thread-safe.
class MemoryAccount {
 public:
  MemoryAccount(std::uint64_t limit, std::string analysis)
      : limit_(limit), analysis_(std::move(analysis)) {}
  MemoryAccount(const MemoryAccount&) = delete;
  MemoryAccount& operator=(const MemoryAccount&) = delete;

  // Takes bytes more; throws memoryLimitError, and takes nothing, when that would go past the
  // limit.
  void charge(std::uint64_t bytes);
  // Gives back bytes taken (never below none).
  void release(std::uint64_t bytes);
  // The bytes that may still be taken now.
  std::uint64_t available() const;
  const std::string& analysis() const { return analysis_; }

  // The account of the analysis running on this thread, or null.
  static MemoryAccount* current();

  // Makes an account the current one of this thread for its lifetime (null: none); a thread
  // that an analysis starts takes the account of the analysis with a Scope of its own.
  class Scope {
   public:
    explicit Scope(MemoryAccount* account);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    MemoryAccount* previous_;
  };

 private:
  const std::uint64_t limit_;
  const std::string analysis_;
  std::atomic<std::uint64_t> used_{0};
};

// Charges bytes to the current account of this thread, if any (MemoryAccount::charge).
void chargeAnalysisMemory(std::uint64_t bytes);
// The bytes the current account of this thread may still take (MemoryAccount::available), or
// UINT64_MAX when it has none.
std::uint64_t availableAnalysisMemory();

// Bytes charged to the current account of the thread (if any) for the lifetime of the object and
// given back then: for the arrays an analysis frees again before it ends. Throws what
// MemoryAccount::charge throws.
class ChargedMemory {
 public:
  explicit ChargedMemory(std::uint64_t bytes) : account_(MemoryAccount::current()), bytes_(bytes) {
    if (account_) account_->charge(bytes_);
  }
  ~ChargedMemory() {
    if (account_) account_->release(bytes_);
  }
  ChargedMemory(const ChargedMemory&) = delete;
  ChargedMemory& operator=(const ChargedMemory&) = delete;

 private:
  MemoryAccount* account_;
  std::uint64_t bytes_;
};

// Makes room in vector (a std::vector or std::string) for `more` elements beyond its size. When it
// has to grow, its new buffer, at least twice the old one as push_back would take, is charged to
// the current account (chargeAnalysisMemory) before it is taken: a vector grown this way one
// element at a time keeps to the limit, its old buffers counted as well. Throws what charge
// throws, the vector unchanged then.
template <typename Vector>
void reserveCharged(Vector& vector, std::size_t more) {
  if (vector.capacity() - vector.size() >= more) return;
  const std::size_t capacity = std::max(vector.size() + more, 2 * vector.capacity());
  chargeAnalysisMemory(static_cast<std::uint64_t>(capacity) * sizeof(typename Vector::value_type));
  vector.reserve(capacity);
}

}  // namespace quillory
