// The parts of the collocates and n-grams tabs that they share.
#include "app/ResultListTabs.h"

#include <QHBoxLayout>
#include <QSpinBox>
#include <QStringList>
#include <QTreeView>
#include <exception>
#include <utility>

#include "app/CorpusSession.h"
#include "app/Gui.h"
#include "app/OptionsPanel.h"
#include "app/ResultRowsModel.h"
#include "app/SelectOnFocus.h"
#include "app/Worker.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/TokenIndex.h"

namespace quillory {

// The range has to come before the value: a new QSpinBox spans 0 to 99, so setting 500 first would
// leave 99. A value outside the given range is moved to the nearer bound.
QSpinBox* newSpinBox(int lowest, int highest, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(lowest, highest);
  box->setValue(value);
  selectAllOnFocus(box);
  return box;
}

// The page must not have a layout yet. The list takes all spare width through its stretch of 1,
// while the options keep their own width and stay at the top.
void layOutListBesideOptions(QWidget* page, QWidget* list, QWidget* options) {
  wrapOptionLabels(options);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(5);
  row->addWidget(list, 1);
  row->addWidget(options, 0, Qt::AlignTop);
}

QMenu* resultListMenu(GUI& gui, const QPoint& globalPos,
                      std::function<void()> concordanceOfCurrentRow) {
  return gui.popupMenu(globalPos, {{"FTkopieren", [&gui] { gui.copy2clipboard(); }},
                                   {"FTsuchKonk", std::move(concordanceOfCurrentRow)}});
}

// Needs an open corpus, since the pointer is dereferenced at once. The index is fetched inside the
// long operation, with the worker receiving its progress, and then handed to analyse. The
// callbacks are moved into the two steps; gui and list are held by reference and must exist until
// the completion step has run.
void analyseTokenIndex(GUI& gui, QTreeView& list, Tab tab,
                       std::function<void(const TokenIndex& index, Progress& progress)> analyse,
                       std::function<void()> show) {
  Korpus& korpus = *gui.session().korpus();
  TokenIndexCache& indexes = gui.session().tokenIndexes();
  Worker& worker = gui.session().worker();
  gui.session().runLongOperation(
      [&korpus, &indexes, &worker, analyse = std::move(analyse)] {
        analyse(indexes.of(korpus, &worker), worker);
      },
      [&gui, &list, tab, show = std::move(show)](std::exception_ptr failure) {
        // After a failure show is skipped, so the list keeps its earlier rows and the current tab
        // stays.
        if (gui.session().showsFailureOfAnalysis(failure)) return;
        show();
        list.scrollToTop();
        gui.showTab(tab);
      });
}

// Lines are separated by line breaks with none after the last; without a selection the result is
// empty.
QString selectedLines(const QTreeView& list,
                      const std::function<std::string(std::size_t row)>& line) {
  QStringList lines;
  for (std::size_t row : selectedRows(list)) lines << QString::fromStdString(line(row));
  return lines.join('\n');
}

void exportResultLines(GUI& gui, const std::function<std::vector<std::string>()>& lines,
                       const char* doneKey) {
  gui.session().runsExclusively([&gui, &lines, doneKey] {
    if (!gui.session().korpus()) {
      gui.warnError(gui.text("ErrNoKorp"));
      return;
    }
    // The lines are produced here, after the corpus check, so the callback may rely on an open
    // corpus.
    gui.exportLines("csv", lines(), doneKey);
  });
}

}  // namespace quillory
