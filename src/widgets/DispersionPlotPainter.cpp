/*
 * Draws the strips row by row from the rectangles of a PlotLayout, and exports the same drawing as
 * PNG or SVG bytes. Both exports build a painter of their own, make the canvas one row higher than
 * the layout and hand it to paintPicture, which puts the title in that extra row. In both, the
 * QPainter lives in an inner block, because it has to finish before the result is used.
 */
#include "widgets/DispersionPlotPainter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cmath>

#include "base/Error.h"

namespace quillory {
namespace {

QRectF toQt(const PlotRect& r) { return QRectF(r.x, r.y, r.width, r.height); }

// The row of the title above the strips: one row of the plot.
double titleHeight(const PlotGeometry& geometry) { return geometry.rowHeight; }

// Paints the title and then, below it, the strips.
void paintPicture(QPainter& onPicture, const DispersionPlotPainter& painter, const QString& title,
                  const PlotGeometry& geometry) {
  const PlotLayout& layout = painter.layout();
  const QRectF line(geometry.margin, geometry.margin, layout.width() - 2 * geometry.margin,
                    titleHeight(geometry));
  const QFont font = onPicture.font();
  QFont bold = font;
  bold.setBold(true);
  onPicture.setFont(bold);
  onPicture.setPen(Qt::black);
  onPicture.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(bold).elidedText(title, Qt::ElideRight, line.width()));
  // The strips must not inherit the bold font: paint measures and draws with whatever font the
  // painter has.
  onPicture.setFont(font);
  // Moves the origin below the title, so that paint can go on using layout coordinates that start
  // at 0.
  onPicture.translate(0, titleHeight(geometry));
  painter.paint(onPicture, QRectF(0, 0, layout.width(), layout.height()));
}

}  // namespace

DispersionPlotPainter::DispersionPlotPainter(const std::vector<PlotStrip>& strips,
                                             const PlotGeometry& geometry)
    : layout_(strips, geometry) {}

void DispersionPlotPainter::paint(
    QPainter& painter, const QRectF& exposed,
    std::optional<std::pair<std::size_t, std::size_t>> highlighted) const {
  // The range is half open: last is the row after the final one drawn.
  const auto [first, last] = layout_.rowsBetween(exposed.top(), exposed.bottom());
  const QFontMetricsF metrics(painter.font());
  const std::vector<PlotStrip>& strips = layout_.strips();
  for (std::size_t row = first; row < last; ++row) {
    const PlotStrip& strip = strips[row];
    const QRectF label = toQt(layout_.labelRect(row));
    painter.setPen(Qt::black);
    // Cutting in the middle keeps both ends of a long path readable, the file name included.
    painter.drawText(
        label, Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(QString::fromStdString(strip.path), Qt::ElideMiddle, label.width()));
    painter.drawText(toQt(layout_.figuresRect(row)), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(PlotLayout::figures(strip)));
    const QRectF bar = toQt(layout_.barRect(row));
    // The bar goes first, since the marks are painted over it.
    painter.fillRect(bar, kBar);
    for (std::size_t hit = 0; hit < strip.hits.size(); ++hit) {
      // Both indexes count from 0: {2, 0} lights the first hit of the third strip.
      const bool lit = highlighted && highlighted->first == row && highlighted->second == hit;
      painter.fillRect(QRectF(layout_.markX(row, hit), bar.top(), 1, bar.height()),
                       lit ? kHighlight : kMark);
    }
  }
}

QByteArray DispersionPlotPainter::png(const std::vector<PlotStrip>& strips, const QString& title,
                                      const PlotGeometry& geometry) {
  const DispersionPlotPainter painter(strips, geometry);
  const int width = static_cast<int>(std::ceil(painter.layout().width()));
  // Staying a double keeps the product below from overflowing an int; the height is cast only
  // after the check. At a width of 1000 a row takes 4000 bytes, so 268435 rows of pixels pass and
  // 268436 are refused.
  const double height = std::ceil(painter.layout().height() + titleHeight(geometry));
  // QImage refuses more than 2^31 bytes; well before that the picture is no use as one image.
  if (height * width * 4 >= 1 << 30) {
    throw Error("The plot of " + std::to_string(strips.size()) +
                " texts is too large for a PNG picture; an SVG picture has no such limit.");
  }
  QImage image(width, static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) throw Error("There is not enough memory for the PNG picture of the plot.");
  // A new QImage holds uninitialised pixels, so the background has to be painted before anything
  // else.
  image.fill(Qt::white);
  {
    QPainter onImage(&image);
    paintPicture(onImage, painter, title, geometry);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw Error("The plot could not be encoded as a PNG picture.");
  return bytes;
}

QByteArray DispersionPlotPainter::svg(const std::vector<PlotStrip>& strips, const QString& title,
                                      const PlotGeometry& geometry) {
  const DispersionPlotPainter painter(strips, geometry);
  const QSizeF size(painter.layout().width(), painter.layout().height() + titleHeight(geometry));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size.toSize());
  // The view box keeps the exact fractional size, while setSize above takes whole numbers, so the
  // drawing is scaled to fit instead of being cut.
  generator.setViewBox(QRectF(QPointF(0, 0), size));
  generator.setTitle(title);
  {
    // QSvgGenerator writes the document to the buffer when painting ends, so bytes is complete
    // only after this block.
    QPainter onSvg;
    if (!onSvg.begin(&generator)) throw Error("The plot could not be encoded as an SVG picture.");
    onSvg.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    paintPicture(onSvg, painter, title, geometry);
  }
  return bytes;
}

}  // namespace quillory
