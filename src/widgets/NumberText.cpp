/*
 * Works on the decimal text, so the sign is copied first and never counted as a digit.
 */
#include "widgets/NumberText.h"

#include <string>

namespace quillory {

QString groupedByThousands(std::int64_t number) {
  const std::string digits = std::to_string(number);
  const std::size_t first = digits.front() == '-' ? 1 : 0;
  std::string grouped = digits.substr(0, first);
  for (std::size_t i = first; i < digits.size(); ++i) {
    // For 1234567, commas fall where 6 and 3 digits remain.
    if (i > first && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return QString::fromStdString(grouped);
}

}  // namespace quillory
