/*
 * Reads a signed decimal number from trimmed text, building the magnitude digit by digit and
 * applying the sign last.
 */
#include "base/WholeNumber.h"

#include <limits>

#include "base/WhiteSpace.h"

namespace quillory {

std::optional<std::int64_t> readWholeNumber(std::string_view text) {
  text = trimWhiteSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;  // the magnitude, saturated at kMax
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // The bound is tested before multiplying, so nothing overflows. 922337203685477580 followed by
    // 7 still fits exactly; followed by 8 it becomes kMax, and further digits keep it there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  if (!negative) return value;
  return value == kMax ? std::numeric_limits<std::int64_t>::min() : -value;
}

}  // namespace quillory
