// The concordance tab of the GUI: the search field, the list of concordance lines with its context
// menu, the options of the search, the search itself and the query builder.
#include "app/concordance/ConcordanceTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <tuple>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/TabServices.h"
#include "app/concordance/BoundsBoxes.h"
#include "app/concordance/ConcordanceRows.h"
#include "app/concordance/QueryEditor.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/search/ConcordanceQueries.h"
#include "settings/Settings.h"
#include "widgets/ClickHooks.h"
#include "widgets/KwicLineDelegate.h"
#include "widgets/ListViewHooks.h"
#include "widgets/NumberStepBox.h"
#include "widgets/OptionsPanel.h"
#include "widgets/StatusBar.h"
#include "widgets/WindowPlacement.h"

namespace quillory {
namespace {

// The label after a width box, with the box on its left.
QHBoxLayout* boxWithLabel(QWidget* box, QLabel* label) {
  // The row has no parent yet; the caller's addLayout() takes ownership of it.
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  row->addWidget(label, 1);
  return row;
}

// The rows whose cells decide the columns: the longest cell of each kind and rows spread evenly
// over the list, at most kSampledRows of them, so that a list of a million lines is measured at
// once. A row wider than the columns is cut at its outer ends.
constexpr int kSampledRows = 200;

std::vector<int> rowsToMeasure(const ConcordanceRows& rows) {
  const int count = rows.rowCount();
  std::vector<int> measured;
  if (count == 0) return measured;
  // Each index is -1 only for an empty list, which has returned above, so the three can be used as
  // rows.
  const ConcordanceRows::LongestRows longest = rows.longestRows();
  measured = {longest.before, longest.hit, longest.after};
  const int sampled = std::min(count, kSampledRows);
  // Row i * count / sampled: with 1000 rows the sample is 0, 5, 10 up to 995; with 200 or fewer it
  // is every row. The product is made in 64 bits, as a very long list times 199 would overflow an
  // int.
  for (int i = 0; i < sampled; ++i)
    measured.push_back(static_cast<int>(static_cast<qint64>(i) * count / sampled));
  // The longest rows may coincide with each other or with sampled ones. Sorting comes first
  // because std::unique only drops equal neighbours; a row left in twice would also count twice
  // when the direction is decided from the hits.
  std::sort(measured.begin(), measured.end());
  measured.erase(std::unique(measured.begin(), measured.end()), measured.end());
  return measured;
}

// The direction the lines read in: the choice, or with "auto" the direction of most hits among
// the rows measured.
Qt::LayoutDirection linesDirection(const QString& choice, const ConcordanceRows& rows,
                                   const std::vector<int>& measured) {
  // Any value other than "ltr" and "rtl" is treated as "auto".
  if (choice == "ltr") return Qt::LeftToRight;
  if (choice == "rtl") return Qt::RightToLeft;
  std::vector<QString> hits;
  for (const int row : measured)
    hits.push_back(rows.index(row).data(ConcordanceRows::HitRole).toString());
  return directionOfHits(hits);
}

// Scrolls the list sideways so that the hit column is in view: a line read left to right starts
// at the list's left edge, a mirrored one at its right edge, when the hits are then in view.
void scrollToHitColumn(QTreeView& list, const KwicLineDelegate& lines) {
  QScrollBar* sideways = list.horizontalScrollBar();
  const int shown = list.viewport()->width();
  // A line narrower than the view still fills its width, so the box is never taken to be smaller
  // than the viewport.
  const int lineWidth = std::max(lines.lineWidth(), shown);
  // The distance from the line's reading start to the hit column: the left margin of the line's
  // box plus the width of the column before the hit. It is the same for both directions; only the
  // mirroring below turns it into a position from the left.
  const int fromStart = static_cast<int>(
      KwicLineDelegate::lineBox(QRect(0, 0, lineWidth, 1)).left() + lines.columns().before);
  const bool mirrored = lines.direction() == Qt::RightToLeft;
  const int column = mirrored ? lineWidth - fromStart : fromStart;
  // Up to three quarters of the view the line's start stays visible. In a view 800 wide, a hit
  // column at 600 leaves the list at its start; one at 700 scrolls to 700 - 400 = 300, which puts
  // the column in the middle. The scroll bar clamps a value outside its range.
  if (fromStart <= shown * 3 / 4)
    sideways->setValue(mirrored ? sideways->maximum() : 0);
  else
    sideways->setValue(column - shown / 2);
}

}  // namespace

ConcordanceTab::ConcordanceTab(CorpusSession& session, const TabServices& services, QWidget* page,
                               QObject* parent)
    : QObject(parent), session_(session), services_(services) {
  page->setObjectName("conctab");

  suchwort = new QLineEdit(page);
  suchwort->setFixedWidth(suchwort->fontMetrics().averageCharWidth() * 40 + 8);
  auto* searchButton = new QPushButton(services_.text("CTsuchen"), page);
  auto* queryButton = new QPushButton(services_.text("CTmachQuery"), page);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(suchwort);
  searchRow->addWidget(searchButton);
  searchRow->addWidget(queryButton);
  searchRow->addStretch(1);

  concordanceRows = new ConcordanceRows(services_.text("ConcTab"), this);
  konkliste = new QTreeView(page);
  konkliste->setModel(concordanceRows);
  konkliste->setRootIsDecorated(false);
  // Lets the view take one row's height for all of them instead of asking for each, which matters
  // for very long lists.
  konkliste->setUniformRowHeights(true);
  konkliste->setItemsExpandable(false);
  konkliste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  konkliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  konkliste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  konkliste->header()->setSectionsClickable(false);
  // The delegate draws from the three cell roles, not from the display text, so the padding of
  // rowText() does not reach the screen.
  lineDrawing = new KwicLineDelegate(ConcordanceRows::BeforeRole, ConcordanceRows::HitRole,
                                     ConcordanceRows::AfterRole, konkliste);
  konkliste->setItemDelegate(lineDrawing);
  // Connected after setModel(), so that the view's own handling of the reset runs first, as Qt
  // calls slots in the order of their connection. arrangeLines() reads lineDirection, which is
  // made further down, so the model must not be reset before that.
  connect(concordanceRows, &QAbstractItemModel::modelReset, this, [this] { arrangeLines(); });
  new ListViewHooks(
      konkliste, this, [this] { services_.statusAktualisieren(); },
      [this](const QPoint& where) { KonkTabPopup(where); });
  // No handler for the context menu here, as ListViewHooks above already opens it.
  new ClickHooks(
      konkliste, this, [this](const QPoint&) { emit citationRequested(); }, nullptr);

  auto* options = new QGroupBox(services_.text("CTOptionen"), page);
  konkGanzewoerter = new QCheckBox(services_.text("CTganzWort"), options);
  wholeTokens = new QCheckBox(services_.text("CTganzToken"), options);
  excludeEachOther(konkGanzewoerter, wholeTokens);
  konkGrossklein = new QCheckBox(services_.text("CTignGross"), options);
  markKonk = new QCheckBox(services_.text("CTmarkSuch"), options);
  markKonk->setChecked(true);
  konkContextL = new NumberStepBox(
      10, 100, 10, 4, QString::fromStdString(services_.settings.get("konkContextL")), options);
  konkContextR = new NumberStepBox(
      10, 100, 10, 4, QString::fromStdString(services_.settings.get("konkContextR")), options);
  auto* optionColumn = new QVBoxLayout(options);
  optionColumn->addWidget(konkGanzewoerter);
  optionColumn->addWidget(wholeTokens);
  optionColumn->addWidget(konkGrossklein);
  optionColumn->addWidget(markKonk);
  optionColumn->addLayout(
      boxWithLabel(konkContextL, new QLabel(services_.text("CTcontextL"), options)));
  optionColumn->addLayout(
      boxWithLabel(konkContextR, new QLabel(services_.text("CTcontextR"), options)));
  lineDirection = new QComboBox(options);
  for (const auto& [key, value] :
       {std::pair{"CTdirectionAuto", "auto"}, std::pair{"CTdirectionLtr", "ltr"},
        std::pair{"CTdirectionRtl", "rtl"}})
    lineDirection->addItem(services_.text(key), QString(value));
  // findData() gives -1 for a stored value that is not among the entries; the maximum turns that
  // into 0, the "auto" entry.
  lineDirection->setCurrentIndex(std::max(0, lineDirection->findData(QString::fromStdString(
                                                 services_.settings.get("concordanceDirection")))));
  optionColumn->addLayout(
      boxWithLabel(lineDirection, new QLabel(services_.text("CTdirection"), options)));
  auto* sortChoices = new QButtonGroup(options);
  for (const auto& [key, value] : {std::pair{"CTsortAlpha", "alpha"},
                                   std::pair{"CTsortR", "rechts"}, std::pair{"CTsortL", "links"}}) {
    auto* choice = new QRadioButton(services_.text(key), options);
    // Ticked before the connection below is made, so that showing the initial order does not write
    // sortModusKonk back.
    choice->setChecked(sortModusKonk == value);
    sortChoices->addButton(choice);
    optionColumn->addWidget(choice);
    // A change of order toggles two buttons, one off and one on; only the one switched on stores
    // its mode. The list is not sorted anew until the next search reads sortModusKonk.
    connect(choice, &QRadioButton::toggled, this, [this, mode = QString(value)](bool on) {
      if (on) sortModusKonk = mode;
    });
  }
  auto* refreshButton = new QPushButton(services_.text("CTaktualisier"), options);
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
  // Connected after the stored direction was selected, so that building the page does not arrange
  // an empty list. Changing the direction leaves the model as it is, hence the explicit repaint.
  connect(lineDirection, &QComboBox::currentIndexChanged, this, [this] {
    arrangeLines();
    konkliste->viewport()->update();
  });
}

// Fits the drawing to the rows now in the model: picks the rows to measure, sets the direction and
// column widths on the delegate, widens the header and scrolls to the hits. It runs on every model
// reset and on a change of direction. The order matters, since the header's width and the
// scrolling both use the columns just measured. With no rows the minimum section size goes back to
// the header's default.
void ConcordanceTab::arrangeLines() {
  const std::vector<int> measured = rowsToMeasure(*concordanceRows);
  lineDrawing->setDirection(
      linesDirection(lineDirection->currentData().toString(), *concordanceRows, measured));
  // The style may still change the font of a widget that has not been shown; polishing settles it
  // before the rows are measured with it.
  konkliste->ensurePolished();
  lineDrawing->setColumns(lineDrawing->measureRows(*concordanceRows, measured, konkliste->font()));
  // The one column grows to the widest line, so that the list scrolls sideways; it still fills
  // the list when every line is narrower.
  konkliste->header()->setMinimumSectionSize(measured.empty() ? -1 : lineDrawing->lineWidth());
  konkliste->doItemsLayout();  // the scroll bars' new range, for scrolling at once
  scrollToHitColumn(*konkliste, *lineDrawing);
}

QMenu* ConcordanceTab::KonkTabPopup(const QPoint& globalPos) {
  return services_.popupMenu(globalPos, {{"CTkopieren", [this] { services_.copy2clipboard(); }},
                                         {"CTzeigZitat", [this] { emit citationRequested(); }}});
}

QString ConcordanceTab::concordanceSelectionText() const {
  // selectedRows() promises no order, so the rows are sorted to be copied as they stand in the
  // list, whatever order they were clicked in.
  QModelIndexList selected = konkliste->selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList rows;
  // rowText() pads the left context, so that the hits of the copied lines stand under each other
  // in a font of equal widths.
  for (const QModelIndex& row : selected) rows << concordanceRows->rowText(row.row());
  return rows.join('\n');
}

// The row of the current index, which need not be part of the selection; -1 when there is none.
int ConcordanceTab::focusedRow() const {
  const QModelIndex focus = konkliste->currentIndex();
  return focus.isValid() ? focus.row() : -1;
}

std::optional<ConcLine> ConcordanceTab::focusedLine() const {
  const int row = focusedRow();
  if (row < 0) return std::nullopt;
  // A row's number is its line's index in lines(), as the model keeps them in the same order.
  return lines()[static_cast<std::size_t>(row)];
}

const std::vector<ConcLine>& ConcordanceTab::lines() const { return concordanceRows->lines(); }

void ConcordanceTab::clear() {
  // The model reset also runs arrangeLines(), which copes with an empty list.
  concordanceRows->clear();
  // Forgotten together with the rows: otherwise a stopped search would put back the term of rows
  // that are gone, and zeigKonkordanz() could repeat a collocate search that is no longer shown.
  shownTerm_.reset();
  shownCollocate_.reset();
}

void ConcordanceTab::focusSearchField() {
  services_.showTab(Tab::Concordance);
  suchwort->setFocus(Qt::ShortcutFocusReason);
  suchwort->selectAll();
}

bool ConcordanceTab::haveCorpus() {
  if (session_.korpus()) return true;
  services_.warnError(services_.text("ErrNoKorp"));
  return false;
}

// Searches for what the field holds, from the return key, the search button or the refresh button.
// An empty field empties the list. After showCollocateLines() the field holds a description and
// not an expression, so while that text is unchanged the collocate search is repeated, with the
// current widths and order; once edited, the text is searched as an ordinary expression.
void ConcordanceTab::zeigKonkordanz() {
  session_.runsExclusively([this] {
    if (!haveCorpus()) return;
    const QString term = suchwort->text();
    if (term.isEmpty())
      clear();
    else if (shownCollocate_ && term == shownTerm_)
      searchConcordance(term, term, shownCollocate_);
    else
      searchConcordance(term, term);
  });
}

void ConcordanceTab::searchForm(const QString& form) {
  session_.runsExclusively([this, form] {
    if (!haveCorpus()) return;
    // Ticking this box also unticks whole words, through excludeEachOther(). The search reads its
    // bounds from the boxes, so this must come before searchConcordance().
    wholeTokens->setChecked(true);
    if (form.isEmpty()) {
      clear();
      return;
    }
    // The case box decides here how the form becomes an expression, whereas searchWholeForm() is
    // told by its caller and sets the box to match. The field keeps its text until the search
    // succeeds.
    const QString term = QString::fromStdString(
        formConcordance(form.toStdString(), konkGrossklein->isChecked()).expression);
    searchConcordance(term, suchwort->text());
  });
}

void ConcordanceTab::searchWholeForm(const QString& form, bool folded) {
  // The query carries the bounds and the case rule that belong to its expression, so all three are
  // handed on together.
  const ConcordanceQuery query = formConcordance(form.toStdString(), folded);
  searchQuery(QString::fromStdString(query.expression), query.bounds, query.ignoreCase);
}

void ConcordanceTab::setIgnoresCase(bool ignoresCase) { konkGrossklein->setChecked(ignoresCase); }

void ConcordanceTab::keepSettings(Settings& settings) const {
  // The text is stored as it stands in the box, as the constructor reads it; concordanceWidths()
  // turns it into numbers only when a search starts.
  settings.set("konkContextL", konkContextL->text().toStdString());
  settings.set("konkContextR", konkContextR->text().toStdString());
  settings.set("concordanceDirection", lineDirection->currentData().toString().toStdString());
}

void ConcordanceTab::showCollocateLines(const CollocateOptions& options, const QString& collocate) {
  session_.runsExclusively([this, options, collocate] {
    if (!haveCorpus()) return;
    // Read before the field is overwritten, as a stopped search may have to put it back.
    const QString fieldBefore = suchwort->text();
    const QString term = services_.catalogue.format(
        "CTcollocateLines", {collocate.toStdString(), options.node, std::to_string(options.left),
                             std::to_string(options.right)});
    suchwort->setText(term);
    // The boxes only show what applies: the job searches with the CollocateOptions themselves and
    // uses nothing but the layout from the tab's controls.
    showBounds(HitBounds::kWholeTokens, konkGanzewoerter, wholeTokens);
    konkGrossklein->setChecked(options.fold);
    searchConcordance(term, fieldBefore, CollocateLinesSearch{options, collocate.toStdString()});
  });
}

void ConcordanceTab::searchQuery(const QString& expression, HitBounds bounds, bool ignoreCase) {
  session_.runsExclusively([this, expression, bounds, ignoreCase] {
    if (!haveCorpus()) return;
    const QString fieldBefore = suchwort->text();
    suchwort->setText(expression);
    // The boxes are set before the search starts, because searchConcordance() takes bounds and
    // case from them and not from arguments.
    showBounds(bounds, konkGanzewoerter, wholeTokens);
    konkGrossklein->setChecked(ignoreCase);
    searchConcordance(expression, fieldBefore);
  });
}

// The one path of all searches in this tab. It copies the state of the controls into values on the
// GUI thread, has the session run the job with those copies, and updates field, rows and status
// when the job has ended. `term` is what the field shows afterwards; `fieldBefore` is the text to
// restore after a stop when no earlier term is known. With `collocate` set, `term` is only a
// description and is not searched.
void ConcordanceTab::searchConcordance(const QString& term, const QString& fieldBefore,
                                       std::optional<CollocateLinesSearch> collocate) {
  services_.status.set(services_.text("StatusSuchKonk"));
  ConcordanceOptions options;
  options.expression = term.toStdString();
  options.bounds = boundsOf(konkGanzewoerter, wholeTokens);
  options.ignoreCase = konkGrossklein->isChecked();
  std::tie(options.layout.widthL, options.layout.widthR) =
      concordanceWidths(konkContextL->text().toStdString(), konkContextR->text().toStdString());
  options.layout.order = concordanceOrderOf(sortModusKonk.toStdString());
  const bool mark = markKonk->isChecked();
  // What the job hands to `done`: the lines, and whether the search got past compiling its
  // expression (before that, a failure leaves the list as it was).
  struct Outcome {
    std::vector<ConcLine> lines;
    bool searched = false;
  };
  // Shared by the two callbacks, which outlive this call. The job writes it and `done` reads it
  // after the job's end, so it needs no lock.
  auto outcome = std::make_shared<Outcome>();
  session_.runAnalysis(
      [this, options, collocate, outcome](Korpus& korpus, TokenIndexCache& indexes,
                                          Progress& progress) {
        if (collocate) {
          // There is no expression to compile here, so any failure other than a stop empties the
          // list.
          outcome->searched = true;
          outcome->lines =
              korpus.getCollocateConc(indexes.of(korpus, &progress), collocate->options,
                                      collocate->collocate, options.layout);
        } else {
          // The result is dropped: the call is there to throw on a bad expression while `searched`
          // is still false. getWordConc() is given the expression itself.
          compileConcordancePattern(options.expression, options.bounds, options.ignoreCase);
          outcome->searched = true;
          // The count is shown as soon as it is known, while the lines are still being made.
          outcome->lines = korpus.getWordConc(options, [this](std::uint64_t count) {
            // Posted to the tab's thread, since widgets may only be touched there and the job runs
            // on the worker thread.
            QMetaObject::invokeMethod(
                this,
                [this, count] {
                  services_.status.set(services_.catalogue.format("StatusTrefferZeilen", {count}));
                },
                Qt::QueuedConnection);
          });
        }
      },
      [this, term, fieldBefore, mark, collocate, outcome,
       leftWidth = options.layout.widthL](std::exception_ptr failure) {
        // A stop keeps the rows, and so does an expression that does not compile; any other
        // failure empties them.
        if (failure && !isStop(failure) && outcome->searched) clear();
        // After a stop the old rows remain, so the field goes back to the term they belong to:
        // with lines for "Haus" shown and a search for "Baum" stopped, it reads "Haus" again. With
        // no known term it gets the text from before the search.
        if (failure && isStop(failure)) suchwort->setText(shownTerm_.value_or(fieldBefore));
        if (session_.showsFailureOfAnalysis(failure)) return;
        // searchForm() has not put its expression in the field yet, and the user may have typed
        // there during the search.
        suchwort->setText(term);
        // Set together with the rows, as zeigKonkordanz() compares the field with this term to
        // recognise a collocate search. An ordinary search clears shownCollocate_ here.
        shownTerm_ = term;
        shownCollocate_ = collocate;
        // Must precede setLines(), whose model reset runs arrangeLines() and measures the rows
        // with this delegate.
        lineDrawing->setHitMarked(mark);
        concordanceRows->setLines(std::move(outcome->lines), mark,
                                  QString::fromStdString(services_.settings.get("konkMarkL")),
                                  QString::fromStdString(services_.settings.get("konkMarkR")),
                                  static_cast<int>(leftWidth));
        konkliste->scrollToTop();
        services_.showTab(Tab::Concordance);
        // Counted from the model, as the outcome's lines have been moved into it.
        services_.status.set(services_.catalogue.format("StatusTreffer", {lines().size()}));
      });
}

void ConcordanceTab::QueryDialog() {
  // An editor that is already there is brought to the front instead of opening a second one, so
  // its entries are kept.
  if (qd) {
    qd->raise();
    qd->activateWindow();
    return;
  }
  qd = new QueryEditor(&services_.root, services_.catalogue);
  connect(qd, &QueryEditor::searchRequested, this, [this] { query_machen(); });
  showCentredOver(*qd, services_.root);
  qd->activateWindow();
}

void ConcordanceTab::query_machen() {
  session_.runsExclusively([this] {
    if (!qd) return;
    const QString first = qd->qAusdruck1->text();
    const QString second = qd->qAusdruck2->text();
    // One filled field is enough for a query; only when both are empty is there nothing to build.
    if (first.isEmpty() && second.isEmpty()) {
      services_.warnError(services_.text("ErrQuery"));
      qd->qAusdruck1->setFocus();
      return;
    }
    const QString expression =
        queryExpression(first, second, qd->qAbstandMin->text(), qd->qAbstandMax->text());
    const QString fieldBefore = suchwort->text();
    suchwort->setText(expression);
    konkGrossklein->setChecked(true);
    // Also unticks whole tokens, which boundsOf() would otherwise prefer, so the built expression
    // is searched with HitBounds::kWholeWords.
    konkGanzewoerter->setChecked(true);
    // Checked last, so that without a corpus the built expression still stands in the field, ready
    // to be searched once one is open.
    if (haveCorpus()) searchConcordance(expression, fieldBefore);
  });
}

}  // namespace quillory
