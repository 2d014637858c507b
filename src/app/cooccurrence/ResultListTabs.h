// What the tabs of a result list computed from the token index (collocates, n-grams) share: their
// spin boxes, the page with the list beside its options (the keywords tab's too), the context menu
// of the list, the long operation that runs their analysis, the clipboard text of the selected
// rows and the export. Each tab keeps its own widgets and its own shown result; these parts hold
// no state.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/Tab.h"

class QMenu;
class QPoint;
class QSpinBox;
class QTreeView;
class QWidget;

namespace quillory {

class CorpusSession;
class Progress;
class TokenIndex;
struct TabServices;

// A spin box on parent from lowest to highest, showing value, that selects its text when it gains
// the focus (selectAllOnFocus).
QSpinBox* newSpinBox(int lowest, int highest, int value, QWidget* parent);

// Lays out page: the list, taking the spare width, left of the options, which stand at the top
// with their labels wrapped (wrapOptionLabels); call it once the options are made.
void layOutListBesideOptions(QWidget* page, QWidget* list, QWidget* options);

// The context menu of a result list at globalPos: copying the selected rows, and the concordance
// of the current row through concordanceOfCurrentRow.
QMenu* resultListMenu(const TabServices& services, const QPoint& globalPos,
                      std::function<void()> concordanceOfCurrentRow);

// Runs analyse on the open corpus's token index (made first if the corpus has changed since) as
// the session's long operation; the session must have a corpus open. analyse runs on the worker
// thread and may touch nothing but what it captured. When the operation has ended, on the GUI
// thread: after a result, show runs, list scrolls to its top and tab becomes current; after a stop,
// the status bar says so; after any other failure (an expression that does not compile ...), a
// warning box names it. After a stop or a failure the list stays as it was: it still is the
// result of its options on the corpus as it is. Does nothing while another long operation runs.
void analyseTokenIndex(CorpusSession& session, const TabServices& services, QTreeView& list,
                       Tab tab,
                       std::function<void(const TokenIndex& index, Progress& progress)> analyse,
                       std::function<void()> show);

// The lines of the rows selected in list, in list order, joined by line feeds.
QString selectedLines(const QTreeView& list,
                      const std::function<std::string(std::size_t row)>& line);

// Writes the lines that `lines` gives, each ended by a line end, to a .csv file that the user
// names, and says so with the catalogue text doneKey. Warns with no corpus; does nothing while a
// long operation runs.
void exportResultLines(CorpusSession& session, const TabServices& services,
                       const std::function<std::vector<std::string>()>& lines, const char* doneKey);

}  // namespace quillory
