// The n-grams tab of the GUI: its options, the command that counts the n-grams, the list, its
// export and its context menu.
#include "app/cooccurrence/NgramsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeView>
#include <memory>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/TabServices.h"
#include "app/cooccurrence/ResultListTabs.h"
#include "app/cooccurrence/ResultRowsModel.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/export/ExportText.h"
#include "corpus/search/ConcordanceQueries.h"
#include "corpus/store/Locale.h"
#include "widgets/ListViewHooks.h"
#include "widgets/NumberText.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// Column 0 is the form, column 1 the frequency and any other column the range, matching the order
// of the headings that the constructor gives to rows_. The numbers are plain digits without
// grouping, unlike the count in the status bar.
QString cell(const Ngram& ngram, int column) {
  if (column == 0)
    return QString::fromUtf8(ngram.form.data(), static_cast<qsizetype>(ngram.form.size()));
  return QString::number(column == 1 ? ngram.frequency : ngram.range);
}

}  // namespace

NgramsTab::NgramsTab(CorpusSession& session, const TabServices& services, QWidget* page,
                     QObject* parent)
    : QObject(parent), session_(session), services_(services) {
  page->setObjectName("ngramstab");

  // The model comes before the list, because newResultList sets it as the list's model and sizes
  // the columns by its headings.
  rows_ = new ResultRowsModel(
      {services_.text("NgramForm"), services_.text("FTfrequenz"), services_.text("NgramRange")},
      this);
  list = newResultList(rows_, page);
  connect(list, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& index) { requestConcordanceOfRow(index.row()); });
  new ListViewHooks(
      list, this, [] {}, [this](const QPoint& where) { popupMenu(where); });

  auto* options = new QGroupBox(services_.text("NgramsTab"), page);
  auto* form = new QFormLayout(options);
  sizeFrom = newSpinBox(2, 8, 3, options);
  sizeTo = newSpinBox(2, 8, 3, options);
  // The two size boxes push each other, so that the lower size never exceeds the upper one. With 3
  // and 3, raising sizeFrom to 5 sets sizeTo to 5; the handler of sizeTo then finds that 5 is not
  // above 5 and the exchange ends. Both boxes need the same range, or setValue could be clamped
  // and the order lost.
  connect(sizeFrom, &QSpinBox::valueChanged, this, [this](int size) {
    if (sizeTo->value() < size) sizeTo->setValue(size);
  });
  connect(sizeTo, &QSpinBox::valueChanged, this, [this](int size) {
    if (sizeFrom->value() > size) sizeFrom->setValue(size);
  });
  auto* sizes = new QHBoxLayout;
  sizes->addWidget(sizeFrom);
  sizes->addWidget(new QLabel(services_.text("NgramSizeTo"), options));
  sizes->addWidget(sizeTo);
  form->addRow(services_.text("NgramSize"), sizes);

  anchor = new QLineEdit(options);
  connect(anchor, &QLineEdit::returnPressed, this, [this] { countNgrams(); });
  form->addRow(services_.text("NgramAnchor"), anchor);
  anchorAt = new QComboBox(options);
  // Each item carries its enum value as an int. countNgrams casts that back, so neither the order
  // of the items nor their catalogue texts matter to it.
  for (const auto& [key, position] : {std::pair{"NgramAny", AnchorPosition::kAny},
                                      std::pair{"NgramFirst", AnchorPosition::kFirst},
                                      std::pair{"NgramLast", AnchorPosition::kLast},
                                      std::pair{"NgramNumbered", AnchorPosition::kNumbered}})
    anchorAt->addItem(services_.text(key), static_cast<int>(position));
  anchorNumber = newSpinBox(1, 8, 1, options);
  // Set by hand, because the first item, kAny, became current while the items were added, before
  // the handler below was connected.
  anchorNumber->setEnabled(false);
  connect(anchorAt, &QComboBox::currentIndexChanged, this, [this] {
    anchorNumber->setEnabled(anchorAt->currentData().toInt() ==
                             static_cast<int>(AnchorPosition::kNumbered));
  });
  auto* position = new QHBoxLayout;
  position->addWidget(anchorAt, 1);
  position->addWidget(anchorNumber);
  form->addRow(services_.text("NgramAnchorAt"), position);

  fold = new QCheckBox(services_.text("FTignGross"), options);
  form->addRow(fold);
  minFrequency = newSpinBox(1, 1'000'000'000, 2, options);
  minRange = newSpinBox(1, 1'000'000'000, 1, options);
  form->addRow(services_.text("FTminFreq"), minFrequency);
  form->addRow(services_.text("NgramMinRange"), minRange);
  order = new QComboBox(options);
  for (const auto& [key, value] : {std::pair{"FTsortFreq", NgramOrder::kFrequency},
                                   std::pair{"NgramSortRange", NgramOrder::kRange},
                                   std::pair{"FTsortAlpha", NgramOrder::kAlphabetical}})
    order->addItem(services_.text(key), static_cast<int>(value));
  form->addRow(services_.text("CollocSortBy"), order);

  auto* run = new QPushButton(services_.text("NgramRun"), options);
  connect(run, &QPushButton::clicked, this, [this] { countNgrams(); });
  form->addRow(run);

  layOutListBesideOptions(page, list, options);
}

// Copies the options out of the widgets on the GUI thread, as the analysis runs on the worker and
// may not touch them. The worker fills a list of its own; shown_ is replaced only after a success,
// which is how a stop or a failure leaves the old list standing.
void NgramsTab::countNgrams() {
  session_.runsExclusively([this] {
    if (!session_.korpus()) {
      services_.warnError(services_.text("ErrNoKorp"));
      return;
    }
    NgramOptions options;
    options.minSize = sizeFrom->value();
    options.maxSize = sizeTo->value();
    options.anchor = anchor->text().toStdString();
    options.anchorAt = static_cast<AnchorPosition>(anchorAt->currentData().toInt());
    // Copied even while the box is disabled; it has a meaning only together with kNumbered.
    options.anchorNumber = anchorNumber->value();
    options.fold = fold->isChecked();
    options.minFrequency = minFrequency->value();
    options.minRange = minRange->value();
    options.order = static_cast<NgramOrder>(order->currentData().toInt());
    // Shared by both callbacks below: the first writes it on the worker, the second reads it on
    // the GUI thread once the job has ended, so it needs no lock.
    auto result = std::make_shared<NgramList>();
    // The call inside needs the namespace: unqualified, countNgrams would name this method and not
    // the analysis function.
    analyseTokenIndex(
        session_, services_, *list, Tab::Ngrams,
        [options, result](const TokenIndex& index, Progress& progress) {
          *result =
              quillory::countNgrams(index, options, collationLocaleFromEnvironment(), &progress);
        },
        [this, fold = options.fold, result] {
          // The folding is the one captured at the start, since the user may have changed the
          // check box while the count ran. A later concordance request must match the n-grams as
          // they were counted.
          shown_ = std::move(*result);
          shownFolded_ = fold;
          // The cell function reads shown_ whenever the view asks for a text, so the model must be
          // told of the new row count as soon as shown_ is replaced, before control returns to the
          // event loop.
          rows_->show(shown_.size(),
                      [this](std::size_t row, int column) { return cell(shown_[row], column); });
          services_.status.set(services_.catalogue.format(
              "StatusNgrams",
              {groupedByThousands(static_cast<std::int64_t>(shown_.size())).toStdString()}));
        });
  });
}

// The model is emptied first, so that no cell function can reach into shown_ once its rows are
// gone.
void NgramsTab::clear() {
  rows_->clear();
  shown_.clear();
}

// Ignores a row outside the list, including the -1 that an invalid index gives. The query is built
// from the stored form and shownFolded_, not from the options as they stand now.
void NgramsTab::requestConcordanceOfRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
  const ConcordanceQuery query =
      ngramConcordance(shown_[static_cast<std::size_t>(row)].form, shownFolded_);
  emit concordanceRequested(QString::fromStdString(query.expression), query.bounds,
                            query.ignoreCase);
}

// The model neither sorts nor filters, so a row number of the view is also the index into shown_.
QString NgramsTab::copySelection() const {
  return selectedLines(*list, [this](std::size_t row) { return ngramExportLine(shown_[row]); });
}

// Exports the whole shown list, whatever is selected. The lines are built only when
// exportResultLines asks for them, after it has found a corpus open.
void NgramsTab::exportList() {
  exportResultLines(
      session_, services_,
      [this] {
        std::vector<std::string> lines;
        lines.reserve(shown_.size());
        for (const Ngram& ngram : shown_) lines.push_back(ngramExportLine(ngram));
        return lines;
      },
      "StatusExportNgrams");
}

// The current row is looked up when the entry is chosen, not when the menu is made. Without a
// current row it is -1, which requestConcordanceOfRow ignores.
QMenu* NgramsTab::popupMenu(const QPoint& globalPos) {
  return resultListMenu(services_, globalPos,
                        [this] { requestConcordanceOfRow(list->currentIndex().row()); });
}

}  // namespace quillory
