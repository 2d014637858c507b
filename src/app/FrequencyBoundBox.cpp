#include "app/FrequencyBoundBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

namespace quillory {
namespace {

// The number a step stands for; "---" stands below every count.
qlonglong stepNumber(int index) {
  return index == 0 ? 0 : frequencyBoundSteps()[index].toLongLong();
}

}  // namespace

const QStringList& frequencyBoundSteps() {
  static const QStringList steps = {"---", "1",    "2",    "3",    "4",    "5",
                                    "10",  "25",   "50",   "100",  "250",  "500",
                                    "750", "1000", "2500", "5000", "10000"};
  return steps;
}

FrequencyBoundBox::FrequencyBoundBox(const QString& text, QWidget* parent)
    : QAbstractSpinBox(parent) {
  setText(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FrequencyBoundBox::setText(const QString& text) { lineEdit()->setText(text); }

int FrequencyBoundBox::stepTarget(int steps) const {
  const QStringList& all = frequencyBoundSteps();
  const int last = static_cast<int>(all.size()) - 1;
  int index = static_cast<int>(all.indexOf(text()));
  if (index < 0) {
    // Between two steps: the first step up (or down) is the nearest step above (or below).
    bool isNumber = false;
    const qlonglong typed = text().trimmed().toLongLong(&isNumber);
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
  return target < 0 || target > last ? -1 : target;
}

void FrequencyBoundBox::stepBy(int steps) {
  const int target = stepTarget(steps);
  if (target >= 0) setText(frequencyBoundSteps()[target]);
}

QAbstractSpinBox::StepEnabled FrequencyBoundBox::stepEnabled() const {
  StepEnabled enabled = StepNone;
  if (stepTarget(1) >= 0) enabled |= StepUpEnabled;
  if (stepTarget(-1) >= 0) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State FrequencyBoundBox::validate(QString&, int&) const {
  return QValidator::Acceptable;
}

QSize FrequencyBoundBox::sizeHint() const {
  ensurePolished();
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // Five characters and the room a text cursor needs.
  const QSize content(fontMetrics().horizontalAdvance(QString(5, '0')) + 2,
                      lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize FrequencyBoundBox::minimumSizeHint() const { return sizeHint(); }

}  // namespace quillory
