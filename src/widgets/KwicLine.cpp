#include "widgets/KwicLine.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace quillory {
namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// Whether a cut at `at` would separate a unit from the character it belongs to.
bool belongsToPrevious(const QString& text, qsizetype at) {
  const QChar unit = text.at(at);
  return unit.isLowSurrogate() || unit.isMark();
}

// The visible part of the range [from, to) within [spaceFrom, spaceTo), as a range on the line;
// an empty range at its nearest place when nothing of it is visible.
std::pair<qreal, qreal> visibleRange(qreal from, qreal to, qreal spaceFrom, qreal spaceTo) {
  const qreal left = std::clamp(from, spaceFrom, spaceTo);
  const qreal right = std::clamp(to, left, spaceTo);
  return {left, right};
}

}  // namespace

QString shownBefore(const QString& before, qsizetype shown) {
  if (before.size() <= shown) return before;
  qsizetype start = before.size() - shown;
  while (start < before.size() && belongsToPrevious(before, start)) ++start;
  return kEllipsis + before.mid(start);
}

QString shownAfter(const QString& after, qsizetype shown) {
  if (after.size() <= shown) return after;
  qsizetype end = shown;
  while (end < after.size() && belongsToPrevious(after, end)) ++end;
  return after.left(end) + kEllipsis;
}

Qt::LayoutDirection directionOfHits(const std::vector<QString>& hits) {
  const auto rightToLeft = std::count_if(hits.begin(), hits.end(),
                                         [](const QString& hit) { return hit.isRightToLeft(); });
  return 2 * static_cast<std::size_t>(rightToLeft) > hits.size() ? Qt::RightToLeft
                                                                 : Qt::LeftToRight;
}

// One cell: its shown text laid out as one line of a paragraph of its own.
struct KwicLine::Cell {
  QString text;
  QTextLayout layout;
  qreal width = 0;
  qreal height = 0;
  qreal textLeft = 0;  // where the laid-out text starts within the layout

  Cell(QString shown, const QFont& font, Qt::LayoutDirection direction)
      : text(std::move(shown)), layout(text, font) {
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    width = line.naturalTextWidth();
    height = line.height();
    textLeft = line.naturalTextRect().left();
  }
};

KwicLine::KwicLine(const KwicCells& cells, const QFont& font, const QFont& hitFont,
                   Qt::LayoutDirection direction)
    : before_(std::make_unique<Cell>(shownBefore(cells.before), font, direction)),
      hit_(std::make_unique<Cell>(shownAfter(cells.hit), hitFont, direction)),
      after_(std::make_unique<Cell>(shownAfter(cells.after), font, direction)),
      direction_(direction) {}

KwicLine::~KwicLine() = default;

QString KwicLine::beforeText() const { return before_->text; }
QString KwicLine::hitText() const { return hit_->text; }
QString KwicLine::afterText() const { return after_->text; }
qreal KwicLine::beforeWidth() const { return before_->width; }
qreal KwicLine::hitWidth() const { return hit_->width; }
qreal KwicLine::afterWidth() const { return after_->width; }

KwicPlacement KwicLine::place(const QRectF& box, const KwicColumns& columns) const {
  // Worked out as a line read left to right from x = 0; a mirrored line is then flipped.
  const qreal width = box.width();
  const qreal column = columns.before;
  const auto [beforeFrom, beforeTo] = visibleRange(column - before_->width, column, 0, column);
  const auto [hitFrom, hitTo] = visibleRange(column, column + hit_->width, 0, width);
  const auto [afterFrom, afterTo] =
      visibleRange(column + hit_->width, column + hit_->width + after_->width, 0, width);
  const auto onLine = [&](qreal from, qreal to) {
    const qreal left = direction_ == Qt::RightToLeft ? box.right() - to : box.left() + from;
    return QRectF(left, box.top(), to - from, box.height());
  };
  return {onLine(beforeFrom, beforeTo), onLine(hitFrom, hitTo), onLine(afterFrom, afterTo)};
}

void KwicLine::draw(QPainter& painter, const QRectF& box, const KwicColumns& columns) const {
  const KwicPlacement placement = place(box, columns);
  const bool mirrored = direction_ == Qt::RightToLeft;
  // Each text is drawn whole from the end that touches the hit, and clipped to its place.
  const auto drawCell = [&](const Cell& cell, const QRectF& where, bool alignedRight) {
    if (where.width() <= 0) return;
    const qreal left = alignedRight ? where.right() - cell.width : where.left();
    const qreal top = box.top() + (box.height() - cell.height) / 2;
    painter.save();
    painter.setClipRect(where, Qt::IntersectClip);
    cell.layout.draw(&painter, QPointF(left - cell.textLeft, top));
    painter.restore();
  };
  drawCell(*before_, placement.before, !mirrored);
  drawCell(*hit_, placement.hit, mirrored);
  drawCell(*after_, placement.after, mirrored);
}

KwicColumns measureColumns(const std::vector<KwicCells>& lines, const QFont& font,
                           const QFont& hitFont, Qt::LayoutDirection direction) {
  KwicColumns columns;
  for (const KwicCells& cells : lines) {
    const KwicLine line(cells, font, hitFont, direction);
    columns.before = std::max(columns.before, line.beforeWidth());
    columns.hitAndAfter = std::max(columns.hitAndAfter, line.hitWidth() + line.afterWidth());
  }
  return columns;
}

}  // namespace quillory
