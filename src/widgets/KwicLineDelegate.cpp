/*
 * Draws a list row in two layers: the view's style paints the item without text, then a KwicLine
 * built for that one call paints the three cells over it. Measuring and painting share hitFont(),
 * the direction and the cells read from the model's roles, so widths from measureRows() match what
 * is drawn. measureRows() only returns its result; the caller hands it to setColumns(), and
 * paint() and sizeHint() work from the columns stored there.
 */
#include "widgets/KwicLineDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace quillory {
namespace {

constexpr int kTextMargin = 4;  // pixels between an item's edge and its line

}  // namespace

KwicLineDelegate::KwicLineDelegate(int beforeRole, int hitRole, int afterRole, QObject* parent)
    : QStyledItemDelegate(parent),
      beforeRole_(beforeRole),
      hitRole_(hitRole),
      afterRole_(afterRole) {}

KwicCells KwicLineDelegate::cells(const QModelIndex& index) const {
  return {index.data(beforeRole_).toString(), index.data(hitRole_).toString(),
          index.data(afterRole_).toString()};
}

QFont KwicLineDelegate::hitFont(const QFont& font) const {
  QFont hit = font;
  if (hitMarked_) hit.setBold(true);
  return hit;
}

KwicColumns KwicLineDelegate::measureRows(const QAbstractItemModel& model,
                                          const std::vector<int>& rows, const QFont& font) const {
  std::vector<KwicCells> lines;
  lines.reserve(rows.size());
  // Rows are looked up in column 0 under the model's root.
  for (const int row : rows) lines.push_back(cells(model.index(row, 0)));
  return measureColumns(lines, font, hitFont(font), direction_);
}

QRectF KwicLineDelegate::lineBox(const QRect& itemRect) {
  return QRectF(itemRect).adjusted(kTextMargin, 0, -kTextMargin, 0);
}

int KwicLineDelegate::lineWidth() const {
  // Rounded up so that a fraction of a pixel is not lost: columns of 100.2 pixels give 101, and
  // 109 with both margins.
  return static_cast<int>(std::ceil(columns_.total())) + 2 * kTextMargin;
}

void KwicLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // The style would otherwise draw the item's own text beneath the line.
  item.text.clear();
  const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

  const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (item.state & QStyle::State_Active) ? QPalette::Normal
                                                                           : QPalette::Inactive;
  const QPalette::ColorRole role =
      (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
  painter->save();
  // Set before draw(), which uses the painter's pen; save() and restore() keep it from the next
  // item.
  painter->setPen(item.palette.color(group, role));
  const KwicLine line(cells(index), item.font, hitFont(item.font), direction_);
  line.draw(*painter, lineBox(item.rect), columns_);
  painter->restore();
}

QSize KwicLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // The height of one line of text in the hit's font; the width of the columns.
  item.text = shownAfter(index.data(hitRole_).toString());
  item.font = hitFont(item.font);
  const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  // Only the height of this size is used, so the width of the hit does not matter here.
  const QSize oneLine =
      style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
  return QSize(lineWidth(), oneLine.height());
}

}  // namespace quillory
