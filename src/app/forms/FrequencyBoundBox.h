// FrequencyBoundBox: the editable spin box of a frequency bound in the word forms tab, showing
// seven digits whole (the counts of the largest corpora). Its arrows and the Up and Down keys step
// through frequencyBoundSteps(); any text may be typed in and is kept exactly as typed (the store
// reads a text that is no whole number as no bound, so no text is refused here).
#pragma once

#include <QStringList>

#include "widgets/TextStepBox.h"

namespace quillory {

// "---", 1, 2, 3, 4, 5, 10, 25, ... 10000: the texts the arrows step through, in order.
const QStringList& frequencyBoundSteps();

// From a text that is no step, the arrows go to the nearest step above or below its number
// (below everything for a text that is no number). Stepping stops at either end.
class FrequencyBoundBox : public TextStepBox {
  Q_OBJECT

 public:
  FrequencyBoundBox(const QString& text, QWidget* parent);
};

}  // namespace quillory
