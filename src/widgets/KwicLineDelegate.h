// KwicLineDelegate: draws the rows of a one-column list as concordance lines (KwicLine): the
// texts of the three cells come from three item data roles of the model, the hits of all rows in
// one column at the same distance from the edge the lines read from.
//
// The delegate is told the direction of the lines, whether the hit is marked (drawn in bold) and
// the columns (usually measureRows() of the rows); it draws every row with them, so that a row
// wider than the columns is cut at its outer ends and never moves the hit column. Selection, focus
// and hover are drawn by the view's style as for any item.
#pragma once

#include <QStyledItemDelegate>
#include <vector>

#include "widgets/KwicLine.h"

namespace quillory {

class KwicLineDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // The roles of the model that hold the context before the hit, the hit and the context after.
  KwicLineDelegate(int beforeRole, int hitRole, int afterRole, QObject* parent);

  void setDirection(Qt::LayoutDirection direction) { direction_ = direction; }
  Qt::LayoutDirection direction() const { return direction_; }
  void setHitMarked(bool marked) { hitMarked_ = marked; }
  bool hitMarked() const { return hitMarked_; }
  void setColumns(const KwicColumns& columns) { columns_ = columns; }
  const KwicColumns& columns() const { return columns_; }

  // The cells of a row of the model.
  KwicCells cells(const QModelIndex& index) const;
  // The font of the hit for a font of the contexts.
  QFont hitFont(const QFont& font) const;
  // The columns that fit the given rows of the model, laid out in `font` and the direction.
  KwicColumns measureRows(const QAbstractItemModel& model, const std::vector<int>& rows,
                          const QFont& font) const;
  // The line's box within an item's rectangle: the rectangle less the margins of the text.
  static QRectF lineBox(const QRect& itemRect);
  // The width an item needs for the columns.
  int lineWidth() const;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int beforeRole_;
  int hitRole_;
  int afterRole_;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;
  bool hitMarked_ = false;
  KwicColumns columns_;
};

}  // namespace quillory
