/*
 * Holds the keyword rows and presents them to Qt views as a table that can be sorted in place.
 * cell() makes the text both for the display and for line(), so a list and its exported lines
 * agree, while sort() compares the unrounded values from number(), or collation ranks for forms.
 * Sorting reorders rows_ itself, so rows() and whatever is read from it follow the order last
 * chosen.
 */
#include "app/keywords/KeywordListModel.h"

#include <QBrush>
#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string_view>
#include <vector>

#include "base/EscapedPath.h"
#include "corpus/store/Collation.h"
#include "corpus/store/Locale.h"

namespace quillory {
namespace {

QString real(double value) { return QString::asprintf("%.4f", value); }

// The heading as a column shows it: several words on two lines, or on three when two would still
// leave a line of more than kLongestLine characters, broken at blanks (or after hyphens) so that
// the longest line is as short as it can be.
constexpr qsizetype kLongestLine = 12;

QString wrapped(const QString& heading) {
  std::vector<qsizetype> breaks;  // where a line may end: a blank, or just after a hyphen
  // The first and last characters are no candidates, so a blank or hyphen at either end cannot
  // make an empty line.
  for (qsizetype i = 1; i + 1 < heading.size(); ++i)
    if (heading[i] == ' ' || heading[i] == '-') breaks.push_back(i);
  if (breaks.empty()) return heading;
  // The lines of breaking at `at` (in order): a blank is dropped, a hyphen kept.
  const auto linesOf = [&](const std::vector<qsizetype>& at) {
    QStringList lines;
    qsizetype begin = 0;
    for (const qsizetype i : at) {
      // With "Log-Ratio" and a break at 3, the hyphen stays and the lines are "Log-" and "Ratio";
      // a blank at that place would be left out.
      lines << heading.mid(begin, heading[i] == ' ' ? i - begin : i + 1 - begin);
      begin = i + 1;
    }
    return lines << heading.mid(begin);
  };
  const auto longest = [](const QStringList& lines) {
    qsizetype most = 0;
    for (const QString& line : lines) most = std::max(most, line.size());
    return most;
  };
  QStringList best;
  for (const qsizetype i : breaks) {
    const QStringList lines = linesOf({i});
    // The strict comparison keeps the earliest break among equally good ones.
    if (best.isEmpty() || longest(lines) < longest(best)) best = lines;
  }
  // "Reference frequency per million" has breaks at 9, 19 and 23. The best two lines have 19
  // characters at most, which is over 12, so pairs are tried, and 9 with 19 gives lines of 9, 9
  // and 11. A heading with one break has no pair and keeps its two lines.
  if (longest(best) > kLongestLine) {
    for (std::size_t a = 0; a < breaks.size(); ++a) {
      for (std::size_t b = a + 1; b < breaks.size(); ++b) {
        const QStringList lines = linesOf({breaks[a], breaks[b]});
        if (longest(lines) < longest(best)) best = lines;
      }
    }
  }
  return best.join('\n');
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

// The value a numeric column sorts by, at full precision, so values that look equal at four
// decimals are still ordered. kForm has no case here because sort() ranks forms separately.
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
    return wrapped(headers_[section]);
  return {};
}

void KeywordListModel::sort(int column, Qt::SortOrder order) {
  // Column -1, which Qt uses for no sorting, leaves the rows in their present order.
  if (column < 0 || column >= kColumns) return;
  // This must be sent before any row moves, so that views can store their selection and current
  // row as persistent indexes.
  emit layoutAboutToBeChanged({}, VerticalSortHint);
  const bool up = order == Qt::AscendingOrder;
  // places[i]: the row that goes to row i.
  std::vector<std::size_t> places(rows_.size());
  std::iota(places.begin(), places.end(), std::size_t{0});
  if (column == kForm) {
    // These views point into the strings of rows_, so the ranks must be computed before the rows
    // are moved out below.
    std::vector<std::string_view> forms;
    forms.reserve(rows_.size());
    for (const KeywordRow& shown : rows_) forms.push_back(shown.keyword.form);
    const std::vector<std::uint32_t> ranks = wordListRanks(forms, collationLocaleFromEnvironment());
    std::sort(places.begin(), places.end(), [&](std::size_t x, std::size_t y) {
      return up ? ranks[x] < ranks[y] : ranks[y] < ranks[x];
    });
  } else {
    // Descending order swaps the operands instead of reversing the result, so ties keep their
    // earlier order in both directions. Sorting by range and then by DP thus leaves rows of equal
    // DP in range order.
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
    // newRow is the inverse of places: with places {2, 0, 1}, old row 2 becomes row 0 and newRow
    // is {1, 2, 0}.
    newRow[places[i]] = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  // The selection and the current row of a list stay on their keywords.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& old : before)
    after << index(newRow[static_cast<std::size_t>(old.row())], old.column());
  // The two lists are matched by position, so after must hold one index for each entry of before,
  // in the same order.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, VerticalSortHint);
}

// The form is written escaped, as the list shows it.
QString KeywordListModel::line(const KeywordRow& row) {
  QStringList cells;
  for (int column = 0; column < kColumns; ++column) cells << cell(row, column);
  return cells.join('\t');
}

}  // namespace quillory
