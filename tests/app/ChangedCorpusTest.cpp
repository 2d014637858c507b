// The result lists of the collocates, n-grams, keywords and plot tabs after each kind of change
// of the corpus (another corpus opened, a new one created, a text added, removed or edited, a
// corpus merged, a web page added): the list is empty, its export writes no row of it, Ctrl+C
// copies nothing of it and a row or mark of it can no longer be activated. Dialogs are answered
// by RecordingDialogs; web pages come from a server of the test's own on 127.0.0.1.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <functional>

#include "../textimport/LocalHttpServer.h"
#include "AppTestSupport.h"
#include "app/cooccurrence/CollocatesTab.h"
#include "app/cooccurrence/NgramsTab.h"
#include "app/corpus/TextEditWindow.h"
#include "app/corpus/WebWindow.h"
#include "app/keywords/KeywordsTab.h"
#include "app/plot/PlotTab.h"
#include "app/plot/PlotView.h"
#include "corpus/Korpus.h"

namespace quillory {
namespace {

enum class Change { kOpen, kCreate, kAdd, kRemove, kEdit, kMerge, kWeb };

// A result tab as the test drives it.
struct ResultTab {
  std::function<void()> run;         // with options that give rows on the corpus of the test
  std::function<int()> shownRows;    // rows of the list, strips of the plot
  std::function<void()> exportRows;  // asks for the file through the dialogs
  int headerLines;                   // of the export
  QTreeView* list;                   // null for the plot
  QWidget* view;                     // what has the keyboard focus for Ctrl+C
};

}  // namespace

class ChangedCorpusTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  // A corpus file beside the test's files, holding texts (path and text each).
  QString corpusFile(const QString& name,
                     std::initializer_list<std::pair<const char*, const char*>> texts) {
    Korpus corpus;
    corpus.db_new(filePath(name).toStdString());
    for (const auto& [path, text] : texts) corpus.file_add(path, text);
    corpus.db_close();
    return filePath(name);
  }

  ResultTab resultTab(Tab tab) {
    switch (tab) {
      case Tab::Collocates: {
        CollocatesTab& collocates = gui().collocatesTab();
        return {[&collocates] {
                  collocates.node->setText("alpha");
                  collocates.minObserved->setValue(1);
                  collocates.minFrequency->setValue(1);
                  collocates.findCollocates();
                },
                [&collocates] { return collocates.list->model()->rowCount(); },
                [this] { gui().exportCollocates(); },
                1,
                collocates.list,
                collocates.list};
      }
      case Tab::Ngrams: {
        NgramsTab& ngrams = gui().ngramsTab();
        return {[&ngrams] {
                  ngrams.sizeFrom->setValue(2);
                  ngrams.sizeTo->setValue(2);
                  ngrams.minFrequency->setValue(1);
                  ngrams.countNgrams();
                },
                [&ngrams] { return ngrams.list->model()->rowCount(); },
                [this] { gui().exportNgrams(); },
                0,
                ngrams.list,
                ngrams.list};
      }
      case Tab::Keywords: {
        KeywordsTab& keywords = gui().keywordsTab();
        return {[this, &keywords] {
                  dialogs_.openFileNameAnswers.push_back(
                      corpusFile("ref.crp3", {{"/r/a", "beta gamma delta epsilon"}}));
                  keywords.chooseReference();
                  keywords.negative->setChecked(true);
                  keywords.significance->setCurrentIndex(keywords.significance->findData("1"));
                  keywords.minimum->setValue(1);
                  keywords.makeKeywords();
                },
                [&keywords] { return keywords.list->model()->rowCount(); },
                [this] { gui().exportKeywords(); },
                1,
                keywords.list,
                keywords.list};
      }
      default: {
        PlotTab& plot = gui().plotTab();
        return {[&plot] {
                  plot.expression->setText("alpha");
                  plot.makePlot();
                },
                [&plot] { return static_cast<int>(plot.view->strips().size()); },
                [this] { gui().exportPlotFigures(); },
                0,
                nullptr,
                plot.view};
      }
    }
  }

  void change(Change kind) {
    switch (kind) {
      case Change::kOpen:
        gui().korpus_open(corpusFile("other.crp3", {{"/o/a", "alpha beta alpha beta"}}));
        break;
      case Change::kCreate:
        newCorpus("new.crp3");
        break;
      case Change::kAdd:
        dialogs_.openFileNamesAnswers.push_back({writeFile("extra.txt", "alpha omega")});
        gui().datei_hinzu();
        break;
      case Change::kRemove:
        gui().corpusTab().datliste->setCurrentItem(gui().corpusTab().datliste->topLevelItem(1));
        gui().datei_entfernen();
        break;
      case Change::kEdit: {
        gui().corpusTab().datliste->setCurrentItem(gui().corpusTab().datliste->topLevelItem(1));
        gui().datei_anzeigen();
        QVERIFY(gui().corpusTab().ted);
        gui().corpusTab().editTxt->setPlainText("alpha omega");
        QTest::mouseClick(gui().corpusTab().ted->saveButton(), Qt::LeftButton);
        break;
      }
      case Change::kMerge:
        dialogs_.openFileNameAnswers.push_back(
            corpusFile("other.crp3", {{"/o/a", "alpha beta alpha beta"}}));
        gui().korpus_import();
        break;
      case Change::kWeb: {
        testing::LocalHttpServer server({{"/a.html", {200, "<p>alpha omega</p>"}}});
        gui().WebDialog();
        gui().webWindow()->webUrl->setText(QString::fromStdString(server.url("/a.html")));
        gui().webWindow()->search->click();  // the count of 1: that page alone
        QCOMPARE(server.requests().size(), std::size_t{1});
        gui().webWindow()->close->click();
        break;
      }
    }
  }

  // The rows an export writes beside its header.
  int exportedRows(const ResultTab& tab, const QString& name) {
    dialogs_.saveFileNameAnswers.push_back(filePath(name));
    tab.exportRows();
    const QString content = QString::fromUtf8(readFile(filePath(name)));
    return static_cast<int>(content.split('\n', Qt::SkipEmptyParts).size()) - tab.headerLines;
  }

  // What Ctrl+C puts on the clipboard with every row of the list selected.
  QString copied(const ResultTab& tab) {
    QGuiApplication::clipboard()->setText("before");
    if (tab.list) tab.list->selectAll();
    app_->window->activateWindow();
    [this] { QVERIFY(QTest::qWaitForWindowActive(app_->window.get())); }();
    // The activation of a window shown before (the edit window) may still be on its way.
    [this] { QTRY_COMPARE(QApplication::activeWindow(), app_->window.get()); }();
    tab.view->setFocus();
    QTest::keyClick(app_->window.get(), Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
  }

  // Where the first row or mark stands; double-clicking it (clicking a mark) leads elsewhere.
  QPoint firstItem(const ResultTab& tab) {
    if (tab.list) return tab.list->visualRect(tab.list->model()->index(0, 0)).center();
    [&] { QTRY_VERIFY(tab.view->width() > 400); }();
    return gui().plotTab().view->markCentre(0, 0);
  }

  void activate(const ResultTab& tab, const QPoint& where) {
    if (tab.list) {
      QTest::mouseClick(tab.list->viewport(), Qt::LeftButton, {}, where);
      QTest::mouseDClick(tab.list->viewport(), Qt::LeftButton, {}, where);
    } else {
      QTest::mouseClick(tab.view, Qt::LeftButton, {}, where);
    }
  }

 private slots:
  void init() {
    makeFolders();
    start(R"({"Benutzersprache": "en"})");
    app_->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    app_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_->window.get()));
  }

  void cleanup() { app_.reset(); }

  void everyChangeOfTheCorpusEmptiesEveryResultList_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("kind");
    for (const auto& [tabName, tab] :
         {std::pair{"collocates", Tab::Collocates}, std::pair{"n-grams", Tab::Ngrams},
          std::pair{"keywords", Tab::Keywords}, std::pair{"plot", Tab::Plot}}) {
      for (const auto& [changeName, kind] :
           {std::pair{"another corpus opened", Change::kOpen},
            std::pair{"a new corpus", Change::kCreate}, std::pair{"a text added", Change::kAdd},
            std::pair{"a text removed", Change::kRemove}, std::pair{"a text edited", Change::kEdit},
            std::pair{"a corpus merged", Change::kMerge},
            std::pair{"a web page added", Change::kWeb}})
        QTest::addRow("%s, %s", tabName, changeName)
            << static_cast<int>(tab) << static_cast<int>(kind);
    }
  }

  void everyChangeOfTheCorpusEmptiesEveryResultList() {
    QFETCH(int, tab);
    QFETCH(int, kind);
    corpusOfTexts("k.crp3",
                  {{"/t/a", "alpha beta gamma alpha beta gamma"}, {"/t/b", "alpha delta"}});
    gui().zeigDateiliste();
    const ResultTab result = resultTab(static_cast<Tab>(tab));
    result.run();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(gui().currentTab(), static_cast<Tab>(tab));
    QVERIFY(result.shownRows() > 0);
    QVERIFY(exportedRows(result, "before.tsv") > 0);
    QVERIFY(!copied(result).isEmpty());
    const QPoint first = firstItem(result);

    change(static_cast<Change>(kind));
    QCOMPARE(warnings(), QStringList());
    dialogs_.clear();
    gui().showTab(static_cast<Tab>(tab));
    QCOMPARE(result.shownRows(), 0);
    QCOMPARE(exportedRows(result, "after.tsv"), 0);
    QCOMPARE(copied(result), QString());
    const qsizetype warned = warnings().size();
    activate(result, first);
    QCOMPARE(gui().currentTab(), static_cast<Tab>(tab));
    QCOMPARE(warnings().size(), warned);
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::ChangedCorpusTest)
#include "ChangedCorpusTest.moc"
