// The word forms tab of the GUI: the frequency list with its options and context menu, the
// command that makes the list and the information box on one form.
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
#include <optional>

#include "app/Dialogs.h"
#include "app/FreqListModel.h"
#include "app/FrequencyBoundBox.h"
#include "app/Gui.h"
#include "app/ListViewHooks.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// The position of the word forms page in nb, which zeigWortfrequenz brings to the front once a
// list is made.
constexpr int kFormsTab = 1;

// Keeps double clicks of every button but the first from the view it filters, so that only those
// run the view's double-click command.
class OnlyFirstButtonDoubleClicks : public QObject {
 public:
  using QObject::QObject;
  // Returning true stops the event before the view sees it. The type is tested first, which makes
  // the cast to QMouseEvent valid.
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::MouseButtonDblClick &&
           static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
  }
};

// A spin box with its label to the right.
QHBoxLayout* labelledBox(FrequencyBoundBox* box, const QString& label, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addWidget(box);
  row->addWidget(new QLabel(label, parent), 1);
  return row;
}

}  // namespace

void GUI::machFormenTab(QWidget* page) {
  page->setObjectName("formentab");

  // A view does not take ownership of its model, so the GUI is given as the model's parent.
  freqRows = new FreqListModel({text("FTwortform"), text("FTfrequenz")}, this);
  freqliste = new QTreeView(page);
  freqliste->setModel(freqRows);
  freqliste->setRootIsDecorated(false);
  freqliste->setItemsExpandable(false);
  freqliste->setUniformRowHeights(true);
  freqliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  freqliste->setSelectionBehavior(QAbstractItemView::SelectRows);
  freqliste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  freqliste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The form column is to take up the spare width; with the last section stretched as well, the
  // frequency column would claim part of it.
  freqliste->header()->setStretchLastSection(false);
  freqliste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  connect(freqliste, &QTreeView::doubleClicked, this,
          [this] { emit concordanceOfFocusedFormRequested(); });
  // Mouse events of a scrolling view arrive at its viewport, so the filter has to sit there and
  // not on the view itself.
  freqliste->viewport()->installEventFilter(new OnlyFirstButtonDoubleClicks(freqliste));
  // The widget context limits the shortcut to when the list itself has the focus, so Return in the
  // search field still reaches returnPressed and makes a new list.
  auto* returnKey =
      new QShortcut(QKeySequence(Qt::Key_Return), freqliste, nullptr, nullptr, Qt::WidgetShortcut);
  connect(returnKey, &QShortcut::activated, this,
          [this] { emit concordanceOfFocusedFormRequested(); });
  new ListViewHooks(
      freqliste, this, [this] { statusAktualisieren(); },
      [this](const QPoint& where) { FormenTabPopup(where); });

  auto* options = new QGroupBox(text("FTOptionen"), page);
  auto* column = new QVBoxLayout(options);

  auto* sortOrders = new QButtonGroup(options);
  for (const auto& [key, mode] :
       {std::pair{"FTsortFreq", "freq"}, std::pair{"FTsortAlpha", "alpha"},
        std::pair{"FTsortRetro", "retro"}}) {
    auto* choice = new QRadioButton(text(key), options);
    // Set before the connection below, so showing the stored order does not write sortModusFreq
    // back.
    choice->setChecked(sortModusFreq == mode);
    sortOrders->addButton(choice);
    column->addWidget(choice);
    connect(choice, &QRadioButton::toggled, this, [this, mode = QString(mode)](bool on) {
      // A change toggles two buttons: going from "freq" to "alpha" sends false from the first and
      // true from the second, and the test lets just the newly chosen one write its mode.
      if (on) sortModusFreq = mode;
    });
  }

  minFreq = new FrequencyBoundBox(QString::fromStdString(settings_.get("freqMin")), options);
  maxFreq = new FrequencyBoundBox(QString::fromStdString(settings_.get("freqMax")), options);
  column->addLayout(labelledBox(minFreq, text("FTminFreq"), options));
  column->addLayout(labelledBox(maxFreq, text("FTmaxFreq"), options));

  auto* caseInsensitive = new QCheckBox(text("FTignGross"), options);
  caseInsensitive->setChecked(grosskleinFreq == 1);
  connect(caseInsensitive, &QCheckBox::toggled, this, [this](bool on) { grosskleinFreq = on; });
  column->addWidget(caseInsensitive);

  column->addWidget(new QLabel(text("FTsuchFreq"), options));
  suchFreqEntry = new QLineEdit(options);
  connect(suchFreqEntry, &QLineEdit::returnPressed, this, [this] { zeigWortfrequenz(); });
  column->addWidget(suchFreqEntry);

  auto* makeList = new QPushButton(text("FTfreqliste"), options);
  connect(makeList, &QPushButton::clicked, this, [this] { zeigWortfrequenz(); });
  column->addWidget(makeList);

  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(5);
  row->addWidget(freqliste, 1);
  row->addWidget(options, 0, Qt::AlignTop);
}

QMenu* GUI::FormenTabPopup(const QPoint& globalPos) {
  // A signal is an ordinary member function, so the second entry can name one directly as its
  // command.
  return popupMenu(globalPos, {{"FTkopieren", &GUI::copy2clipboard},
                               {"FTsuchKonk", &GUI::concordanceOfFocusedFormRequested},
                               {"FTzeigInfo", &GUI::zeigFormInfo}});
}

const FreqEntry* GUI::focusedFreqRow() const {
  const QModelIndex focus = freqliste->currentIndex();
  // The pointer leads to an entry handed out by the model; read it before the list is cleared or
  // filled again.
  return focus.isValid() ? &freqRows->entry(focus.row()) : nullptr;
}

void GUI::zeigWortfrequenz() {
  runsExclusively([this] {
    if (!korpus) {
      warnError(text("ErrNoKorp"));
      return;
    }
    // The failure is carried out of the inner block so that the warning box opens after the
    // LongOperation has ended.
    std::optional<QString> failure;
    {
      LongOperation operation(*this);
      // Clearing first means that a failed query leaves an empty list and not the rows of the
      // previous one.
      freqRows->clear();
      try {
        const std::vector<FreqEntry>& entries = korpus->getWordFreq(
            sortModusFreq.toStdString(), grosskleinFreq, minFreq->text().toStdString(),
            maxFreq->text().toStdString(), suchFreqEntry->text().toStdString());
        freqRows->show(entries, sortModusFreq == "retro");
        nb->setCurrentIndex(kFormsTab);
        // Announces the case option this list was made with, so that a concordance can follow it.
        emit concordanceCaseOptionChosen(grosskleinFreq);
        status->set(catalogue_.format("StatusTreffer", {korpus->freqListe.size()}));
      } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
      }
    }
    if (failure) warnError(*failure);
  });
}

void GUI::zeigFormInfo() {
  const FreqEntry* focus = focusedFreqRow();
  if (focus == nullptr || !korpus) {
    warnError(text("ErrSelect"));
    return;
  }
  try {
    const auto size = korpus->getDbSize();
    const std::int64_t tokens = size ? size->first : 0;
    // Both counts become double before the division, since whole-number division would drop the
    // fraction: 25 hits in 1000 tokens give 2.5 percent. A count of 0 tokens, also used when no
    // size is known, gives 0.0 and avoids dividing by zero.
    const double share =
        tokens > 0 ? static_cast<double>(focus->freq) / static_cast<double>(tokens) * 100.0 : 0.0;
    dialogs_.information(
        QString::fromStdString(focus->form),
        catalogue_.format("FTformInfo", {tokens, focus->form, focus->freq, share}));
  } catch (const std::exception& error) {
    warnError(QString::fromStdString(error.what()));
  }
}

QString GUI::copyFormsSelection() const {
  QModelIndexList selected = freqliste->selectionModel()->selectedRows();
  // selectedRows follows the selection and not the list, so the rows are sorted by number before
  // they are written.
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  for (const QModelIndex& row : selected) {
    const FreqEntry& entry = freqRows->entry(row.row());
    lines << QString("%1 - %2").arg(QString::fromStdString(entry.form)).arg(entry.freq);
  }
  return lines.join('\n');
}

}  // namespace quillory
