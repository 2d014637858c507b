#include "app/forms/FrequencyBoundBox.h"

namespace quillory {
namespace {

// The number a step stands for; "---" stands below every count.
qlonglong stepNumber(int index) {
  return index == 0 ? 0 : frequencyBoundSteps()[index].toLongLong();
}

// The step `steps` away from `shown`; nothing past either end.
std::optional<QString> steppedBound(const QString& shown, int steps) {
  const QStringList& all = frequencyBoundSteps();
  const int last = static_cast<int>(all.size()) - 1;
  int index = static_cast<int>(all.indexOf(shown));
  if (index < 0) {
    // Between two steps: the first step up (or down) is the nearest step above (or below).
    bool isNumber = false;
    const qlonglong typed = shown.trimmed().toLongLong(&isNumber);
    const qlonglong number = isNumber ? typed : 0;
    if (steps > 0) {
      index = 0;
      while (index <= last && stepNumber(index) <= number) ++index;
      --index;  // the step at or below the number; one step up leaves it
    } else {
      index = last;
      while (index >= 0 && stepNumber(index) >= number) --index;
      ++index;  // the step at or above the number; one step down leaves it
    }
  }
  const int target = index + steps;
  if (target < 0 || target > last) return std::nullopt;
  return all[target];
}

}  // namespace

const QStringList& frequencyBoundSteps() {
  static const QStringList steps = {"---", "1",    "2",    "3",    "4",    "5",
                                    "10",  "25",   "50",   "100",  "250",  "500",
                                    "750", "1000", "2500", "5000", "10000"};
  return steps;
}

FrequencyBoundBox::FrequencyBoundBox(const QString& text, QWidget* parent)
    : TextStepBox(steppedBound, 7, text, parent) {}

}  // namespace quillory
