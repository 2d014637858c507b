// NumberStepBox: an editable spin box that keeps any typed text. Its arrows and the Up and Down
// keys step a whole number by a fixed increment between two bounds; a text that is no number
// steps to the lower bound. The caller reads the text as typed (the concordance search and the
// query builder decide what a text that is no number means), so no text is refused here.
#pragma once

#include "widgets/TextStepBox.h"

namespace quillory {

// From a number: that number plus steps times the increment, kept within the bounds. From a text
// that is no whole number: the lower bound.
class NumberStepBox : public TextStepBox {
  Q_OBJECT

 public:
  // `widthInCharacters` sets how many digits the box shows whole: enough for the numbers a user
  // types into it, which may lie beyond the bounds of the arrows.
  NumberStepBox(int lowest, int highest, int increment, int widthInCharacters, const QString& text,
                QWidget* parent);
};

}  // namespace quillory
