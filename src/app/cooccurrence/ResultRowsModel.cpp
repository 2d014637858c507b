/*
 * Adapts a result held elsewhere to Qt's model interface, keeping only the headings, a row count
 * and a function that makes the text of a cell on demand. A tab calls show with the count and the
 * function; the view then asks rowCount and data for what it paints. Each change is a full model
 * reset, so selection and current row do not survive it. The list made here shows rows in model
 * order, which lets the selected row numbers serve as indexes into the tab's result.
 */
#include "app/cooccurrence/ResultRowsModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>
#include <utility>

namespace quillory {

ResultRowsModel::ResultRowsModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)) {}

// Count and function change together between begin and end of the reset, so the view never sees
// the new count with the old function.
void ResultRowsModel::show(std::size_t rows, Cell cell) {
  beginResetModel();
  rows_ = rows;
  cell_ = std::move(cell);
  endResetModel();
}

// The empty function would throw if called, but with 0 rows data returns before reaching it.
void ResultRowsModel::clear() { show(0, nullptr); }

// A valid parent is a cell, and cells have no children: answering 0 keeps the tree view flat.
int ResultRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_);
}

int ResultRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_) return {};
  if (role == Qt::DisplayRole) return cell_(static_cast<std::size_t>(index.row()), index.column());
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter |
                               (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight));
  return {};
}

QVariant ResultRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= headings_.size())
    return {};
  return headings_[section];
}

QTreeView* newResultList(ResultRowsModel* rows, QWidget* page) {
  auto* list = new QTreeView(page);
  list->setModel(rows);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  // Lets the view measure one row instead of all of them, which matters for long lists.
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list->header()->setStretchLastSection(false);
  // The mode for all columns must come before the one for column 0, which it would otherwise
  // overwrite. The form takes the spare width, the numbers only what they need.
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  return list;
}

// Qt promises no order for the selected rows, so they are sorted into list order here.
std::vector<std::size_t> selectedRows(const QTreeView& list) {
  std::vector<std::size_t> rows;
  for (const QModelIndex& row : list.selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(row.row()));
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace quillory
