// selectAllOnFocus: a spin box that selects its whole text whenever it gains the focus, by a click
// as by the Tab key, so that a number typed into it replaces the number it showed instead of
// joining it ("120" typed into a box showing "50" gives "120", not "50120").
#pragma once

class QAbstractSpinBox;

namespace quillory {

// Installs the behaviour on box (QSpinBox, TextStepBox ...); it lives as long as the box. A box
// that gets the focus back with its window or from a closed popup keeps its selection as it was.
void selectAllOnFocus(QAbstractSpinBox* box);

}  // namespace quillory
