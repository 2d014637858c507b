// ClickHooks: binds a double click of the first mouse button and the context click on a scroll
// area's viewport (a list or a text view) to callbacks.
//
// The double click is passed on to the view after the callback has run. A context-click hook
// consumes that button: pressing, releasing or double-clicking it changes neither the view's
// cursor nor its selection, and the view shows no context menu of its own. Either callback may be
// empty, and then that click is left to the view. The hooks are owned by the view; the callbacks
// run only while `receiver` (whose members they call) exists.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QAbstractScrollArea;

namespace quillory {

class ClickHooks : public QObject {
  Q_OBJECT

 public:
  // onDoubleClick receives the position in the viewport, onContextClick the one on the screen.
  ClickHooks(QAbstractScrollArea* view, QObject* receiver,
             std::function<void(const QPoint&)> onDoubleClick,
             std::function<void(const QPoint&)> onContextClick);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* viewport_;  // compared with, never called through
  QPointer<QObject> receiver_;
  std::function<void(const QPoint&)> onDoubleClick_;
  std::function<void(const QPoint&)> onContextClick_;
};

}  // namespace quillory
