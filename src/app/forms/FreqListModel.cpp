/*
 * Serves a frequency list to Qt views as a flat two-column table. show() swaps in the entries and
 * the retrograde flag together inside a model reset, and data() then works out text and alignment
 * from them on request.
 */
#include "app/forms/FreqListModel.h"

#include "base/EscapedPath.h"

namespace quillory {

FreqListModel::FreqListModel(QStringList headings, QObject* parent)
    : QAbstractTableModel(parent), headings_(std::move(headings)) {}

void FreqListModel::show(std::vector<FreqEntry> entries, bool retrograde) {
  beginResetModel();
  entries_ = std::move(entries);
  retrograde_ = retrograde;
  endResetModel();
}

// Going through show() gives the views their reset; the retrograde flag is passed back unchanged.
void FreqListModel::clear() { show({}, retrograde_); }

int FreqListModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent counts zero.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int FreqListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant FreqListModel::data(const QModelIndex& index, int role) const {
  // The row check must come before entry(), which indexes the vector without one.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FreqEntry& row = entry(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return index.column() == 0 ? QString::fromStdString(escapedPath(row.form))
                                 : QString::number(row.freq);
    case Qt::TextAlignmentRole:
      if (index.column() == 1) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int((retrograde_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant FreqListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= headings_.size())
    return {};
  return headings_[section];
}

}  // namespace quillory
