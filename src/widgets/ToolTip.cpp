/*
 * Styles and sizes the label before moving and showing it, so it appears finished, without
 * activating its window.
 */
#include "widgets/ToolTip.h"

namespace quillory {

ToolTip::ToolTip(const QString& text, const QPoint& topLeft)
    : QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setStyleSheet("QLabel { color: #000000; background: #ffffaa; padding: 1px 3px; }");
  adjustSize();
  move(topLeft);
  show();
}

}  // namespace quillory
