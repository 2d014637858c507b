// CollocatesTab: the collocates tab of the main window: the node and window, folding, the stop
// list, the minimums and the order, the command that finds the collocates on the session's worker
// and the list of them, sortable by each column.
//
// It reaches the open corpus through the session and the catalogue, the dialogs, the settings and
// the status bar through the window's services; both and the page must outlive it. Its commands
// report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QString>

#include "corpus/analysis/Collocates.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPoint;
class QMenu;
class QSpinBox;
class QTreeView;
class QWidget;

namespace quillory {

class CorpusSession;
struct TabServices;
class ResultRowsModel;

class CollocatesTab : public QObject {
  Q_OBJECT

 public:
  CollocatesTab(CorpusSession& session, const TabServices& services, QWidget* page,
                QObject* parent);

  QLineEdit* node;       // the node expression
  QSpinBox* windowLeft;  // 0 to 50 tokens each
  QSpinBox* windowRight;
  QCheckBox* fold;          // forms lower-cased, the node matched ignoring case
  QLineEdit* stopListPath;  // empty: no stop list
  QSpinBox* minObserved;
  QSpinBox* minFrequency;
  QComboBox* sortBy;  // its item data: a CollocateMeasure; choosing one orders the shown list
  QTreeView* list;

  // Finds the collocates for the options above, as a long operation on the session's worker, and
  // shows them with the totals in the status bar. A node that matches no token empties the list and
  // says so in the status bar. A stop or a failure keeps the list as it was. Warns with no corpus,
  // an empty node, a window of 0 and 0, a stop list that cannot be read or is not UTF-8 (naming the
  // file), a node that does not compile (naming the position).
  void findCollocates();
  // Empties the list (the corpus has changed).
  void clear();
  // Asks for the stop list file through the dialogs and puts its path into stopListPath.
  void chooseStopList();
  // Orders the shown list by a column (its heading clicked): a column clicked again turns its
  // order round; a newly clicked one starts descending, the form column ascending. An undefined
  // LL stays after every number; ties go by O descending, then by form in code-point order.
  void sortByColumn(int column);
  // Orders the shown list by the measure that sortBy shows, as a new search would.
  void sortByChosenMeasure();
  // The collocates of the selected rows, in list order, as tab-separated lines of the export.
  QString copySelection() const;
  // Writes the shown list to a file that the user names: the header line and one tab-separated
  // line per collocate, as quillory-cli colloc prints them. Warns with no corpus.
  void exportList();
  QMenu* popupMenu(const QPoint& globalPos);

 signals:
  // A collocate asks for its concordance lines: one for each pair of a node token and a token of
  // it that its O counts in the list that options made.
  void concordanceRequested(const CollocateOptions& options, const QString& collocate);

 private:
  void showCollocates(CollocateOptions options, CollocateResult result);
  void showRows();
  void requestConcordanceOfRow(int row);

  CorpusSession& session_;
  const TabServices& services_;
  ResultRowsModel* rows_;
  CollocateOptions shownOptions_;  // of the shown list
  CollocateResult shown_;
  int sortColumn_;  // the column of the shown order and its direction
  bool descending_ = true;
};

}  // namespace quillory
