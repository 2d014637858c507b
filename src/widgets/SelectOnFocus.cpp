#include "widgets/SelectOnFocus.h"

#include <QAbstractSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quillory {
namespace {

class SelectAllOnFocus : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    // A click sets the cursor, and so clears any selection, after the focus has come: select
    // once the click has been handled.
    QPointer<QWidget> box = static_cast<QWidget*>(watched);
    QTimer::singleShot(0, this, [box] {
      if (box && box->hasFocus())
        if (auto* edit = box->findChild<QLineEdit*>()) edit->selectAll();
    });
    return false;
  }
};

}  // namespace

void selectAllOnFocus(QAbstractSpinBox* box) { box->installEventFilter(new SelectAllOnFocus(box)); }

}  // namespace quillory
