// KeywordListModel: the rows of the keywords tab: one keyword per row with its counts, measures and
// its range and DP in the target, sortable by any column. Positive keywords are drawn in green,
// negative ones in red (their log-likelihood also carries the minus sign).
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <vector>

#include "corpus/analysis/Dispersion.h"
#include "corpus/analysis/Keywords.h"

namespace quillory {

struct KeywordRow {
  Keyword keyword;
  DispersionMeasures dispersion;  // of the form in the target
};

class KeywordListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kForm, kA, kAPerMillion, kB, kBPerMillion, kLL, kLogRatio, kRange, kDP, kColumns };

  KeywordListModel(QStringList headers, QObject* parent);

  void show(std::vector<KeywordRow> rows);  // in the order given, until sorted by a header
  void clear() { show({}); }
  const KeywordRow& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
  const std::vector<KeywordRow>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The heading of a column on one line, as the export writes it; the list shows a heading of
  // several words on two or three short lines (headerData), so that the columns fit a narrow
  // window.
  QString heading(int column) const { return headers_.value(column); }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Stable: equal values keep their order; forms sort as the word list's alphabetical order
  // (wordListRanks). The selection and the current row of a view move with their keywords.
  void sort(int column, Qt::SortOrder order) override;

  // The row as the export and the clipboard write it: the cells joined by tabs, reals with four
  // decimals.
  static QString line(const KeywordRow& row);

  static inline const QColor kPositive{0x1b, 0x6e, 0x20};
  static inline const QColor kNegative{0xb0, 0x1c, 0x1c};

 private:
  QStringList headers_;
  std::vector<KeywordRow> rows_;
};

}  // namespace quillory
