/*
 * A spin box that accepts any typed text and applies its range only when a step is taken. Stepping
 * and the state of the arrows both rest on target(), which works out the result from the current
 * text without changing it.
 */
#include "app/NumberStepBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace quillory {

NumberStepBox::NumberStepBox(int lowest, int highest, int increment, int widthInCharacters,
                             const QString& text, QWidget* parent)
    : QAbstractSpinBox(parent),
      lowest_(lowest),
      highest_(highest),
      increment_(increment),
      widthInCharacters_(widthInCharacters) {
  setText(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NumberStepBox::setText(const QString& text) { lineEdit()->setText(text); }

int NumberStepBox::target(int steps) const {
  bool isNumber = false;
  const qlonglong shown = text().trimmed().toLongLong(&isNumber);
  // Text that is no number steps to the lowest value in either direction.
  if (!isNumber) return lowest_;
  // The product is formed in 64 bits, beyond the limits of int. With a range of 1 to 10 and an
  // increment of 5, one step up from 8 gives 13, clamped to 10.
  const qlonglong moved = shown + static_cast<qlonglong>(steps) * increment_;
  return static_cast<int>(std::clamp<qlonglong>(moved, lowest_, highest_));
}

void NumberStepBox::stepBy(int steps) { setText(QString::number(target(steps))); }

QAbstractSpinBox::StepEnabled NumberStepBox::stepEnabled() const {
  const QString shown = text();
  StepEnabled enabled = StepNone;
  // Compares text, not values: at a highest value of 10, "10" disables the up arrow, but "010"
  // leaves it enabled because a step would still rewrite it.
  if (QString::number(target(1)) != shown) enabled |= StepUpEnabled;
  if (QString::number(target(-1)) != shown) enabled |= StepDownEnabled;
  return enabled;
}

QValidator::State NumberStepBox::validate(QString&, int&) const { return QValidator::Acceptable; }

QSize NumberStepBox::sizeHint() const {
  ensurePolished();
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // The digits and the room a text cursor needs.
  const QSize content(fontMetrics().horizontalAdvance(QString(widthInCharacters_, '0')) + 2,
                      lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize NumberStepBox::minimumSizeHint() const { return sizeHint(); }

}  // namespace quillory
