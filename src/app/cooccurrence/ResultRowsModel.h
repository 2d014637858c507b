// ResultRowsModel: the rows of a result list (collocates, n-grams) for a list view: one heading
// per column and a function that gives the text of a cell. Column 0 is left-aligned, the others
// (numbers) right-aligned.
//
// It does not own the rows it shows: the cell function must stay valid, and what it reads
// unchanged, until the next show() or clear().
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <vector>

class QTreeView;
class QWidget;

namespace quillory {

class ResultRowsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Cell = std::function<QString(std::size_t row, int column)>;

  ResultRowsModel(QStringList headings, QObject* parent);

  // Replaces every row: `rows` rows whose cells `cell` gives.
  void show(std::size_t rows, Cell cell);
  void clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QStringList headings_;
  std::size_t rows_ = 0;
  Cell cell_;
};

// A list view on page for rows: whole rows selected, several at a time, nothing editable.
QTreeView* newResultList(ResultRowsModel* rows, QWidget* page);

// The rows selected in a list, in list order.
std::vector<std::size_t> selectedRows(const QTreeView& list);

}  // namespace quillory
