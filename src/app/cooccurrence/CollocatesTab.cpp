// The collocates tab of the GUI: its options, the command that finds the collocates, the list
// sortable by each column, its export and its context menu.
#include "app/cooccurrence/CollocatesTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/TabServices.h"
#include "app/cooccurrence/ResultListTabs.h"
#include "app/cooccurrence/ResultRowsModel.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/export/ExportText.h"
#include "corpus/store/Collation.h"
#include "corpus/store/Locale.h"
#include "widgets/ListViewHooks.h"
#include "widgets/NumberText.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// Positions in the rows that collocateColumns() and collocateFields() give. The numbers in
// kMeasures and in the cases of sortKey follow the same order, so a new or moved column must be
// changed in all of them together.
constexpr int kFormColumn = 0;
constexpr int kObservedColumn = 1;
constexpr int kLogLikelihoodColumn = 11;

// The measures of the sort choice with the column that shows each.
struct MeasureColumn {
  const char* label;
  CollocateMeasure measure;
  int column;
};
// The order is that of the sort choice. The first entry is the one initially selected, and it
// agrees with the log-likelihood column that the constructor marks as sorted.
constexpr MeasureColumn kMeasures[] = {
    {"LL", CollocateMeasure::kLogLikelihood, kLogLikelihoodColumn},
    {"MI", CollocateMeasure::kMI, 6},
    {"MI3", CollocateMeasure::kMI3, 7},
    {"T", CollocateMeasure::kT, 8},
    {"z", CollocateMeasure::kZ, 9},
    {"logDice", CollocateMeasure::kLogDice, 10},
    {"O", CollocateMeasure::kObserved, kObservedColumn},
};

// The value a numeric column sorts by; none for an undefined LL.
std::optional<double> sortKey(const Collocate& c, int column) {
  // The form column has no numeric key and would fall into the default, which is meant for
  // log-likelihood; sortByColumn therefore handles it before calling here.
  const CollocateMeasures& m = c.measures;
  switch (column) {
    case 1:
      return static_cast<double>(c.observed);
    case 2:
      return static_cast<double>(c.observedLeft);
    case 3:
      return static_cast<double>(c.observedRight);
    case 4:
      return static_cast<double>(c.frequency);
    case 5:
      return m.expected;
    case 6:
      return m.mi;
    case 7:
      return m.mi3;
    case 8:
      return m.t;
    case 9:
      return m.z;
    case 10:
      return m.logDice;
    default:
      return m.logLikelihood;
  }
}

// The column that shows a measure of the sort choice.
int columnOf(CollocateMeasure measure) {
  for (const MeasureColumn& shown : kMeasures)
    if (shown.measure == measure) return shown.column;
  return kLogLikelihoodColumn;
}

}  // namespace

CollocatesTab::CollocatesTab(CorpusSession& session, const TabServices& services, QWidget* page,
                             QObject* parent)
    : QObject(parent), session_(session), services_(services) {
  page->setObjectName("collocatestab");

  QStringList headings;
  for (const std::string& column : collocateColumns()) headings << QString::fromStdString(column);
  // Only the form heading comes from the catalogue; the others stay as collocateColumns() names
  // them.
  headings[kFormColumn] = services_.text("CollocForm");
  rows_ = new ResultRowsModel(headings, this);
  list = newResultList(rows_, page);
  list->header()->setSectionsClickable(true);
  list->header()->setSortIndicatorShown(true);
  sortColumn_ = kLogLikelihoodColumn;
  list->header()->setSortIndicator(sortColumn_, Qt::DescendingOrder);
  connect(list->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { sortByColumn(column); });
  connect(list, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { requestConcordanceOfRow(index.row()); });
  new ListViewHooks(
      list, this, [] {}, [this](const QPoint& where) { popupMenu(where); });

  auto* options = new QGroupBox(services_.text("CollocatesTab"), page);
  auto* form = new QFormLayout(options);
  node = new QLineEdit(options);
  connect(node, &QLineEdit::returnPressed, this, [this] { findCollocates(); });
  form->addRow(services_.text("CollocNode"), node);
  windowLeft = newSpinBox(0, 50, 5, options);
  windowRight = newSpinBox(0, 50, 5, options);
  form->addRow(services_.text("CollocLeft"), windowLeft);
  form->addRow(services_.text("CollocRight"), windowRight);
  fold = new QCheckBox(services_.text("FTignGross"), options);
  form->addRow(fold);

  stopListPath = new QLineEdit(options);
  stopListPath->setClearButtonEnabled(true);
  auto* choose = new QPushButton(services_.text("CollocChoose"), options);
  connect(choose, &QPushButton::clicked, this, [this] { chooseStopList(); });
  auto* stopRow = new QHBoxLayout;
  stopRow->addWidget(stopListPath, 1);
  stopRow->addWidget(choose);
  form->addRow(services_.text("CollocStopList"), stopRow);

  minObserved = newSpinBox(1, 1'000'000'000, 2, options);
  minFrequency = newSpinBox(1, 1'000'000'000, 2, options);
  form->addRow(services_.text("CollocMinObserved"), minObserved);
  form->addRow(services_.text("CollocMinFrequency"), minFrequency);
  sortBy = new QComboBox(options);
  // The measure travels as the item's data, and findCollocates and sortByChosenMeasure cast it
  // back, so labels and order can change without touching them.
  for (const MeasureColumn& measure : kMeasures)
    sortBy->addItem(measure.label, static_cast<int>(measure.measure));
  // Connected only after the items are in: adding the first one changes the current index and
  // would otherwise run a sort during construction.
  connect(sortBy, &QComboBox::currentIndexChanged, this, [this] { sortByChosenMeasure(); });
  form->addRow(services_.text("CollocSortBy"), sortBy);

  auto* run = new QPushButton(services_.text("CollocRun"), options);
  connect(run, &QPushButton::clicked, this, [this] { findCollocates(); });
  form->addRow(run);

  layOutListBesideOptions(page, list, options);
}

void CollocatesTab::chooseStopList() {
  const QString path =
      services_.dialogs.openFileName(services_.text("CollocStopList"), QString(), QString());
  // An empty path keeps the stop list already entered.
  if (!path.isEmpty()) stopListPath->setText(path);
}

void CollocatesTab::findCollocates() {
  // All input is read and checked before the analysis starts. Each failed check warns and returns,
  // leaving the shown list and its options as they were.
  session_.runsExclusively([this] {
    if (!session_.korpus()) {
      services_.warnError(services_.text("ErrNoKorp"));
      return;
    }
    CollocateOptions options;
    options.node = node->text().toStdString();
    if (options.node.empty()) {
      services_.warnError(services_.text("ErrCollocNode"));
      return;
    }
    options.left = windowLeft->value();
    options.right = windowRight->value();
    // One side may be zero: 0 and 5 looks only to the right of the node. With both zero there
    // would be no position to count.
    if (options.left == 0 && options.right == 0) {
      services_.warnError(services_.text("ErrCollocWindow"));
      return;
    }
    options.fold = fold->isChecked();
    options.minObserved = minObserved->value();
    options.minFrequency = minFrequency->value();
    options.sortBy = static_cast<CollocateMeasure>(sortBy->currentData().toInt());
    // A path of blanks only counts as no stop list.
    const QString stopList = stopListPath->text().trimmed();
    if (!stopList.isEmpty()) {
      try {
        options.stopForms = readStopList(QFile::encodeName(stopList).toStdString());
      } catch (const std::exception&) {
        // An unreadable stop list ends the command, since going on without it would show forms the
        // user wanted left out.
        services_.warnError(services_.catalogue.format("ErrStopList", {stopList.toStdString()}));
        return;
      }
    }
    // Shared by the two callbacks below: the first fills it, the second moves it into the tab.
    // Both also hold their own copy of the options, so editing the fields meanwhile does not
    // change this search. The qualified name in the first is needed because the member
    // findCollocates hides the free function.
    auto result = std::make_shared<CollocateResult>();
    analyseTokenIndex(
        session_, services_, *list, Tab::Collocates,
        [options, result](const TokenIndex& index, Progress& progress) {
          *result = quillory::findCollocates(index, options, &progress);
        },
        [this, options, result] {
          // Empties the shared result, which is why the status texts below read their counts from
          // shown_.
          showCollocates(options, std::move(*result));
          if (shown_.nodeTokens == 0)
            services_.status.set(services_.text("StatusCollocNoNode"));
          else
            services_.status.set(services_.catalogue.format(
                "StatusCollocTotals", {groupedByThousands(shown_.nodeTokens).toStdString(),
                                       groupedByThousands(shown_.windowPositions).toStdString(),
                                       groupedByThousands(shown_.corpusTokens).toStdString()}));
        });
  });
}

// Does not sort: the header is marked as descending by options.sortBy, so the collocates must
// arrive in that order. The options are kept with the result because later concordance requests
// need those that made the list.
void CollocatesTab::showCollocates(CollocateOptions options, CollocateResult result) {
  shownOptions_ = std::move(options);
  shown_ = std::move(result);
  sortColumn_ = columnOf(shownOptions_.sortBy);
  descending_ = true;
  showRows();
}

void CollocatesTab::clear() {
  // The sort column, its direction and the options stay, so the header keeps its arrow over the
  // empty list.
  shown_ = CollocateResult();
  showRows();
}

void CollocatesTab::showRows() {
  list->header()->setSortIndicator(sortColumn_,
                                   descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  // Cell texts are read from shown_ by row number, so every change to the collocates or their
  // order must be followed by a call of showRows.
  rows_->show(shown_.collocates.size(), [this](std::size_t row, int column) {
    return QString::fromStdString(
        collocateFields(shown_.collocates[row])[static_cast<std::size_t>(column)]);
  });
}

// Reorders the list already found, without a new search, since each collocate carries all its
// measures. The new measure also enters shownOptions_, unlike a sort by a header click.
void CollocatesTab::sortByChosenMeasure() {
  shownOptions_.sortBy = static_cast<CollocateMeasure>(sortBy->currentData().toInt());
  sortCollocates(shown_.collocates, shownOptions_.sortBy);
  sortColumn_ = columnOf(shownOptions_.sortBy);
  descending_ = true;
  showRows();
}

void CollocatesTab::sortByColumn(int column) {
  // Must run before sortColumn_ is overwritten. A click on the sorted column reverses it; another
  // column starts descending, the form column ascending. From log-likelihood descending, a click
  // on column 11 gives ascending, on column 1 descending, on column 0 ascending.
  descending_ = column == sortColumn_ ? !descending_ : column != kFormColumn;
  sortColumn_ = column;
  const bool descending = descending_;
  std::vector<Collocate>& collocates = shown_.collocates;
  std::vector<std::string_view> forms;
  forms.reserve(collocates.size());
  for (const Collocate& c : collocates) forms.push_back(c.form);
  // Ranks are computed once, so that the comparisons below need only integers instead of collating
  // strings each time. The views in forms point into the collocates and must not be used after
  // these are moved.
  const std::vector<std::uint32_t> ranks = wordListRanks(forms, collationLocaleFromEnvironment());
  // Row numbers are sorted rather than the collocates, because ranks is indexed by the original
  // row. Observed counts 5, 2, 9 sorted ascending give the places 1, 0, 2.
  std::vector<std::size_t> places(collocates.size());
  std::iota(places.begin(), places.end(), std::size_t{0});
  std::stable_sort(places.begin(), places.end(), [&](std::size_t i, std::size_t j) {
    const Collocate& a = collocates[i];
    const Collocate& b = collocates[j];
    if (column == kFormColumn) return descending ? ranks[j] < ranks[i] : ranks[i] < ranks[j];
    const std::optional<double> x = sortKey(a, column), y = sortKey(b, column);
    // A row without a value goes last in both directions. After this line either both keys exist
    // or neither does.
    if (x.has_value() != y.has_value()) return x.has_value();
    if (x && *x != *y) return descending ? *x > *y : *x < *y;
    // Ties ignore the direction: the higher observed count comes first, then the form earlier in
    // the word list. Two rows with T 2.0 and counts 7 and 4 stay in that order whether T ascends
    // or descends.
    if (a.observed != b.observed) return a.observed > b.observed;
    return ranks[i] < ranks[j];
  });
  std::vector<Collocate> sorted;
  sorted.reserve(collocates.size());
  // Each place occurs once, so no collocate is moved twice; the emptied vector is replaced right
  // after.
  for (const std::size_t place : places) sorted.push_back(std::move(collocates[place]));
  collocates = std::move(sorted);
  showRows();
}

void CollocatesTab::requestConcordanceOfRow(int row) {
  // With no current row the context menu passes -1, which must be caught before the cast to an
  // unsigned type.
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.collocates.size()) return;
  // Sends the options that made the list, not the fields as they stand: if the window was 5 at the
  // search and is set to 3 since, the request still says 5.
  emit concordanceRequested(
      shownOptions_, QString::fromStdString(shown_.collocates[static_cast<std::size_t>(row)].form));
}

QString CollocatesTab::copySelection() const {
  // List rows and shown_.collocates share their numbering, as each sort reorders the vector
  // itself. Copied rows have the format of the export.
  return selectedLines(
      *list, [this](std::size_t row) { return collocateExportLine(shown_.collocates[row]); });
}

void CollocatesTab::exportList() {
  exportResultLines(
      session_, services_,
      [this] {
        // The collocates follow the header line in the order now shown, including a sort by a
        // column.
        std::vector<std::string> lines{collocateExportHeader()};
        for (const Collocate& c : shown_.collocates) lines.push_back(collocateExportLine(c));
        return lines;
      },
      "StatusExportColloc");
}

QMenu* CollocatesTab::popupMenu(const QPoint& globalPos) {
  // The row is read when the action runs, not when the menu is built.
  return resultListMenu(services_, globalPos,
                        [this] { requestConcordanceOfRow(list->currentIndex().row()); });
}

}  // namespace quillory
