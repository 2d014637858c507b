// The word forms tab of the GUI: the frequency list with its options and context menu, the
// command that makes the list and the information box on one form.
#include "app/forms/FormsTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/TabServices.h"
#include "app/forms/FreqListModel.h"
#include "app/forms/FrequencyBoundBox.h"
#include "base/WholeNumber.h"
#include "corpus/Korpus.h"
#include "corpus/store/FreqList.h"
#include "settings/Settings.h"
#include "widgets/ListViewHooks.h"
#include "widgets/OptionsPanel.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// Keeps double clicks of every button but the first from the view it filters, so that only those
// run the view's double-click command.
class OnlyFirstButtonDoubleClicks : public QObject {
 public:
  using QObject::QObject;
  // Returning true stops the event before the view sees it. The cast is valid because the event
  // type is tested first.
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::MouseButtonDblClick &&
           static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
  }
};

// A spin box with its label to the right.
QHBoxLayout* labelledBox(FrequencyBoundBox* box, const QString& label, QWidget* parent) {
  // The row is created without a parent; the layout to which the caller adds it takes it over.
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  row->addWidget(new QLabel(label, parent), 1);
  return row;
}

}  // namespace

FormsTab::FormsTab(CorpusSession& session, const TabServices& services, QWidget* page,
                   QObject* parent)
    : QObject(parent), session_(session), services_(services) {
  page->setObjectName("formentab");

  // The model is owned by the tab, since setModel() does not make the view its owner.
  formRows = new FreqListModel({services_.text("FTwortform"), services_.text("FTfrequenz")}, this);
  freqliste = new QTreeView(page);
  freqliste->setModel(formRows);
  freqliste->setRootIsDecorated(false);
  freqliste->setItemsExpandable(false);
  freqliste->setUniformRowHeights(true);
  freqliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  freqliste->setSelectionBehavior(QAbstractItemView::SelectRows);
  freqliste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  freqliste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Only the word form column is to take up spare width; by default the last column, the
  // frequency, would stretch too.
  freqliste->header()->setStretchLastSection(false);
  freqliste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  connect(freqliste, &QTreeView::doubleClicked, this,
          [this] { emit concordanceOfFocusedFormRequested(); });
  // An item view receives its mouse events through its viewport, so a filter on the view itself
  // would miss the double clicks.
  freqliste->viewport()->installEventFilter(new OnlyFirstButtonDoubleClicks(freqliste));
  // The shortcut applies only while the list itself has the focus, so Return in the search field
  // still reaches that field and makes a new list.
  auto* returnKey =
      new QShortcut(QKeySequence(Qt::Key_Return), freqliste, nullptr, nullptr, Qt::WidgetShortcut);
  connect(returnKey, &QShortcut::activated, this,
          [this] { emit concordanceOfFocusedFormRequested(); });
  new ListViewHooks(
      freqliste, this, [this] { services_.statusAktualisieren(); },
      [this](const QPoint& where) { FormenTabPopup(where); });

  auto* options = new QGroupBox(services_.text("FTOptionen"), page);
  auto* column = new QVBoxLayout(options);

  auto* sortOrders = new QButtonGroup(options);
  for (const auto& [key, mode] :
       {std::pair{"FTsortFreq", "freq"}, std::pair{"FTsortAlpha", "alpha"},
        std::pair{"FTsortRetro", "retro"}}) {
    auto* choice = new QRadioButton(services_.text(key), options);
    // The button is set before its signal is connected, so showing the initial choice does not run
    // the handler. The case check box below follows the same order.
    choice->setChecked(sortModusFreq == mode);
    sortOrders->addButton(choice);
    column->addWidget(choice);
    // A change of choice toggles two buttons, one off and one on. Only the one switched on may set
    // the mode.
    connect(choice, &QRadioButton::toggled, this, [this, mode = QString(mode)](bool on) {
      if (on) sortModusFreq = mode;
    });
  }

  // Both bounds start with the texts that keepSettings() stored, and are turned into numbers only
  // when a list is made.
  minFreq =
      new FrequencyBoundBox(QString::fromStdString(services_.settings.get("freqMin")), options);
  maxFreq =
      new FrequencyBoundBox(QString::fromStdString(services_.settings.get("freqMax")), options);
  column->addLayout(labelledBox(minFreq, services_.text("FTminFreq"), options));
  column->addLayout(labelledBox(maxFreq, services_.text("FTmaxFreq"), options));

  auto* caseInsensitive = new QCheckBox(services_.text("FTignGross"), options);
  caseInsensitive->setChecked(grosskleinFreq == 1);
  // The bool is stored as 1 or 0, which is why the option is tested with == 1 elsewhere.
  connect(caseInsensitive, &QCheckBox::toggled, this, [this](bool on) { grosskleinFreq = on; });
  column->addWidget(caseInsensitive);

  column->addWidget(new QLabel(services_.text("FTsuchFreq"), options));
  suchFreqEntry = new QLineEdit(options);
  connect(suchFreqEntry, &QLineEdit::returnPressed, this, [this] { zeigWortfrequenz(); });
  column->addWidget(suchFreqEntry);

  auto* makeList = new QPushButton(services_.text("FTfreqliste"), options);
  connect(makeList, &QPushButton::clicked, this, [this] { zeigWortfrequenz(); });
  column->addWidget(makeList);

  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(5);
  row->addWidget(freqliste, 1);
  row->addWidget(options, 0, Qt::AlignTop);
  wrapOptionLabels(options);
}

// The concordance entry emits the same signal as a double click or Return in the list, so all
// three ways lead to one command.
QMenu* FormsTab::FormenTabPopup(const QPoint& globalPos) {
  return services_.popupMenu(globalPos,
                             {{"FTkopieren", [this] { services_.copy2clipboard(); }},
                              {"FTsuchKonk", [this] { emit concordanceOfFocusedFormRequested(); }},
                              {"FTzeigInfo", [this] { zeigFormInfo(); }}});
}

// The pointer refers to an entry held by the model. Use it at once and do not keep it across a
// show() or clear() of the model, which replaces the entries.
const FreqEntry* FormsTab::focusedFreqRow() const {
  const QModelIndex focus = freqliste->currentIndex();
  return focus.isValid() ? &formRows->entry(focus.row()) : nullptr;
}

const std::vector<FreqEntry>& FormsTab::list() const { return formRows->entries(); }

// Makes the list in two steps: the options are read from the widgets here, then a job fills a list
// from them and a second callback shows the result. The job gets copies of the options and touches
// no widget, so input changed while it runs affects only the next list.
void FormsTab::zeigWortfrequenz() {
  session_.runsExclusively([this] {
    if (!session_.korpus()) {
      services_.warnError(services_.text("ErrNoKorp"));
      return;
    }
    FreqListOptions options;
    options.order = freqOrderOf(sortModusFreq.toStdString());
    options.fold = grosskleinFreq == 1;
    options.filter = suchFreqEntry->text().toStdString();
    // A bound that cannot be read as a whole number, such as an empty field, counts as 0 and
    // raises no warning.
    options.minFreq = readWholeNumber(minFreq->text().toStdString()).value_or(0);
    options.maxFreq = readWholeNumber(maxFreq->text().toStdString()).value_or(0);
    // Kept so that the signal sent at the end reports the case option this list was made with,
    // even if the box has been toggled since.
    const int grossklein = grosskleinFreq;
    // The job and the callback share ownership of the list, which therefore outlives this
    // function: the job fills it and the callback takes it over.
    auto list = std::make_shared<std::vector<FreqEntry>>();
    session_.runAnalysis(
        [options, list](Korpus& korpus, TokenIndexCache&, Progress&) {
          *list = korpus.getWordFreq(options);
        },
        [this, grossklein, list,
         retro = options.order == FreqOrder::kRetrograde](std::exception_ptr failure) {
          // A real failure empties the table, so that no older list is taken for the result. After
          // a stop the previous list stays. This has to come before the next line, which returns
          // in the cases it has reported.
          if (failure && !isStop(failure)) formRows->clear();
          if (session_.showsFailureOfAnalysis(failure)) return;
          formRows->show(std::move(*list), retro);
          freqliste->scrollToTop();
          services_.showTab(Tab::WordForms);
          emit concordanceCaseOptionChosen(grossklein);
          // The count comes from the model because the local list was moved from above. The
          // "this->" is needed since the captured variable hides the method list().
          services_.status.set(services_.catalogue.format("StatusTreffer", {this->list().size()}));
        });
  });
}

void FormsTab::zeigFormInfo() {
  session_.runsExclusively([this] { showFormInfo(); });
}

void FormsTab::showFormInfo() {
  const FreqEntry* focus = focusedFreqRow();
  // A missing row and a missing corpus get the same warning. The test also protects the uses of
  // both pointers below.
  if (focus == nullptr || !session_.korpus()) {
    services_.warnError(services_.text("ErrSelect"));
    return;
  }
  try {
    const auto size = session_.korpus()->getDbSize();
    // Without a known size the token count is 0, and the share below is then 0 instead of a
    // division by zero.
    const std::int64_t tokens = size ? size->first : 0;
    // Both counts are converted before dividing, as whole-number division would drop the fraction:
    // 50 of 20000 tokens gives 0.0025, shown as 0.25 percent.
    const double share =
        tokens > 0 ? static_cast<double>(focus->freq) / static_cast<double>(tokens) * 100.0 : 0.0;
    services_.dialogs.information(
        QString::fromStdString(focus->form),
        services_.catalogue.format("FTformInfo", {tokens, focus->form, focus->freq, share}));
  } catch (const std::exception& error) {
    services_.warnError(QString::fromStdString(error.what()));
  }
}

QString FormsTab::copyFormsSelection() const {
  // Selection works by whole rows, so selectedRows() yields one index for each selected row, not
  // one for each of its cells. Their order is not that of the list, hence the sort.
  QModelIndexList selected = freqliste->selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  for (const QModelIndex& row : selected) {
    const FreqEntry& entry = formRows->entry(row.row());
    // A form "haus" found 12 times becomes "haus - 12". The lines are joined without a final line
    // break, and an empty selection gives an empty text.
    lines << QString("%1 - %2").arg(QString::fromStdString(entry.form)).arg(entry.freq);
  }
  return lines.join('\n');
}

void FormsTab::clear() { formRows->clear(); }

// The bounds are stored as typed, without a check, so a text that is no number also comes back
// when the tab is next built from these settings.
void FormsTab::keepSettings(Settings& settings) const {
  settings.set("freqMin", minFreq->text().toStdString());
  settings.set("freqMax", maxFreq->text().toStdString());
}

}  // namespace quillory
