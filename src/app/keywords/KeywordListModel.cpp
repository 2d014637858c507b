#include "app/keywords/KeywordListModel.h"

#include <QBrush>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string_view>

#include "base/EscapedPath.h"
#include "corpus/store/Collation.h"
#include "corpus/store/Locale.h"

namespace quillory {
namespace {

QString real(double value) { return QString::asprintf("%.4f", value); }

// A heading of several words on two lines, broken at the blank (or after the hyphen) nearest its
// middle.
QString onTwoLines(const QString& heading) {
  qsizetype best = -1;
  for (qsizetype i = 0; i + 1 < heading.size(); ++i) {
    if (heading[i] != ' ' && heading[i] != '-') continue;
    if (best < 0 || std::abs(2 * i - heading.size()) < std::abs(2 * best - heading.size()))
      best = i;
  }
  if (best <= 0) return heading;
  return heading[best] == ' ' ? heading.left(best) + '\n' + heading.mid(best + 1)
                              : heading.left(best + 1) + '\n' + heading.mid(best + 1);
}

// The cell as text.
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
  rows_ = std::move(rows);
  endResetModel();
}

int KeywordListModel::rowCount(const QModelIndex& parent) const {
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
      return QBrush(shown.keyword.positive() ? kPositive : kNegative);
    case Qt::TextAlignmentRole:
      return index.column() == kForm ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant KeywordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headers_.size())
    return onTwoLines(headers_[section]);
  return {};
}

void KeywordListModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumns) return;
  emit layoutAboutToBeChanged({}, VerticalSortHint);
  const bool up = order == Qt::AscendingOrder;
  // places[i]: the row that goes to row i.
  std::vector<std::size_t> places(rows_.size());
  std::iota(places.begin(), places.end(), std::size_t{0});
  if (column == kForm) {
    std::vector<std::string_view> forms;
    forms.reserve(rows_.size());
    for (const KeywordRow& shown : rows_) forms.push_back(shown.keyword.form);
    const std::vector<std::uint32_t> ranks = wordListRanks(forms, collationLocaleFromEnvironment());
    std::sort(places.begin(), places.end(), [&](std::size_t x, std::size_t y) {
      return up ? ranks[x] < ranks[y] : ranks[y] < ranks[x];
    });
  } else {
    std::stable_sort(places.begin(), places.end(), [&](std::size_t x, std::size_t y) {
      const double a = number(rows_[x], column), b = number(rows_[y], column);
      return up ? a < b : b < a;
    });
  }
  std::vector<KeywordRow> sorted;
  sorted.reserve(rows_.size());
  std::vector<int> newRow(rows_.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    sorted.push_back(std::move(rows_[places[i]]));
    newRow[places[i]] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  // The selection and the current row of a list stay on their keywords.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& old : before)
    after << index(newRow[static_cast<std::size_t>(old.row())], old.column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, VerticalSortHint);
}

QString KeywordListModel::line(const KeywordRow& row) {
  QStringList cells;
  for (int column = 0; column < kColumns; ++column) cells << cell(row, column);
  return cells.join('\t');
}

}  // namespace quillory
