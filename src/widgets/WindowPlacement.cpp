/*
 * Settles a window's size first and its position second, because centring and clamping to the
 * screen both need the final size with the frame added.
 */
#include "widgets/WindowPlacement.h"

#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quillory {
namespace {

// The first position from which length fits between first and last, as near to wanted as may be.
int withinRange(int wanted, int length, int first, int last) {
  // QRect's right and bottom are inclusive, hence the + 1: a length of 800 in 0 to 1919 starts at
  // 1120 at most. When length exceeds the range, first wins.
  return std::max(first, std::min(wanted, last + 1 - length));
}

}  // namespace

void showCentredOver(QWidget& window, const QWidget& mainWindow) {
  if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  const QRect outer = mainWindow.frameGeometry();
  const QRect inner = mainWindow.geometry();
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const QScreen* screen = mainWindow.screen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : outer;
  window.resize(window.size().boundedTo(available.size().shrunkBy(frame)));
  // Read back after resize(), which a minimum size can hold above the bound; move() places the
  // frame's corner, so the frame counts here.
  const QSize framed = window.size().grownBy(frame);
  const QPoint centred = outer.topLeft() + QPoint((outer.width() - framed.width()) / 2,
                                                  (outer.height() - framed.height()) / 2);
  window.move(withinRange(centred.x(), framed.width(), available.left(), available.right()),
              withinRange(centred.y(), framed.height(), available.top(), available.bottom()));
  window.show();
}

}  // namespace quillory
