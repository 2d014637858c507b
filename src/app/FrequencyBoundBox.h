// FrequencyBoundBox: the editable spin box of a frequency bound in the word forms tab, five
// characters wide. Its arrows and the Up and Down keys step through kFrequencyBoundSteps; any text
// may be typed in and is kept exactly as typed (the store reads a text that is no whole number as
// no bound, so no text is refused here).
#pragma once

#include <QAbstractSpinBox>
#include <QStringList>

namespace quillory {

// "---", 1, 2, 3, 4, 5, 10, 25, ... 10000: the texts the arrows step through, in order.
const QStringList& frequencyBoundSteps();

class FrequencyBoundBox : public QAbstractSpinBox {
  Q_OBJECT

 public:
  FrequencyBoundBox(const QString& text, QWidget* parent);

  // text() (of QAbstractSpinBox) gives what the box shows.
  void setText(const QString& text);

  // From a text that is no step, the arrows go to the nearest step above or below its number
  // (below everything for a text that is no number). Stepping stops at either end.
  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& position) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  // The index of the step `steps` away from the shown text; -1 when there is none.
  int stepTarget(int steps) const;
};

}  // namespace quillory
