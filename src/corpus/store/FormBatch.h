// FormBatch: word forms copied out of SQLite's rows by a reader, on their way to the thread that
// counts them (BatchPipeline): their bytes back to back, and where each one ends. The buffers keep
// their size from one round to the next; a form longer than the byte buffer grows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quillory {

struct FormBatch {
  static constexpr std::size_t kForms = 4096;
  static constexpr std::size_t kBytes = 64 * 1024;

  std::vector<char> bytes = std::vector<char>(kBytes);
  std::vector<std::uint32_t> ends = std::vector<std::uint32_t>(kForms);
  std::size_t forms = 0;

  std::size_t used() const { return forms == 0 ? 0 : ends[forms - 1]; }
  bool full() const { return forms == kForms; }
  // Whether a form of `length` bytes still fits.
  bool fits(std::size_t length) const { return used() + length <= bytes.size(); }
  void add(const char* text, std::size_t length) {
    const std::size_t start = used();
    if (start + length > bytes.size()) bytes.resize(start + length);
    std::memcpy(bytes.data() + start, text, length);
    ends[forms++] = static_cast<std::uint32_t>(start + length);
  }
};

}  // namespace quillory
