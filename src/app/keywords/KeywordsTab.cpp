// The keywords tab of the GUI: the reference corpus, the options, the keyword list with its export,
// clipboard text and context menu.
#include "app/keywords/KeywordsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/TabServices.h"
#include "app/cooccurrence/ResultListTabs.h"
#include "app/keywords/KeywordListModel.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/analysis/Keywords.h"
#include "corpus/intake/LegacyCorpus.h"
#include "settings/Settings.h"
#include "widgets/ListViewHooks.h"
#include "widgets/NumberText.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

constexpr const char* kReferenceSetting = "KeywordReference";

// The remembered reference: a setting the defaults do not hold, so read without Settings::get.
QString rememberedReference(const Settings& settings) {
  // A missing key or a value that is no string gives an empty text, which makeKeywords() treats as
  // no reference chosen.
  const auto found = settings.json().find(kReferenceSetting);
  return found != settings.json().end() && found->is_string()
             ? QString::fromStdString(found->get<std::string>())
             : QString();
}

// An exception_ptr can be examined only by throwing it again. The pointer must not be null;
// failures other than an Error of this kind give false.
bool isNotACorpus(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Error& error) {
    return error.kind() == ErrorKind::NotACorpus;
  } catch (...) {
  }
  return false;
}

// Tells by trying: the file is read as a legacy corpus and the result dropped, and a
// std::exception on the way means no. This costs a full read attempt, so warnReferenceFailure()
// asks it last.
bool isLegacyCorpus(const std::string& path) {
  try {
    LegacyCorpus::fromFile(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

KeywordsTab::KeywordsTab(CorpusSession& session, const TabServices& services, QWidget* page,
                         QObject* parent)
    : QObject(parent),
      session_(session),
      services_(services),
      analysis_(std::make_unique<KeywordAnalysis>()) {
  page->setObjectName("keywordtab");

  QStringList headers;
  // The keys must stay in the order of KeywordListModel::Column, from kForm to kDP, since a
  // heading is found by its column number.
  for (const char* key : {"KWform", "KWtarget", "KWtargetPM", "KWreference", "KWreferencePM",
                          "KWll", "KWlogRatio", "KWrange", "KWdp"})
    headers << services_.text(key);
  rows = new KeywordListModel(headers, this);
  list = new QTreeView(page);
  list->setModel(rows);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Turning sorting on makes the view sort at once by its header's indicator. The model is still
  // empty here, and the next line removes the indicator before rows arrive.
  list->setSortingEnabled(true);
  list->header()->setSortIndicator(-1, Qt::DescendingOrder);  // the list's own order
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  list->header()->setStretchLastSection(false);
  connect(list, &QTreeView::doubleClicked, this, [this] { requestConcordanceOfFocus(); });
  // The widget context limits the key to the moments when the list itself has the focus, so Return
  // in the options does not ask for a concordance.
  auto* returnKey =
      new QShortcut(QKeySequence(Qt::Key_Return), list, nullptr, nullptr, Qt::WidgetShortcut);
  connect(returnKey, &QShortcut::activated, this, [this] { requestConcordanceOfFocus(); });
  new ListViewHooks(
      list, this, [] {}, [this](const QPoint& where) { popup(where); });

  auto* options = new QGroupBox(services_.text("KWoptions"), page);
  auto* column = new QVBoxLayout(options);
  column->addWidget(new QLabel(services_.text("KWreferenceCorpus"), options));
  reference = new QLineEdit(rememberedReference(services_.settings), options);
  // The path changes through chooseReference() alone, which keeps the field and the setting in
  // step.
  reference->setReadOnly(true);
  column->addWidget(reference);
  auto* choose = new QPushButton(services_.text("KWchoose"), options);
  connect(choose, &QPushButton::clicked, this, [this] { chooseReference(); });
  column->addWidget(choose);

  fold = new QCheckBox(services_.text("KWfold"), options);
  column->addWidget(fold);
  auto* minimumRow = new QHBoxLayout;
  minimum = newSpinBox(1, 1000000, 3, options);
  minimumRow->addWidget(minimum);
  minimumRow->addWidget(new QLabel(services_.text("KWmin"), options), 1);
  column->addLayout(minimumRow);
  auto* significanceRow = new QHBoxLayout;
  significance = new QComboBox(options);
  // Text and data are the same here; makeKeywords() reads the data and converts it to a number, so
  // "0.05" becomes 0.05.
  for (const char* p : {"0.05", "0.01", "0.001", "0.0001"}) significance->addItem(p, p);
  // The label comes from the catalogue, so the number has to be in the data: this entry gives a
  // significance of 1.
  significance->addItem(services_.text("KWnoFilter"), "1");
  significanceRow->addWidget(new QLabel("p", options));
  significanceRow->addWidget(significance, 1);
  column->addLayout(significanceRow);
  bonferroni = new QCheckBox(services_.text("KWbonferroni"), options);
  column->addWidget(bonferroni);
  negative = new QCheckBox(services_.text("KWnegative"), options);
  column->addWidget(negative);
  column->addWidget(new QLabel(services_.text("KWsort"), options));
  order = new QComboBox(options);
  // makeKeywords() reads this box by position: index 1 means log ratio and any other index
  // log-likelihood. A new or moved entry needs a change there too.
  order->addItem(services_.text("KWll"));
  order->addItem(services_.text("KWlogRatio"));
  column->addWidget(order);

  auto* make = new QPushButton(services_.text("KWmake"), options);
  connect(make, &QPushButton::clicked, this, [this] { makeKeywords(); });
  column->addWidget(make);
  auto* legend = new QLabel(services_.text("KWlegend"), options);
  legend->setWordWrap(true);
  column->addWidget(legend);

  layOutListBesideOptions(page, list, options);
}

KeywordsTab::~KeywordsTab() = default;

void KeywordsTab::chooseReference() {
  // The dialog opens beside the present reference, so "/corpora/news/a" leads to "/corpora/news";
  // with no reference yet it opens in the KorpDir folder.
  const QString folder = reference->text().isEmpty()
                             ? QString::fromStdString(services_.settings.get("KorpDir"))
                             : QFileInfo(reference->text()).absolutePath();
  const QString chosen =
      services_.dialogs.openFileName(services_.text("KWreferenceCorpus"), folder, QString());
  // A cancelled dialog keeps both the shown reference and the setting.
  if (chosen.isEmpty()) return;
  reference->setText(chosen);
  services_.settings.set(kReferenceSetting, chosen.toStdString());
}

// Checks that a corpus is open and a reference chosen, copies the options out of the widgets, then
// hands the session two functions: one computes the rows, the other shows them or reports the
// failure. The computing function works on its copies and touches no widget, so later changes to
// the options do not affect a run.
void KeywordsTab::makeKeywords() {
  session_.runsExclusively([this] {
    if (!session_.korpus()) {
      services_.warnError(services_.text("ErrNoKorp"));
      return;
    }
    const QString referencePath = reference->text();
    if (referencePath.isEmpty()) {
      services_.warnError(services_.text("KWnoReference"));
      return;
    }
    KeywordOptions options;
    options.formCase = fold->isChecked() ? FormCase::kFolded : FormCase::kExact;
    options.minFrequency = minimum->value();
    options.significance = significance->currentData().toString().toDouble();
    options.bonferroni = bonferroni->isChecked();
    options.direction = negative->isChecked() ? KeywordDirection::kPositiveAndNegative
                                              : KeywordDirection::kPositiveOnly;
    options.order =
        order->currentIndex() == 1 ? KeywordOrder::kLogRatio : KeywordOrder::kLogLikelihood;
    // Both functions hold this pointer, so the rows live from the computation until they are
    // shown, whichever function is released first.
    auto result = std::make_shared<std::vector<KeywordRow>>();
    // The computation uses the tab's own analysis object by reference, so analysis_ must outlive
    // it.
    KeywordAnalysis& analysis = *analysis_;
    services_.status.set(services_.text("KWworking"));
    session_.runAnalysis(
        [&analysis, options, result, path = referencePath.toStdString()](
            Korpus& korpus, TokenIndexCache&, Progress& progress) {
          const std::vector<Keyword> keywords = analysis.run(korpus, path, options, &progress);
          // Dispersion has to be counted with the same case option as the keywords; otherwise
          // folded forms would be looked up in a table of exact ones, or the reverse.
          const DispersionTable dispersion =
              computeDispersion(korpus, {options.formCase}, &progress);
          result->reserve(keywords.size());
          for (const Keyword& keyword : keywords) {
            // The lookup may give null; such a keyword keeps its row and gets default measures.
            const DispersionMeasures* measures = dispersion.find(keyword.form);
            result->push_back({keyword, measures ? *measures : DispersionMeasures{}});
          }
        },
        [this, result, referencePath,
         folded = options.formCase == FormCase::kFolded](std::exception_ptr failure) {
          // A real failure is reported here, because the message names the reference file. A stop,
          // like a success, goes on to the session's own check below. Both early returns come
          // before anything is replaced, so the earlier list and its shownFolded_ stay together.
          if (failure && !isStop(failure)) {
            services_.status.set();
            warnReferenceFailure(referencePath, failure);
            return;
          }
          if (session_.showsFailureOfAnalysis(failure)) return;
          // Kept with the list because the user may change the check box afterwards; a concordance
          // must use the case option the shown forms were counted with.
          shownFolded_ = folded;
          // The new rows come in the order chosen in the options. An indicator left from a header
          // click on the last list would claim another order, so it is removed before the rows are
          // shown.
          list->header()->setSortIndicator(-1, Qt::DescendingOrder);
          rows->show(std::move(*result));
          list->scrollToTop();
          services_.showTab(Tab::Keywords);
          services_.status.set(services_.catalogue.format(
              "StatusKeywords",
              {groupedByThousands(static_cast<std::int64_t>(rows->rows().size())).toStdString()}));
        });
  });
}

void KeywordsTab::clear() { rows->clear(); }

// Names the reference file in the message. The legacy test runs only after a NotACorpus error, so
// other failures do not cause the file to be read again.
void KeywordsTab::warnReferenceFailure(const QString& path, std::exception_ptr failure) {
  const QString what = services_.catalogue.format("KWfailed", {path.toStdString()});
  // A corpus file of version 2.x is no corpus of this version either; say what to do with it.
  if (isNotACorpus(failure) && isLegacyCorpus(path.toStdString())) {
    services_.warnError(what + "\n\n" + services_.text("ErrLegacyCorpus"));
    return;
  }
  services_.warnError(session_.failureMessage(what, failure));
}

void KeywordsTab::requestConcordanceOfFocus() {
  const QModelIndex focus = list->currentIndex();
  // There is no current row in an empty list, and then the request is dropped.
  if (!focus.isValid()) return;
  emit concordanceRequested(QString::fromStdString(rows->row(focus.row()).keyword.form),
                            shownFolded_);
}

QString KeywordsTab::copySelection() const {
  // The selection model promises no row order, so the rows are sorted: selecting row 5 and then
  // row 2 still copies row 2 first. An empty selection gives an empty text.
  QModelIndexList selected = list->selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList lines;
  for (const QModelIndex& index : selected) lines << KeywordListModel::line(rows->row(index.row()));
  return lines.join('\n');
}

// Writes all rows, selected or not, in the order now shown, including one chosen by a header
// click. The headings come from heading(), since the wrapped texts of headerData() contain line
// breaks that would split the first line of the file.
void KeywordsTab::exportKeywords() {
  session_.runsExclusively([this] {
    QStringList headers;
    for (int column = 0; column < KeywordListModel::kColumns; ++column)
      headers << rows->heading(column);
    std::string content = headers.join('\t').toStdString() + '\n';
    for (const KeywordRow& row : rows->rows())
      content += KeywordListModel::line(row).toStdString() + '\n';
    services_.saveExport("tsv", content, "KWexported");
  });
}

QMenu* KeywordsTab::popup(const QPoint& globalPos) {
  return services_.popupMenu(globalPos, {{"FTkopieren", [this] { services_.copy2clipboard(); }},
                                         {"FTsuchKonk", [this] { requestConcordanceOfFocus(); }},
                                         {"KWexport", [this] { exportKeywords(); }}});
}

std::size_t KeywordsTab::rowCount() const { return rows->rows().size(); }

}  // namespace quillory
