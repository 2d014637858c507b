/*
 * An event filter on both the view and its viewport: entering is noticed on the view, while the
 * mouse buttons are handled on the viewport, where a scroll area receives them. Returning true
 * consumes an event, false lets the view handle it as usual.
 */
#include "widgets/ListViewHooks.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QMouseEvent>

namespace quillory {

ListViewHooks::ListViewHooks(QAbstractItemView* view, QObject* receiver,
                             std::function<void()> onEnter,
                             std::function<void(const QPoint&)> onContextClick)
    : QObject(view),
      view_(view),
      viewport_(view->viewport()),
      receiver_(receiver),
      onEnter_(std::move(onEnter)),
      onContextClick_(std::move(onContextClick)) {
  view_->setContextMenuPolicy(Qt::PreventContextMenu);
  view_->installEventFilter(this);
  viewport_->installEventFilter(this);
}

bool ListViewHooks::eventFilter(QObject* watched, QEvent* event) {
  // Once the receiver is gone, context clicks are no longer consumed either.
  if (!receiver_) return false;
  if (watched == view_ && event->type() == QEvent::Enter) {
    onEnter_();
    return false;
  }
  if (watched != viewport_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != kContextButton) return false;
      onContextClick_(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return static_cast<QMouseEvent*>(event)->button() == kContextButton;
    case QEvent::ContextMenu:
      // A context menu event from the keyboard passes on; only the mouse's is swallowed.
      return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    default:
      return false;
  }
}

}  // namespace quillory
