/*
 * Filters the events of a scroll area's viewport and turns mouse clicks into callbacks. The
 * constructor installs the filter, and what eventFilter returns decides the rest: true ends the
 * event there, false lets the view handle it as usual.
 */
#include "widgets/ClickHooks.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "widgets/ListViewHooks.h"

namespace quillory {

ClickHooks::ClickHooks(QAbstractScrollArea* view, QObject* receiver,
                       std::function<void(const QPoint&)> onDoubleClick,
                       std::function<void(const QPoint&)> onContextClick)
    : QObject(view),
      viewport_(view->viewport()),
      receiver_(receiver),
      onDoubleClick_(std::move(onDoubleClick)),
      onContextClick_(std::move(onContextClick)) {
  // Tests the member, because the parameter has already been moved from.
  if (onContextClick_) view->setContextMenuPolicy(Qt::PreventContextMenu);
  viewport_->installEventFilter(this);
}

bool ClickHooks::eventFilter(QObject* watched, QEvent* event) {
  // Once the receiver is destroyed the QPointer is null, and events pass through untouched.
  if (!receiver_ || watched != viewport_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != kContextButton || !onContextClick_) return false;
      onContextClick_(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Qt sends a quick second press as a double click, so it is swallowed without a second
      // callback.
      if (mouse->button() == kContextButton) return static_cast<bool>(onContextClick_);
      if (mouse->button() == Qt::LeftButton && onDoubleClick_)
        onDoubleClick_(mouse->position().toPoint());
      return false;
    }
    case QEvent::MouseButtonRelease:
      return onContextClick_ && static_cast<QMouseEvent*>(event)->button() == kContextButton;
    case QEvent::ContextMenu:
      // A menu asked for by keyboard has another reason and still reaches the view.
      return onContextClick_ &&
             static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    default:
      return false;
  }
}

}  // namespace quillory
