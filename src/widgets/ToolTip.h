// ToolTip: a borderless top-level window holding one label, black on pale yellow, shown at once
// with its top-left corner at the given screen position. Destroying it removes it.
#pragma once

#include <QLabel>

namespace quillory {

class ToolTip : public QLabel {
  Q_OBJECT

 public:
  ToolTip(const QString& text, const QPoint& topLeft);
};

}  // namespace quillory
