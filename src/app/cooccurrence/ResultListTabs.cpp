// The parts of the collocates and n-grams tabs that they share.
#include "app/cooccurrence/ResultListTabs.h"

#include <QHBoxLayout>
#include <QSpinBox>
#include <QStringList>
#include <QTreeView>
#include <exception>
#include <utility>

#include "app/CorpusSession.h"
#include "app/TabServices.h"
#include "app/cooccurrence/ResultRowsModel.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/TokenIndex.h"
#include "widgets/OptionsPanel.h"
#include "widgets/SelectOnFocus.h"

namespace quillory {

// The range must be set before the value: a new QSpinBox goes from 0 to 99 and would clamp a value
// of 500 to 99.
QSpinBox* newSpinBox(int lowest, int highest, int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(lowest, highest);
  box->setValue(value);
  selectAllOnFocus(box);
  return box;
}

void layOutListBesideOptions(QWidget* page, QWidget* list, QWidget* options) {
  wrapOptionLabels(options);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(5);
  row->addWidget(list, 1);
  row->addWidget(options, 0, Qt::AlignTop);
}

// The copy entry holds services by reference, so services must outlive the menu.
QMenu* resultListMenu(const TabServices& services, const QPoint& globalPos,
                      std::function<void()> concordanceOfCurrentRow) {
  return services.popupMenu(globalPos, {{"FTkopieren", [&services] { services.copy2clipboard(); }},
                                        {"FTsuchKonk", std::move(concordanceOfCurrentRow)}});
}

// The index comes from the session's cache and reports to the same progress as the analysis, so
// making it is part of the one long operation. The callbacks are moved into the job because they
// run after this call's own parameters may be gone; session, services and list are held by
// reference and must live until the operation has ended.
void analyseTokenIndex(CorpusSession& session, const TabServices& services, QTreeView& list,
                       Tab tab,
                       std::function<void(const TokenIndex& index, Progress& progress)> analyse,
                       std::function<void()> show) {
  session.runAnalysis(
      [analyse = std::move(analyse)](Korpus& korpus, TokenIndexCache& indexes, Progress& progress) {
        analyse(indexes.of(korpus, &progress), progress);
      },
      [&session, &services, &list, tab, show = std::move(show)](std::exception_ptr failure) {
        // True means that a stop or failure has been reported; leaving here skips show, so the
        // list, its scroll position and the current tab stay.
        if (session.showsFailureOfAnalysis(failure)) return;
        show();
        list.scrollToTop();
        services.showTab(tab);
      });
}

// Joining puts no line feed after the last row, and an empty selection gives an empty string.
QString selectedLines(const QTreeView& list,
                      const std::function<std::string(std::size_t row)>& line) {
  QStringList lines;
  for (std::size_t row : selectedRows(list)) lines << QString::fromStdString(line(row));
  return lines.join('\n');
}

// The lines function is called only once a corpus is known to be open, so a refused export does
// not build them.
void exportResultLines(CorpusSession& session, const TabServices& services,
                       const std::function<std::vector<std::string>()>& lines,
                       const char* doneKey) {
  session.runsExclusively([&session, &services, &lines, doneKey] {
    if (!session.korpus()) {
      services.warnError(services.text("ErrNoKorp"));
      return;
    }
    services.exportLines("csv", lines(), doneKey);
  });
}

}  // namespace quillory
