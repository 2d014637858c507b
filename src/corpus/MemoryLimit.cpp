/*
 * Derives a memory limit from the machine's page count and words byte counts for messages.
 */
#include "corpus/MemoryLimit.h"

#include <unistd.h>

#include <cstdio>

namespace quillory {

std::uint64_t defaultMemoryLimit() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return std::uint64_t{2} << 30;
  // Widened before multiplying, so a 32-bit long cannot overflow.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

std::string describeBytes(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"bytes", "kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Steps are 1000, not 1024: 1500000 becomes "1.5 MB". Stopping at TB keeps the index inside
  // kUnits.
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace quillory
