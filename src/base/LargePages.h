// Memory of hundreds of megabytes on large pages, where the system allows: such arrays then cost
// a page fault per 2 MiB instead of per 4 KiB, which matters most on virtual machines, where a
// fault is slow.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace quillory {

constexpr std::size_t kLargePage = 2 << 20;

// bytes rounded up to whole large pages, at least one.
std::size_t inLargePages(std::size_t bytes);

// Zeroed memory of `bytes` (a multiple of kLargePage) taken from the system in one piece and
// advised to be backed by large pages, charged to the current MemoryAccount of the thread
// (MemoryLimit.h) if there is one. The caller gives it back with unmapLargePages, which gives the
// bytes back to the current account. Throws Error with ErrorKind::MemoryLimit when there is not
// enough memory or the account's limit would be passed.
void* mapLargePages(std::size_t bytes);
void unmapLargePages(void* memory, std::size_t bytes);

// Asks the system to back the whole large pages inside [data, data + bytes) with large pages;
// useful for a big buffer that is allocated but not yet touched (e.g. a vector after reserve). A
// system that declines is not an error: the memory stays as it was.
void adviseLargePages(const void* data, std::size_t bytes);

// Zeroed memory for `count` trivial objects of T, on large pages (mapLargePages); a table touched
// at random, or an array of which only the part in use is touched.
template <typename T>
class ZeroedArray {
 public:
  explicit ZeroedArray(std::size_t count)
      : data_(static_cast<T*>(mapLargePages(inLargePages(count * sizeof(T))))),
        count_(count),
        bytes_(inLargePages(count * sizeof(T))) {}
  ~ZeroedArray() {
    if (data_) unmapLargePages(data_, bytes_);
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

// For vectors of hundreds of megabytes: their memory on large pages (mapLargePages).
template <typename T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <typename U>
  explicit LargePageAllocator(const LargePageAllocator<U>&) {}
  T* allocate(std::size_t count) {
    return static_cast<T*>(mapLargePages(inLargePages(count * sizeof(T))));
  }
  void deallocate(T* data, std::size_t count) {
    unmapLargePages(data, inLargePages(count * sizeof(T)));
  }
  bool operator==(const LargePageAllocator&) const = default;
};

template <typename T>
using LargePageVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace quillory
