/*
 * Leaves all stepping to the rule passed in: stepBy() shows the text it gives, and stepEnabled()
 * tries it one step each way to decide which arrows work. The rule therefore runs without any step
 * being taken and must have no side effects.
 */
#include "widgets/TextStepBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <utility>

#include "widgets/SelectOnFocus.h"

namespace quillory {

TextStepBox::TextStepBox(StepRule rule, int widthInCharacters, const QString& text, QWidget* parent)
    : QAbstractSpinBox(parent), rule_(std::move(rule)), widthInCharacters_(widthInCharacters) {
  setText(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  selectAllOnFocus(this);
}

void TextStepBox::setText(const QString& text) { lineEdit()->setText(text); }

void TextStepBox::stepBy(int steps) {
  if (const std::optional<QString> stepped = rule_(text(), steps)) setText(*stepped);
}

QAbstractSpinBox::StepEnabled TextStepBox::stepEnabled() const {
  const QString shown = text();
  const auto changes = [&](int steps) {
    const std::optional<QString> stepped = rule_(shown, steps);
    // With NumberStepBox's rule and an upper bound of 100, a step up from "100" gives "100" again,
    // so that arrow is disabled.
    return stepped && *stepped != shown;
  };
  StepEnabled enabled = StepNone;
  if (changes(1)) enabled |= StepUpEnabled;
  if (changes(-1)) enabled |= StepDownEnabled;
  return enabled;
}

// Every text is acceptable, so typing is never blocked or corrected.
QValidator::State TextStepBox::validate(QString&, int&) const { return QValidator::Acceptable; }

QSize TextStepBox::sizeHint() const {
  // The style's font must be applied before the digits are measured.
  ensurePolished();
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  // The digits and the room a text cursor needs.
  const QSize content(fontMetrics().horizontalAdvance(QString(widthInCharacters_, '0')) + 2,
                      lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize TextStepBox::minimumSizeHint() const { return sizeHint(); }

}  // namespace quillory
