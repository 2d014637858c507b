// The concordance tab of the GUI: the search field, the list of concordance lines with its context
// menu, the options of the search, the search itself and the query builder.
#include "app/ConcordanceTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ClickHooks.h"
#include "app/ConcordanceRows.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/Gui.h"
#include "app/ListViewHooks.h"
#include "app/NumberStepBox.h"
#include "app/OptionsPanel.h"
#include "app/QueryEditor.h"
#include "corpus/Concordance.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// The label after a width box, with the box on its left.
QHBoxLayout* boxWithLabel(QWidget* box, QLabel* label) {
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  // The stretch of 1 hands the spare width to the label, so the box stays at the left edge. The
  // row has no parent yet; the layout it is added to takes ownership.
  row->addWidget(label, 1);
  return row;
}

// Lets the one column grow to the longest row, so that the list scrolls sideways instead of cutting
// lines off; the column still fills the list when every row is shorter.
void fitColumnToLongestRow(QTreeView& list, const ConcordanceRows& rows) {
  if (rows.rowCount() == 0) {
    list.header()->setMinimumSectionSize(-1);  // the style's default
    return;
  }
  // Applies the style and its font first, as the metrics read below would otherwise be those of an
  // unpolished widget.
  list.ensurePolished();
  const int padding = 2 * list.fontMetrics().averageCharWidth();
  // The model picks the longest row by counting UTF-16 units, so only that one row is built and
  // measured in pixels, however many lines there are.
  list.header()->setMinimumSectionSize(list.fontMetrics().horizontalAdvance(rows.longestRowText()) +
                                       padding);
}

}  // namespace

// Builds the page in the order search row, list, options, then joins them in one layout. The
// widgets belong to the page, while the row model belongs to the tab, since a view does not own
// its model.
ConcordanceTab::ConcordanceTab(GUI& gui, QWidget* page) : QObject(&gui), gui_(gui) {
  page->setObjectName("conctab");

  suchwort = new QLineEdit(page);
  // Room for 40 average characters and 8 pixels more: at 7 pixels a character, 40 * 7 + 8 = 288
  // pixels.
  suchwort->setFixedWidth(suchwort->fontMetrics().averageCharWidth() * 40 + 8);
  auto* searchButton = new QPushButton(gui_.text("CTsuchen"), page);
  auto* queryButton = new QPushButton(gui_.text("CTmachQuery"), page);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(suchwort);
  searchRow->addWidget(searchButton);
  searchRow->addWidget(queryButton);
  searchRow->addStretch(1);

  konkRows = new ConcordanceRows(gui_.text("ConcTab"), this);
  konkliste = new QTreeView(page);
  konkliste->setModel(konkRows);
  konkliste->setRootIsDecorated(false);
  // With equal heights the view need not measure each row, which matters for lists of very many
  // lines.
  konkliste->setUniformRowHeights(true);
  konkliste->setItemsExpandable(false);
  konkliste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  konkliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  konkliste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  konkliste->header()->setSectionsClickable(false);
  // Both setLines and clear of the model end in a reset, so the column is fitted after each fill
  // and goes back to the style's default when the list is emptied.
  connect(konkRows, &QAbstractItemModel::modelReset, this,
          [this] { fitColumnToLongestRow(*konkliste, *konkRows); });
  new ListViewHooks(
      konkliste, this, [this] { gui_.statusAktualisieren(); },
      [this](const QPoint& where) { KonkTabPopup(where); });
  new ClickHooks(
      konkliste, this, [this](const QPoint&) { emit citationRequested(); }, nullptr);

  auto* options = new QGroupBox(gui_.text("CTOptionen"), page);
  konkGanzewoerter = new QCheckBox(gui_.text("CTganzWort"), options);
  konkGrossklein = new QCheckBox(gui_.text("CTignGross"), options);
  markKonk = new QCheckBox(gui_.text("CTmarkSuch"), options);
  markKonk->setChecked(true);
  konkContextL = new NumberStepBox(
      10, 100, 10, 4, QString::fromStdString(gui_.settings().get("konkContextL")), options);
  konkContextR = new NumberStepBox(
      10, 100, 10, 4, QString::fromStdString(gui_.settings().get("konkContextR")), options);
  auto* optionColumn = new QVBoxLayout(options);
  optionColumn->addWidget(konkGanzewoerter);
  optionColumn->addWidget(konkGrossklein);
  optionColumn->addWidget(markKonk);
  optionColumn->addLayout(boxWithLabel(konkContextL, new QLabel(gui_.text("CTcontextL"), options)));
  optionColumn->addLayout(boxWithLabel(konkContextR, new QLabel(gui_.text("CTcontextR"), options)));
  auto* sortChoices = new QButtonGroup(options);
  for (const auto& [key, value] : {std::pair{"CTsortAlpha", "alpha"},
                                   std::pair{"CTsortR", "rechts"}, std::pair{"CTsortL", "links"}}) {
    auto* choice = new QRadioButton(gui_.text(key), options);
    // Set before the connection below, so the initial choice does not run the slot. If
    // sortModusKonk equals none of the three values, no button starts checked and a search still
    // uses it unchanged.
    choice->setChecked(sortModusKonk == value);
    sortChoices->addButton(choice);
    optionColumn->addWidget(choice);
    connect(choice, &QRadioButton::toggled, this, [this, mode = QString(value)](bool on) {
      // A change of choice toggles two buttons, the old one off and the new one on; only the one
      // going on may store its mode.
      if (on) sortModusKonk = mode;
    });
  }
  auto* refreshButton = new QPushButton(gui_.text("CTaktualisier"), options);
  optionColumn->addWidget(refreshButton);

  auto* listAndOptions = new QHBoxLayout;
  listAndOptions->addWidget(konkliste, 1);
  listAndOptions->addWidget(options, 0, Qt::AlignTop);
  wrapOptionLabels(options);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(5, 5, 5, 5);
  column->addLayout(searchRow);
  column->addLayout(listAndOptions, 1);

  connect(suchwort, &QLineEdit::returnPressed, this, [this] { zeigKonkordanz(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { zeigKonkordanz(); });
  connect(refreshButton, &QPushButton::clicked, this, [this] { zeigKonkordanz(); });
  connect(queryButton, &QPushButton::clicked, this, [this] { QueryDialog(); });
}

// The copy entry goes through GUI::copy2clipboard, which comes back to concordanceSelectionText
// when this tab is the current one.
QMenu* ConcordanceTab::KonkTabPopup(const QPoint& globalPos) {
  return gui_.popupMenu(globalPos, {{"CTkopieren", [this] { gui_.copy2clipboard(); }},
                                    {"CTzeigZitat", [this] { emit citationRequested(); }}});
}

QString ConcordanceTab::concordanceSelectionText() const {
  QModelIndexList selected = konkliste->selectionModel()->selectedRows();
  // The selection model gives the rows in no promised order. Sorting puts them as the list shows
  // them: rows 7 and 2 are copied as 2, then 7.
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList rows;
  // Takes the text as displayed, with padding and hit marks. Without a selection the result is an
  // empty string.
  for (const QModelIndex& row : selected) rows << konkRows->rowText(row.row());
  return rows.join('\n');
}

// The row of the current item, which Qt keeps apart from the selection; -1 when there is none, so
// callers must test it before using it as an index into concListe.
int ConcordanceTab::focusedRow() const {
  const QModelIndex focus = konkliste->currentIndex();
  return focus.isValid() ? focus.row() : -1;
}

void ConcordanceTab::clear() { konkRows->clear(); }

void ConcordanceTab::focusSearchField() {
  // The tab comes to the front first, so that the field is visible when it gets the focus.
  // Selecting its text lets the next typing replace the old term.
  gui_.showTab(Tab::Concordance);
  suchwort->setFocus(Qt::ShortcutFocusReason);
  suchwort->selectAll();
}

// Warns the user itself when no corpus is open, so a caller only has to return.
bool ConcordanceTab::haveCorpus() {
  if (gui_.korpus) return true;
  gui_.warnError(gui_.text("ErrNoKorp"));
  return false;
}

void ConcordanceTab::zeigKonkordanz() {
  gui_.runsExclusively([this] {
    if (!haveCorpus()) return;
    QString term;
    // Started from the word forms tab, the search takes the focused form instead of the search
    // field, and looks for whole words because a form is one. An unset focusedWordForm leaves the
    // term empty.
    if (gui_.currentTab() == Tab::WordForms) {
      konkGanzewoerter->setChecked(true);
      if (focusedWordForm) term = focusedWordForm();
    } else {
      term = suchwort->text();
    }
    // An empty term is no error: it empties the list without asking the store.
    if (term.isEmpty())
      konkRows->clear();
    else
      searchConcordance(term);
  });
}

void ConcordanceTab::searchQuery(const QString& expression, bool wholeWord, bool ignoreCase) {
  gui_.runsExclusively([this, expression, wholeWord, ignoreCase] {
    if (!haveCorpus()) return;
    // The values go into the widgets first because searchConcordance reads its options from there,
    // and so the page shows what was searched for.
    suchwort->setText(expression);
    konkGanzewoerter->setChecked(wholeWord);
    konkGrossklein->setChecked(ignoreCase);
    searchConcordance(expression);
  });
}

// Copies the options out of the widgets into plain values here on the GUI thread, because the job
// runs on the worker, where widgets must not be touched. Call it with a corpus open and from
// within runsExclusively, as the three callers do. It returns before the search has ended; the
// second function passed below fills the list.
void ConcordanceTab::searchConcordance(const QString& term) {
  gui_.status->set(gui_.text("StatusSuchKonk"));
  const std::string such = term.toStdString();
  const int ganzWort = konkGanzewoerter->isChecked() ? 1 : 0;
  const int grossklein = konkGrossklein->isChecked() ? 1 : 0;
  const std::string widthL = konkContextL->text().toStdString();
  const std::string widthR = konkContextR->text().toStdString();
  const std::string sort = sortModusKonk.toStdString();
  const int mark = markKonk->isChecked() ? 1 : 0;
  // The reference stays good for the whole job, since commands that replace the corpus are refused
  // while a long operation runs.
  Korpus& korpus = *gui_.korpus;
  gui_.runLongOperation(
      [&korpus, such, ganzWort, grossklein, widthL, widthR, sort, mark] {
        korpus.getWordConc(such, ganzWort, grossklein, widthL, widthR, sort, mark);
      },
      [this, term, mark,
       leftWidth = concordanceWidths(widthL, widthR).first](std::exception_ptr failure) {
        // The rows are the store's lines: a failure other than a stop has emptied those.
        if (failure && !isStop(failure)) konkRows->clear();
        // After a stop or a failure the search field and the current tab stay as they were; after
        // a stop the previous rows do too.
        if (gui_.showsFailureOfAnalysis(failure)) return;
        const std::vector<ConcLine>& lines = gui_.korpus->concListe;
        // Set only on success. A term that came from the word forms tab reaches the search field
        // here.
        suchwort->setText(term);
        // mark and leftWidth are the values the search ran with, not the present state of the
        // widgets, so the padding fits the contexts found even if the boxes were changed
        // meanwhile.
        konkRows->setLines(
            lines, mark == 1, QString::fromStdString(gui_.settings().get("konkMarkL")),
            QString::fromStdString(gui_.settings().get("konkMarkR")), static_cast<int>(leftWidth));
        konkliste->scrollToTop();
        gui_.showTab(Tab::Concordance);
        gui_.status->set(gui_.catalogue().format("StatusTreffer", {lines.size()}));
      });
}

// Keeps to one query window: while qd is set, a further call brings that window to the front
// instead of making a second.
void ConcordanceTab::QueryDialog() {
  if (qd) {
    qd->raise();
    qd->activateWindow();
    return;
  }
  qd = new QueryEditor(gui_.root, gui_.catalogue());
  connect(qd, &QueryEditor::searchRequested, this, [this] { query_machen(); });
  qd->show();
  qd->activateWindow();
}

void ConcordanceTab::query_machen() {
  gui_.runsExclusively([this] {
    if (!qd) return;
    const QString first = qd->qAusdruck1->text();
    const QString second = qd->qAusdruck2->text();
    // One filled field is enough to go on; only when both are empty does the user get the warning
    // and the focus in the first field.
    if (first.isEmpty() && second.isEmpty()) {
      gui_.warnError(gui_.text("ErrQuery"));
      qd->qAusdruck1->setFocus();
      return;
    }
    const QString expression =
        queryExpression(first, second, qd->qAbstandMin->text(), qd->qAbstandMax->text());
    // Written before the corpus is checked, so the built expression stays in the search field even
    // when no corpus is open. Queries run with both boxes ticked, whatever the user had chosen
    // before.
    suchwort->setText(expression);
    konkGrossklein->setChecked(true);
    konkGanzewoerter->setChecked(true);
    if (haveCorpus()) searchConcordance(expression);
  });
}

}  // namespace quillory
