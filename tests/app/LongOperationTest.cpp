// Long operations on the worker thread, run as the program runs them (the command returns at
// once): the window stays free while one runs, the guard refuses other commands, the close
// button stops the job and exits after it, Stop or Escape end an add after the text being stored,
// keeping what was stored, and end each analysis tab's run, which keeps the list or plot shown
// before (none after a change of the corpus), and a concordance, whose search field gets back the
// term of the list it keeps.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "AppTestSupport.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "app/concordance/ConcordanceRows.h"
#include "app/concordance/ConcordanceTab.h"
#include "app/cooccurrence/CollocatesTab.h"
#include "app/cooccurrence/NgramsTab.h"
#include "app/keywords/KeywordsTab.h"
#include "app/plot/PlotTab.h"
#include "app/plot/PlotView.h"
#include "corpus/Korpus.h"

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillory {
namespace {

// A job waits at the gate until the test opens it.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A text of `tokens` tokens that cycles through the forms w0 to w1499: 1,500 distinct bigrams and
// trigrams, each form 700 times in 1,050,000 tokens.
std::string cyclingText(int tokens) {
  std::string text;
  for (int i = 0; i < tokens; ++i) text += "w" + std::to_string(i % 1500) + ' ';
  return text;
}

// An analysis tab as the stop test drives it: its corpus, two sets of options that give two
// different results, its command and what it shows.
struct AnalysisRun {
  std::function<void()> fillCorpus;
  std::function<void()> firstOptions;
  std::function<void()> secondOptions;
  std::function<void()> run;
  std::function<QStringList()> shown;  // the list's first column or the plot's strips
  QString statusOfSecond;              // the status bar after a run with the second options
};

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

class LongOperationTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  // Runs a command and returns when its long operation has ended.
  void runToEnd(const std::function<void()>& command) {
    gui().session().worker().setWaitsForEachJob(true);
    command();
    gui().session().worker().setWaitsForEachJob(false);
  }

  // Texts and options for each analysis tab. The collocates and n-grams take a step of progress
  // after every 2^20 tokens and look at Stop after every text, so their corpus holds a text longer
  // than that and one after it; the keywords' dispersion steps every 4,096 token rows of the
  // target; the plot steps at every text.
  AnalysisRun analysisRun(Tab tab) {
    const auto longTextAndOneMore = [this] {
      gui().session().korpus()->file_add("/t/long", cyclingText(1'050'000));
      gui().session().korpus()->file_add("/t/end", "end");
    };
    switch (tab) {
      case Tab::Collocates: {
        CollocatesTab& collocates = gui().collocatesTab();
        return {longTextAndOneMore,
                [&collocates] { collocates.node->setText("w1"); },
                [&collocates] { collocates.node->setText("w2"); },
                [&collocates] { collocates.findCollocates(); },
                [&collocates] { return listRows(*collocates.list); },
                " Node tokens (f_n): 700; window positions (S): 6,997; corpus tokens (N): "
                "1,050,001 "};
      }
      case Tab::Ngrams: {
        NgramsTab& ngrams = gui().ngramsTab();
        return {longTextAndOneMore,
                [&ngrams] {
                  ngrams.sizeFrom->setValue(2);
                  ngrams.sizeTo->setValue(2);
                },
                [&ngrams] { ngrams.sizeFrom->setValue(3); },
                [&ngrams] { ngrams.countNgrams(); },
                [&ngrams] { return listRows(*ngrams.list); },
                " 1,500 n-grams "};
      }
      case Tab::Keywords: {
        KeywordsTab& keywords = gui().keywordsTab();
        return {[this, &keywords] {
                  std::string text;
                  for (int i = 0; i < 3'000; ++i) text += "alpha beta gamma ";
                  gui().session().korpus()->file_add("/t/long", text);
                  gui().session().korpus()->file_add("/t/end", "alpha");
                  Korpus reference;
                  reference.db_new(filePath("ref.crp3").toStdString());
                  std::string referenceText;
                  for (int i = 0; i < 20; ++i) referenceText += "beta gamma ";
                  reference.file_add("/r/a", referenceText);
                  reference.db_save();
                  reference.db_close();
                  dialogs_.openFileNameAnswers.push_back(filePath("ref.crp3"));
                  keywords.chooseReference();
                },
                [] {},
                [&keywords] {
                  keywords.negative->setChecked(true);
                  keywords.significance->setCurrentIndex(keywords.significance->findData("1"));
                },
                [&keywords] { keywords.makeKeywords(); },
                [&keywords] { return listRows(*keywords.list); },
                " 3 keywords "};
      }
      default: {
        PlotTab& plot = gui().plotTab();
        return {[this] {
                  gui().session().korpus()->file_add("/p/1", "alpha beta");
                  gui().session().korpus()->file_add("/p/2", "beta gamma");
                  gui().session().korpus()->file_add("/p/3", "alpha end");
                },
                [&plot] { plot.expression->setText("alpha"); },
                [&plot] { plot.expression->setText("beta"); },
                [&plot] { plot.makePlot(); },
                [&plot] {
                  QStringList strips;
                  for (const PlotStrip& strip : plot.view->strips())
                    strips << QString::fromStdString(strip.path) + ":" +
                                  QString::number(strip.hits.size());
                  return strips;
                },
                " 2 hits "};
      }
    }
  }

 private slots:
  void init() {
    makeFolders();
    start(R"({"Benutzersprache": "en"})");
    gui().session().worker().setWaitsForEachJob(false);
  }

  void cleanup() { app_.reset(); }

  void theWindowStaysFreeAndTheGuardHoldsWhileAJobRuns() {
    freshCorpus("k.crp3");
    Gate gate;
    std::atomic<bool> ranElsewhere = false;
    const std::thread::id guiThread = std::this_thread::get_id();
    int doneRuns = 0;
    bool busyInDone = false;
    QVERIFY(gui().session().runLongOperation(
        [&] {
          ranElsewhere = std::this_thread::get_id() != guiThread;
          gate.wait();
        },
        [&](std::exception_ptr failure) {
          QVERIFY(!failure);
          busyInDone = gui().session().busy();
          ++doneRuns;
        }));

    QVERIFY(gui().session().busy());
    QVERIFY(gui().status()->stopButton->isVisible());
    QCOMPARE(gui().status()->stopButton->text(), QString("Stop"));

    // The event loop runs: the window repaints and a menu opens.
    PaintCounter counter;
    app_->window->installEventFilter(&counter);
    app_->window->update();
    QTRY_VERIFY(counter.paints > 0);
    gui().filemenu()->popup(app_->window->geometry().center());
    QTRY_VERIFY(gui().filemenu()->isVisible());
    gui().filemenu()->close();

    // Nothing else may start meanwhile (closing waits for the job: closingTheWindowWhile...).
    QVERIFY(!gui().session().runLongOperation([] {}, [&](std::exception_ptr) { ++doneRuns; }));
    gui().korpus_new();
    gui().datei_hinzu();
    gui().zeigWortfrequenz();
    QVERIFY(dialogs_.asked.empty());
    QVERIFY(dialogs_.shown.empty());

    app_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_->window.get()));
    QTest::keyClick(app_->window.get(), Qt::Key_Escape);
    QVERIFY(gui().session().worker().stopRequested());

    gate.open();
    QTRY_VERIFY(!gui().session().busy());
    QCOMPARE(doneRuns, 1);
    QVERIFY(busyInDone);
    QVERIFY(ranElsewhere);
    QVERIFY(!gui().status()->stopButton->isVisible());
    QVERIFY(app_->window->close());
  }

  void closingTheWindowWhileAJobRunsStopsItAndThenExits() {
    freshCorpus("k.crp3");
    gui().session().korpus()->file_add("/t/kept", "bleibt");
    Gate gate;
    bool stoppedInJob = false;
    bool doneRan = false;
    QVERIFY(gui().session().runLongOperation(
        [&] {
          gate.wait();
          stoppedInJob = gui().session().worker().stopRequested();
        },
        [&](std::exception_ptr) { doneRan = true; }));
    QVERIFY(!app_->window->close());  // not before the job has ended
    QVERIFY(app_->window->isVisible());
    QVERIFY(gui().session().worker().stopRequested());
    gate.open();
    QTRY_VERIFY(!app_->window->isVisible());
    QVERIFY(stoppedInJob);
    QVERIFY(doneRan);
    QVERIFY(!gui().session().korpus());  // committed and closed, as Exit does
    Korpus reader;
    reader.db_open(filePath("k.crp3").toStdString());
    QCOMPARE(reader.getDbFileNames(), std::vector<std::string>{"/t/kept"});
  }

  void stopEndsAnAddAfterTheTextBeingStoredAndCommitsIt_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("files") << false;
    QTest::newRow("folder") << true;
  }

  void stopEndsAnAddAfterTheTextBeingStoredAndCommitsIt() {
    QFETCH(bool, folder);
    const QString path = freshCorpus("k.crp3");
    QVERIFY(QDir(files_->path()).mkpath("ordner"));
    const QString zwei = writeFile("ordner/zwei.txt", "Die Katze schläft.");
    const QString eins = writeFile("ordner/eins.txt", "Der Hund bellt.");
    const QString drei = writeFile("ordner/drei.txt", "Der Vogel singt.");
    // A folder's files are added in the order of their paths.
    const QString first = folder ? drei : eins;
    {
      // The worker waits after the first text until the test has pressed Stop.
      FirstStepHold hold(gui().session().worker());
      if (folder) {
        dialogs_.openFolderNameAnswers.push_back(filePath("ordner"));
        gui().addFolder();
      } else {
        dialogs_.openFileNamesAnswers.push_back({eins, zwei, drei});
        gui().datei_hinzu();
      }
      QVERIFY(gui().session().busy());
      QVERIFY(hold.reached());
      QTest::mouseClick(gui().status()->stopButton, Qt::LeftButton);
      hold.release();
      QTRY_VERIFY(!gui().session().busy());
      gui().session().worker().setStepHook({});
    }

    QVERIFY(warnings().isEmpty());
    QCOMPARE(listedTexts(), QStringList({first}));
    QCOMPARE(gui().status()->status1->text(), QString(" Stopped: 1 of 3 texts stored "));
    QCOMPARE(gui().status()->progress->value(), 0);
    // Committed: another connection sees the text.
    Korpus other;
    other.db_open(path.toStdString());
    QCOMPARE(other.getDbFileNames(), std::vector<std::string>({first.toStdString()}));
  }

  void stopEndsAnAnalysisAndItsTabKeepsThePreviousResult_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("textAddedBefore");
    for (const auto& [name, tab] :
         {std::pair{"collocates", Tab::Collocates}, std::pair{"n-grams", Tab::Ngrams},
          std::pair{"keywords", Tab::Keywords}, std::pair{"plot", Tab::Plot}}) {
      QTest::addRow("%s, Stop button", name) << static_cast<int>(tab) << false << false;
      QTest::addRow("%s, Escape", name) << static_cast<int>(tab) << true << false;
      // The result before the stop is then that of no list: the change has emptied it.
      QTest::addRow("%s, Stop after a text was added", name)
          << static_cast<int>(tab) << false << true;
    }
  }

  void stopEndsAnAnalysisAndItsTabKeepsThePreviousResult() {
    QFETCH(int, tab);
    QFETCH(bool, escape);
    QFETCH(bool, textAddedBefore);
    freshCorpus("k.crp3");
    const AnalysisRun analysis = analysisRun(static_cast<Tab>(tab));
    analysis.fillCorpus();
    gui().session().korpus()->db_save();
    analysis.firstOptions();
    runToEnd(analysis.run);
    QStringList previous = analysis.shown();
    QVERIFY(!previous.isEmpty());
    QCOMPARE(gui().currentTab(), static_cast<Tab>(tab));
    if (textAddedBefore) {
      // A text without tokens, which leaves the totals of the run below as they are.
      dialogs_.openFileNamesAnswers.push_back({writeFile("more.txt", "!!! ???")});
      runToEnd([this] { gui().datei_hinzu(); });
      previous.clear();
    }

    analysis.secondOptions();
    {
      FirstStepHold hold(gui().session().worker());
      analysis.run();
      QVERIFY(gui().session().busy());
      QVERIFY2(hold.reached(), "the analysis took no step of progress");
      if (escape) {
        app_->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app_->window.get()));
        QTest::keyClick(app_->window.get(), Qt::Key_Escape);
      } else {
        QTest::mouseClick(gui().status()->stopButton, Qt::LeftButton);
      }
      QVERIFY(gui().session().worker().stopRequested());
      hold.release();
      QTRY_VERIFY_WITH_TIMEOUT(!gui().session().busy(), 60'000);
      gui().session().worker().setStepHook({});
    }
    QVERIFY(warnings().isEmpty());
    QCOMPARE(message(), QString(" Stopped; the list shows the previous result "));
    QCOMPARE(analysis.shown(), previous);
    QCOMPARE(gui().status()->progress->value(), 0);
    QVERIFY(!gui().status()->stopButton->isVisible());

    // The same options run to their end.
    runToEnd(analysis.run);
    QVERIFY(warnings().isEmpty());
    QCOMPARE(message(), analysis.statusOfSecond);
    QVERIFY(analysis.shown() != previous);
  }

  void aStoppedConcordanceGivesTheSearchFieldBackItsTerm_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("listEmptiedBefore");
    QTest::newRow("typed") << true << false;
    QTest::newRow("asked for by another list") << false << false;
    QTest::newRow("asked for after the list was emptied") << false << true;
  }

  // The field shows the term of the list below it: after a stop, the term of the list kept, or
  // with none kept, what the field held before.
  void aStoppedConcordanceGivesTheSearchFieldBackItsTerm() {
    QFETCH(bool, typed);
    QFETCH(bool, listEmptiedBefore);
    freshCorpus("k.crp3");
    gui().session().korpus()->file_add("/t/a", "Haus Hof");
    gui().session().korpus()->file_add("/t/b", "Hof Haus");
    ConcordanceTab& tab = gui().concordanceTab();
    tab.suchwort->setText("Haus");
    runToEnd([this] { gui().zeigKonkordanz(); });
    QCOMPARE(tab.concordanceRows->rowCount(), 2);
    if (listEmptiedBefore) gui().zeigDateiliste();
    const int rowsBefore = tab.concordanceRows->rowCount();
    {
      FirstStepHold hold(gui().session().worker());
      if (typed) {
        tab.suchwort->setText("Hof");
        gui().zeigKonkordanz();
      } else {
        tab.searchQuery("Hof", HitBounds::kWholeWords, false);
      }
      QVERIFY(gui().session().busy());
      QVERIFY(hold.reached());
      QTest::mouseClick(gui().status()->stopButton, Qt::LeftButton);
      hold.release();
      QTRY_VERIFY_WITH_TIMEOUT(!gui().session().busy(), 60'000);
      gui().session().worker().setStepHook({});
    }
    QCOMPARE(message(), QString(" Stopped; the list shows the previous result "));
    QCOMPARE(tab.concordanceRows->rowCount(), rowsBefore);
    QCOMPARE(tab.suchwort->text(), QString("Haus"));
  }

  // With one text the stop comes after its only step, while the lines are written and sorted,
  // and still ends the search.
  void escapeAfterTheLastTextStillStopsAConcordance() {
    freshCorpus("k.crp3");
    gui().session().korpus()->file_add("/t/a", "Haus Hof Haus");
    ConcordanceTab& tab = gui().concordanceTab();
    tab.suchwort->setText("Hof");
    runToEnd([this] { gui().zeigKonkordanz(); });
    QCOMPARE(tab.concordanceRows->rowCount(), 1);
    {
      FirstStepHold hold(gui().session().worker());
      tab.suchwort->setText("Haus");
      gui().zeigKonkordanz();
      QVERIFY(hold.reached());
      app_->window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(app_->window.get()));
      QTest::keyClick(app_->window.get(), Qt::Key_Escape);
      QVERIFY(gui().session().worker().stopRequested());
      hold.release();
      QTRY_VERIFY_WITH_TIMEOUT(!gui().session().busy(), 60'000);
      gui().session().worker().setStepHook({});
    }
    QCOMPARE(message(), QString(" Stopped; the list shows the previous result "));
    QCOMPARE(tab.concordanceRows->rowCount(), 1);
    QCOMPARE(gui().concordanceTab().lines().size(), std::size_t{1});
  }

  void aReadOnlyCorpusSaysItCannotBeWritten() {
#if defined(Q_OS_UNIX)
    if (::geteuid() == 0) QSKIP("root writes into read-only files");
    const QString path = freshCorpus("k.crp3");
    gui().session().korpus()->file_add("/t/alt", "Die Katze schläft.");
    const QString eins = writeFile("eins.txt", "Der Hund bellt.");
    gui().korpus_save();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    gui().korpus_open(path);
    dialogs_.clear();
    dialogs_.openFileNamesAnswers.push_back({eins});
    gui().session().worker().setWaitsForEachJob(true);
    gui().datei_hinzu();
    // Removing says it as adding does.
    gui().corpusTab().datliste->topLevelItem(0)->setSelected(true);
    gui().datei_entfernen();
    const QString readOnly =
        "The corpus cannot be written: the corpus file or its folder is read-only.\nThe corpus "
        "database reported an error: attempt to write a readonly database.";
    QCOMPARE(warnings(), QStringList({readOnly, readOnly}));
    QCOMPARE(listedTexts(), QStringList({"/t/alt"}));
#else
    QSKIP("needs file permissions");
#endif
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::LongOperationTest)
#include "LongOperationTest.moc"
