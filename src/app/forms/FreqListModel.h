// FreqListModel: the rows of the word forms list, one per FreqEntry of a frequency list, with the
// form in column 0 and the count in column 1. It keeps its own copy of the entries, so the list
// stays as shown when the store drops its results.
//
// The count column is right-aligned, as numbers are in every list; the form column is right-aligned
// for a retrograde list, so that forms with the same ending line up, and left-aligned otherwise.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

#include "corpus/Korpus.h"

namespace quillory {

class FreqListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // headings: the texts above the two columns.
  FreqListModel(QStringList headings, QObject* parent);

  // Replaces every row by the entries, in their order.
  void show(std::vector<FreqEntry> entries, bool retrograde);
  void clear();
  // The entry of a row; `row` must be below rowCount().
  const FreqEntry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
  // Every entry, in the order of the rows.
  const std::vector<FreqEntry>& entries() const { return entries_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QStringList headings_;
  std::vector<FreqEntry> entries_;
  bool retrograde_ = false;
};

}  // namespace quillory
