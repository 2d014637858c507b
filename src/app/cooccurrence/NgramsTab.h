// NgramsTab: the n-grams tab of the main window: the sizes, the anchor and its position, folding,
// the minimums and the order, the command that counts the n-grams on the session's worker and the
// list of them.
//
// It reaches the open corpus through the session and the catalogue, the dialogs, the settings and
// the status bar through the window's services; both and the page must outlive it. Its commands
// report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "corpus/analysis/Ngrams.h"
#include "corpus/search/HitBounds.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPoint;
class QSpinBox;
class QTreeView;
class QWidget;

namespace quillory {

class CorpusSession;
struct TabServices;
class ResultRowsModel;

class NgramsTab : public QObject {
  Q_OBJECT

 public:
  NgramsTab(CorpusSession& session, const TabServices& services, QWidget* page, QObject* parent);

  QSpinBox* sizeFrom;  // 2 to 8, never above sizeTo
  QSpinBox* sizeTo;
  QLineEdit* anchor;       // empty: no anchor
  QComboBox* anchorAt;     // its item data: an AnchorPosition
  QSpinBox* anchorNumber;  // the position counted from 1, for AnchorPosition::kNumbered
  QCheckBox* fold;
  QSpinBox* minFrequency;
  QSpinBox* minRange;
  QComboBox* order;  // its item data: an NgramOrder
  QTreeView* list;

  // Counts the n-grams for the options above, as a long operation on the session's worker, and
  // shows them with their number in the status bar. A stop or a failure keeps the list as it was.
  // Warns with no corpus and for an anchor that does not compile (naming the position).
  void countNgrams();
  // Empties the list (the corpus has changed).
  void clear();
  // The n-grams of the selected rows, in list order, as "ngram<TAB>freq<TAB>range" lines.
  QString copySelection() const;
  // Writes the shown list to a file that the user names, one "ngram<TAB>freq<TAB>range" line per
  // n-gram, as quillory-cli ngrams prints them. Warns with no corpus.
  void exportList();
  QMenu* popupMenu(const QPoint& globalPos);

 signals:
  // An n-gram asks for its concordance lines.
  void concordanceRequested(const QString& expression, HitBounds bounds, bool ignoreCase);

 private:
  void requestConcordanceOfRow(int row);

  CorpusSession& session_;
  const TabServices& services_;
  ResultRowsModel* rows_;
  bool shownFolded_ = false;  // the folding of the shown list
  NgramList shown_;
};

}  // namespace quillory
