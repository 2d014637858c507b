// DispersionPlotPainter: draws a dispersion plot (DispersionPlot.h) as PlotLayout lays it out,
// with QPainter: on a widget, into a PNG image or into an SVG document.
//
// Marks are filled rectangles one pixel wide on whole pixels, so that they stay crisp at any
// width. Only the rows that meet the exposed area are drawn, so a view of thousands of strips
// draws in time proportional to what it shows.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "corpus/analysis/PlotLayout.h"

class QPainter;

namespace quillory {

class DispersionPlotPainter {
 public:
  // Keeps references to strips, which must outlive the painter.
  DispersionPlotPainter(const std::vector<PlotStrip>& strips, const PlotGeometry& geometry);

  const PlotLayout& layout() const { return layout_; }

  // Draws the rows that meet exposed (in the layout's coordinates) with painter's current font.
  // highlighted names one hit to draw in the highlight colour (the one under the mouse).
  void paint(QPainter& painter, const QRectF& exposed,
             std::optional<std::pair<std::size_t, std::size_t>> highlighted = {}) const;

  // The whole picture as a PNG file's bytes and as an SVG document, on a white background: the
  // title (PlotLayout::title, cut with an ellipsis where it is wider than the picture) in a row
  // of its own above the strips; the SVG document also carries it as its title. Need a
  // QGuiApplication. Throw quillory::Error when the picture is too large for an image in memory
  // (PNG) or cannot be encoded.
  static QByteArray png(const std::vector<PlotStrip>& strips, const QString& title,
                        const PlotGeometry& geometry = {});
  static QByteArray svg(const std::vector<PlotStrip>& strips, const QString& title,
                        const PlotGeometry& geometry = {});

  static inline const QColor kBar{0xee, 0xf0, 0xf4};
  static inline const QColor kMark{0x1f, 0x3a, 0x93};
  static inline const QColor kHighlight{0xd0, 0x30, 0x20};

 private:
  PlotLayout layout_;
};

}  // namespace quillory
