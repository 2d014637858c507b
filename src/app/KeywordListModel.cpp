/*
 * Holds the keyword rows behind a Qt item view and turns them into cell text, colours, headings
 * and an order. show() replaces the rows and sort() reorders them in place, while data() reads
 * whatever order is current, so a row number holds only until the next of either. Text and value
 * are kept apart: cell() formats for display and for line(), and number() gives sorting the
 * unrounded figure.
 */
#include "app/KeywordListModel.h"

#include <QBrush>
#include <algorithm>

#include "base/EscapedPath.h"

namespace quillory {
namespace {

// The decimal sign is a point whatever the locale: 3.14159 gives 3.1416.
QString real(double value) { return QString::asprintf("%.4f", value); }

// The cell as text; also what sorting compares for the form column.
QString cell(const KeywordRow& row, int column) {
  const Keyword& k = row.keyword;
  switch (column) {
    case KeywordListModel::kForm:
      return QString::fromStdString(escapedPath(k.form));
    case KeywordListModel::kA:
      return QString::number(k.targetFrequency);
    case KeywordListModel::kAPerMillion:
      return real(k.targetPerMillion);
    case KeywordListModel::kB:
      return QString::number(k.referenceFrequency);
    case KeywordListModel::kBPerMillion:
      return real(k.referencePerMillion);
    case KeywordListModel::kLL:
      return real(k.logLikelihood);
    case KeywordListModel::kLogRatio:
      return real(k.logRatio);
    case KeywordListModel::kRange:
      return QString::number(row.dispersion.range);
    case KeywordListModel::kDP:
      return real(row.dispersion.dp);
  }
  return {};
}

// Works on full precision, so 0.00001 and 0.00002 sort apart though both show as 0.0000. The form
// column has no number and would yield 0; sort() compares it separately.
double number(const KeywordRow& row, int column) {
  const Keyword& k = row.keyword;
  switch (column) {
    case KeywordListModel::kA:
      return static_cast<double>(k.targetFrequency);
    case KeywordListModel::kAPerMillion:
      return k.targetPerMillion;
    case KeywordListModel::kB:
      return static_cast<double>(k.referenceFrequency);
    case KeywordListModel::kBPerMillion:
      return k.referencePerMillion;
    case KeywordListModel::kLL:
      return k.logLikelihood;
    case KeywordListModel::kLogRatio:
      return k.logRatio;
    case KeywordListModel::kRange:
      return static_cast<double>(row.dispersion.range);
    case KeywordListModel::kDP:
      return row.dispersion.dp;
  }
  return 0;
}

}  // namespace

KeywordListModel::KeywordListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

void KeywordListModel::show(std::vector<KeywordRow> rows) {
  beginResetModel();
  // The rows keep the order they arrive in; an earlier sort is not applied again.
  rows_ = std::move(rows);
  endResetModel();
}

int KeywordListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and the cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int KeywordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant KeywordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const KeywordRow& shown = row(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return cell(shown, index.column());
    case Qt::ForegroundRole:
      // The colour depends on the row alone, so all its cells share it.
      return QBrush(shown.keyword.positive() ? kPositive : kNegative);
    case Qt::TextAlignmentRole:
      return index.column() == kForm ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant KeywordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
    return headers_[section];
  return {};
}

void KeywordListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumns) return;
  emit layoutAboutToBeChanged();
  const bool up = order == Qt::AscendingOrder;
  // Descending order swaps the operands instead of reversing the result, so equal rows keep their
  // previous order both ways: sorting by kB and then by kA leaves rows of equal kA ordered by kB.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const KeywordRow& x, const KeywordRow& y) {
    if (column == kForm)
      return up ? x.keyword.form < y.keyword.form : y.keyword.form < x.keyword.form;
    return up ? number(x, column) < number(y, column) : number(y, column) < number(x, column);
  });
  emit layoutChanged();
}

QString KeywordListModel::line(const KeywordRow& row) {
  QStringList cells;
  for (int column = 0; column < kColumns; ++column) cells << cell(row, column);
  return cells.join('\t');
}

}  // namespace quillory
