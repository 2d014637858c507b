/*
 * Lays out the strips for the widget's current width, paints them and turns mouse positions into
 * hits. New strips or a resize build a new painter, and painting, hit testing and the size hint
 * all use that painter's layout, so they agree. The hit under the mouse is remembered for the next
 * paint, and a left click emits it.
 */
#include "app/plot/PlotView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "widgets/DispersionPlotPainter.h"

namespace quillory {

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events only while a button is held.
  setMouseTracking(true);
  // This promises Qt that paintEvent fills every exposed pixel, hence its white fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  layOut();
}

PlotView::~PlotView() = default;

void PlotView::setStrips(std::vector<PlotStrip> strips) {
  strips_ = std::move(strips);
  // The old indices may not exist in the new strips.
  highlighted_.reset();
  layOut();
  update();
}

void PlotView::layOut() {
  PlotGeometry geometry;
  // A widget of width 0 is laid out as 1 pixel wide.
  geometry.width = std::max(width(), 1);
  painter_ = std::make_unique<DispersionPlotPainter>(strips_, geometry);
  const int height = static_cast<int>(std::ceil(painter_->layout().height()));
  if (minimumHeight() != height) setMinimumHeight(height);
}

QSize PlotView::sizeHint() const {
  return {900, static_cast<int>(std::ceil(painter_->layout().height()))};
}

void PlotView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOut();
}

void PlotView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::white);
  painter_->paint(painter, QRectF(event->rect()), highlighted_);
}

std::optional<std::pair<std::size_t, std::size_t>> PlotView::hitAt(const QPoint& point) const {
  // Tests the pixel's centre: x = 10 becomes 10.5.
  return painter_->layout().hitAt(point.x() + 0.5, point.y() + 0.5);
}

QPoint PlotView::markCentre(std::size_t strip, std::size_t hit) const {
  const PlotRect bar = painter_->layout().barRect(strip);
  return {static_cast<int>(painter_->layout().markX(strip, hit)),
          static_cast<int>(bar.y + bar.height / 2)};
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  const auto hit = hitAt(event->position().toPoint());
  if (hit != highlighted_) {
    highlighted_ = hit;
    update();
  }
  if (hit && describeHit)
    QToolTip::showText(event->globalPosition().toPoint(),
                       describeHit(strips_[hit->first], hit->second), this);
  else
    QToolTip::hideText();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const auto hit = hitAt(event->position().toPoint())) emit hitClicked(hit->first, hit->second);
}

void PlotView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (highlighted_) {
    highlighted_.reset();
    update();
  }
}

}  // namespace quillory
