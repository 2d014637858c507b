#include "app/ConcordanceRows.h"

namespace quillory {

QString concordanceRowText(const ConcLine& line, bool mark, const QString& markL,
                           const QString& markR) {
  const QString hit = QString::fromUtf8(line.treffer());
  QString row = QString::fromUtf8(line.links());
  if (mark)
    row += markL + hit.toUpper() + markR;
  else
    row += hit;
  row += QString::fromUtf8(line.rechts());
  row.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return row;
}

ConcordanceRows::ConcordanceRows(const QString& heading, QObject* parent)
    : QAbstractListModel(parent), heading_(heading) {}

void ConcordanceRows::setLines(const std::vector<ConcLine>& lines, bool mark, const QString& markL,
                               const QString& markR) {
  beginResetModel();
  rows_.clear();
  rows_.reserve(static_cast<qsizetype>(lines.size()));
  for (const ConcLine& line : lines) rows_.append(concordanceRowText(line, mark, markL, markR));
  endResetModel();
}

void ConcordanceRows::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int ConcordanceRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ConcordanceRows::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size()) return {};
  return rows_[index.row()];
}

QVariant ConcordanceRows::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return heading_;
  return {};
}

}  // namespace quillory
