// PlotView: the dispersion plot on screen: a widget as tall as all strips, meant to sit in a
// scroll area, drawn with DispersionPlotPainter as wide as the widget, so that marks stay on whole
// pixels at any width. Only the exposed rows are drawn. Hovering a mark highlights it and shows a
// tool tip (describeHit) naming the text and the hit; clicking it emits hitClicked.
#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "corpus/analysis/DispersionPlot.h"

namespace quillory {

class DispersionPlotPainter;

class PlotView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent);
  ~PlotView() override;

  // Shows strips (copied); an empty vector shows nothing.
  void setStrips(std::vector<PlotStrip> strips);
  const std::vector<PlotStrip>& strips() const { return strips_; }
  // The strip and hit whose mark is at a point of the widget; none when there is none.
  std::optional<std::pair<std::size_t, std::size_t>> hitAt(const QPoint& point) const;
  // The centre of the mark of a hit, in the widget's coordinates.
  QPoint markCentre(std::size_t strip, std::size_t hit) const;
  // The tool tip's text on a hit of a strip; no tool tip while unset.
  std::function<QString(const PlotStrip& strip, std::size_t hit)> describeHit;

  QSize sizeHint() const override;

 signals:
  void hitClicked(std::size_t strip, std::size_t hit);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void layOut();  // a painter for the current width, and the height that follows from it

  std::vector<PlotStrip> strips_;
  std::unique_ptr<DispersionPlotPainter> painter_;
  std::optional<std::pair<std::size_t, std::size_t>> highlighted_;
};

}  // namespace quillory
