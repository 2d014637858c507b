// ListViewHooks: binds the pointer entering a list view, and the context click on it, to callbacks.
//
// The context click (kContextButton: the right mouse button on every platform) is consumed:
// pressing, releasing or double-clicking that button changes neither the current row nor the
// selection, and the view shows no context menu of its own. The hooks are owned by the view; the
// callbacks run only while `receiver` (whose members they call) exists.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QAbstractItemView;

namespace quillory {

inline constexpr Qt::MouseButton kContextButton = Qt::RightButton;

class ListViewHooks : public QObject {
  Q_OBJECT

 public:
  // onContextClick receives the pointer's position on the screen.
  ListViewHooks(QAbstractItemView* view, QObject* receiver, std::function<void()> onEnter,
                std::function<void(const QPoint&)> onContextClick);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Compared with, never called through: events also arrive while the view is being destroyed.
  QAbstractItemView* view_;
  QWidget* viewport_;
  QPointer<QObject> receiver_;
  std::function<void()> onEnter_;
  std::function<void(const QPoint&)> onContextClick_;
};

}  // namespace quillory
