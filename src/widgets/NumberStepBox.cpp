/*
 * Supplies TextStepBox with a stepping rule that captures the bounds and the increment by value.
 */
#include "widgets/NumberStepBox.h"

#include <algorithm>

namespace quillory {

NumberStepBox::NumberStepBox(int lowest, int highest, int increment, int widthInCharacters,
                             const QString& text, QWidget* parent)
    : TextStepBox(
          [lowest, highest, increment](const QString& shown, int steps) {
            bool isNumber = false;
            const qlonglong number = shown.trimmed().toLongLong(&isNumber);
            if (!isNumber) return QString::number(lowest);
            // The product is taken in 64 bits, beyond int's range. With bounds 1 to 100 and
            // increment 10, one step up from 95 gives 105, clamped to 100.
            const qlonglong moved = number + static_cast<qlonglong>(steps) * increment;
            return QString::number(std::clamp<qlonglong>(moved, lowest, highest));
          },
          widthInCharacters, text, parent) {}

}  // namespace quillory
