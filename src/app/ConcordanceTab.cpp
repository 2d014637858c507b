// The concordance tab of the GUI: the search field, the list of concordance lines with its context
// menu, the options of the search, the search itself and the query builder.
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
#include "app/Gui.h"
#include "app/ListViewHooks.h"
#include "app/NumberStepBox.h"
#include "app/QueryEditor.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

const int kConcordanceTab = 2;
const int kWordFormsTab = 1;

// The label after a width box, with the box on its left.
QHBoxLayout* boxWithLabel(QWidget* box, QLabel* label) {
  auto* row = new QHBoxLayout;
  row->addWidget(box);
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
  list.ensurePolished();
  const int padding = 2 * list.fontMetrics().averageCharWidth();
  list.header()->setMinimumSectionSize(list.fontMetrics().horizontalAdvance(rows.longestRowText()) +
                                       padding);
}

}  // namespace

void GUI::machKonkordanzTab(QWidget* page) {
  page->setObjectName("conctab");

  suchwort = new QLineEdit(page);
  suchwort->setFixedWidth(suchwort->fontMetrics().averageCharWidth() * 40 + 8);
  auto* searchButton = new QPushButton(text("CTsuchen"), page);
  auto* queryButton = new QPushButton(text("CTmachQuery"), page);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(suchwort);
  searchRow->addWidget(searchButton);
  searchRow->addWidget(queryButton);
  searchRow->addStretch(1);

  konkRows = new ConcordanceRows(text("ConcTab"), this);
  konkliste = new QTreeView(page);
  konkliste->setModel(konkRows);
  konkliste->setRootIsDecorated(false);
  konkliste->setUniformRowHeights(true);
  konkliste->setItemsExpandable(false);
  konkliste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  konkliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  konkliste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  konkliste->header()->setSectionsClickable(false);
  connect(konkRows, &QAbstractItemModel::modelReset, this,
          [this] { fitColumnToLongestRow(*konkliste, *konkRows); });
  new ListViewHooks(
      konkliste, this, [this] { statusAktualisieren(); },
      [this](const QPoint& where) { KonkTabPopup(where); });
  new ClickHooks(
      konkliste, this, [this](const QPoint&) { zeigZitat(); }, nullptr);

  auto* options = new QGroupBox(text("CTOptionen"), page);
  konkGanzewoerter = new QCheckBox(text("CTganzWort"), options);
  konkGrossklein = new QCheckBox(text("CTignGross"), options);
  markKonk = new QCheckBox(text("CTmarkSuch"), options);
  markKonk->setChecked(true);
  konkContextL = new NumberStepBox(10, 100, 10, 4,
                                   QString::fromStdString(settings_.get("konkContextL")), options);
  konkContextR = new NumberStepBox(10, 100, 10, 4,
                                   QString::fromStdString(settings_.get("konkContextR")), options);
  auto* optionColumn = new QVBoxLayout(options);
  optionColumn->addWidget(konkGanzewoerter);
  optionColumn->addWidget(konkGrossklein);
  optionColumn->addWidget(markKonk);
  optionColumn->addLayout(boxWithLabel(konkContextL, new QLabel(text("CTcontextL"), options)));
  optionColumn->addLayout(boxWithLabel(konkContextR, new QLabel(text("CTcontextR"), options)));
  auto* sortChoices = new QButtonGroup(options);
  for (const auto& [key, value] : {std::pair{"CTsortAlpha", "alpha"},
                                   std::pair{"CTsortR", "rechts"}, std::pair{"CTsortL", "links"}}) {
    auto* choice = new QRadioButton(text(key), options);
    choice->setChecked(sortModusKonk == value);
    sortChoices->addButton(choice);
    optionColumn->addWidget(choice);
    connect(choice, &QRadioButton::toggled, this, [this, mode = QString(value)](bool on) {
      if (on) sortModusKonk = mode;
    });
  }
  auto* refreshButton = new QPushButton(text("CTaktualisier"), options);
  optionColumn->addWidget(refreshButton);

  auto* listAndOptions = new QHBoxLayout;
  listAndOptions->addWidget(konkliste, 1);
  listAndOptions->addWidget(options, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(5, 5, 5, 5);
  column->addLayout(searchRow);
  column->addLayout(listAndOptions, 1);

  connect(suchwort, &QLineEdit::returnPressed, this, [this] { zeigKonkordanz(); });
  connect(searchButton, &QPushButton::clicked, this, [this] { zeigKonkordanz(); });
  connect(refreshButton, &QPushButton::clicked, this, [this] { zeigKonkordanz(); });
  connect(queryButton, &QPushButton::clicked, this, [this] { QueryDialog(); });
}

QMenu* GUI::KonkTabPopup(const QPoint& globalPos) {
  return popupMenu(globalPos,
                   {{"CTkopieren", &GUI::copy2clipboard}, {"CTzeigZitat", &GUI::zeigZitat}});
}

QString GUI::concordanceSelectionText() const {
  QModelIndexList selected = konkliste->selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList rows;
  for (const QModelIndex& row : selected) rows << konkRows->rowText(row.row());
  return rows.join('\n');
}

bool GUI::startConcordance() {
  if (!korpus) {
    warnError(text("ErrNoKorp"));
    return false;
  }
  konkRows->clear();
  return true;
}

void GUI::zeigKonkordanz() {
  runsExclusively([this] {
    if (!startConcordance()) return;
    QString term;
    if (nb->currentIndex() == kWordFormsTab) {
      konkGanzewoerter->setChecked(true);
      if (focusedWordForm) term = focusedWordForm();
    } else {
      term = suchwort->text();
    }
    if (!term.isEmpty()) searchConcordance(term);
  });
}

void GUI::searchConcordance(const QString& term) {
  QString failure;
  {
    LongOperation operation(*this);
    status->set(text("StatusSuchKonk"));
    try {
      const std::vector<ConcLine>& lines = korpus->getWordConc(
          term.toStdString(), konkGanzewoerter->isChecked() ? 1 : 0,
          konkGrossklein->isChecked() ? 1 : 0, konkContextL->text().toStdString(),
          konkContextR->text().toStdString(), sortModusKonk.toStdString(),
          markKonk->isChecked() ? 1 : 0);
      suchwort->setText(term);
      konkRows->setLines(lines, markKonk->isChecked(),
                         QString::fromStdString(settings_.get("konkMarkL")),
                         QString::fromStdString(settings_.get("konkMarkR")));
      nb->setCurrentIndex(kConcordanceTab);
      status->set(catalogue_.format("StatusTreffer", {lines.size()}));
    } catch (const std::exception& error) {
      status->reset();
      status->set();
      failure = QString::fromStdString(error.what());
    }
  }
  if (!failure.isEmpty()) warnError(failure);
}

void GUI::QueryDialog() {
  if (qd) {
    qd->raise();
    qd->activateWindow();
    return;
  }
  qd = new QueryEditor(root, catalogue_);
  connect(qd, &QueryEditor::searchRequested, this, [this] { query_machen(); });
  qd->show();
  qd->activateWindow();
}

void GUI::query_machen() {
  runsExclusively([this] {
    if (!qd) return;
    const QString first = qd->qAusdruck1->text();
    const QString second = qd->qAusdruck2->text();
    if (first.isEmpty() && second.isEmpty()) {
      warnError(text("ErrQuery"));
      qd->qAusdruck1->setFocus();
      return;
    }
    const QString expression =
        queryExpression(first, second, qd->qAbstandMin->text(), qd->qAbstandMax->text());
    busyCursorOn();
    suchwort->setText(expression);
    konkGrossklein->setChecked(true);
    konkGanzewoerter->setChecked(true);
    if (startConcordance()) searchConcordance(suchwort->text());
    busyCursorOff();
  });
}

}  // namespace quillory
