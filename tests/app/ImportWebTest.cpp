// Merging a corpus file into the open one and adding pages from the web, under the offscreen
// platform: the menu entries and tools, the dialogs (answered by RecordingDialogs), the web window
// and its fields, the messages. Web pages come from a server of the test's own on 127.0.0.1.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "../textimport/LocalHttpServer.h"
#include "AppTestSupport.h"
#include "app/Startup.h"
#include "app/corpus/WebWindow.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolBar.h"

namespace quillory {

// Drives the import and web commands through the menu entries, buttons and fields a user has, then
// compares the text list, the status message, the warnings and the stored corpus. A dialog's
// answer must be queued in dialogs_ before the command that opens it. Most tests read results
// straight after a click, which relies on the session's worker finishing the job before the call
// returns. The two tests that stop a running fetch switch this off with setWaitsForEachJob(false),
// open their corpus beforehand, and poll for the outcome.
class ImportWebTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  QAction* corpusMenuEntry(const QString& label) {
    // Compares the whole visible label, so a reworded entry gives nullptr here; callers check the
    // result before they trigger it.
    for (QAction* entry : gui().filemenu()->actions())
      if (entry->text() == label) return entry;
    return nullptr;
  }

  // A corpus file of this program holding the given texts, built beside the test's files.
  QString corpusWith(const QString& name,
                     const std::vector<std::pair<std::string, std::string>>& texts) {
    Korpus source;
    source.db_new(filePath(name).toStdString());
    for (const auto& [pfad, text] : texts) source.file_add(pfad, text);
    // Closed before the path is handed out, so that the program opens a finished file that no
    // other store still holds.
    source.db_close();
    return filePath(name);
  }

  WebWindow& openWebWindow() {
    gui().WebDialog();
    return *gui().webWindow();
  }

  // Types into the page count as a user does.
  static void typeCount(WebWindow& window, const QString& count) {
    // Key clicks add to what the field holds, so the old count has to go first. Real key events,
    // unlike a set text, pass through the field's own input handling, which matters for words such
    // as "abc".
    window.webAnzahl->clear();
    QTest::keyClicks(window.webAnzahl, count);
  }

  void search(const QString& address, const QString& count) {
    WebWindow& window = openWebWindow();
    window.webUrl->setText(address);
    typeCount(window, count);
    // The click starts the fetch, so address and count must be in place by now. While the worker
    // waits for each job this returns after the fetch; otherwise the fetch is still running.
    window.search->click();
  }

 private slots:
  void init() {
    makeFolders();
    start("{}");
  }

  void cleanup() { app_.reset(); }

  void importWithoutACorpusOnlyWarns() {
    gui().korpus_import();
    QCOMPARE(warnings(), QStringList{"You have to create a corpus first (or to open an existing "
                                     "corpus)."});
    // The warning comes before any file dialog: without a corpus the user is not asked for a file
    // at all.
    QVERIFY(dialogs_.asked.empty());
  }

  void bothMenuEntriesAndTheToolImportAndReplaceTexts() {
    const QString source = corpusWith("quelle.crp3", {{"a.txt", "eins zwei"}, {"b.txt", "drei"}});
    freshCorpus("ziel.crp3");
    // Same name as a text of the source but four words against its two, so the count checked below
    // tells a replaced text (2) from a kept one (4) or a joined one (6).
    gui().session().korpus()->file_add("a.txt", "alt alt alt alt");
    QAction* add = corpusMenuEntry("Add corpus");
    QAction* legacy = corpusMenuEntry("Import corpus (Quillory 2.x)");
    QVERIFY(add && legacy);
    const std::vector<std::function<void()>> roads = {
        [add] { add->trigger(); }, [legacy] { legacy->trigger(); },
        [this] { gui().toolbar()->button("KorpusHinzuButton")->click(); }};
    for (const auto& road : roads) {
      // One answer per round; the count of dialogs after the loop then shows that no road asked
      // twice or not at all.
      dialogs_.openFileNameAnswers.push_back(source);
      road();
      QCOMPARE(dialogs_.asked.back().title, QString("Add corpus"));
      QCOMPARE(dialogs_.asked.back().folder, files_->path());
      // From the second round on both texts are already in the corpus, so this also shows that
      // merging the same file again makes no second entries.
      QCOMPARE(listedTexts(), (QStringList{"a.txt", "b.txt"}));
      QCOMPARE(message(), QString("Corpus was imported successfully."));
      QCOMPARE(gui().status()->progress->value(), 0);
      QVERIFY(warnings().isEmpty());
      QCOMPARE(gui().session().korpus()->getFileInfo("a.txt")->first,
               2);  // replaced by the merged text
    }
    QCOMPARE(dialogs_.asked.size(), std::size_t{3});
  }

  void aFileThatIsNoCorpusWarnsAndACancelDoesNothing() {
    freshCorpus("ziel.crp3");
    gui().session().korpus()->file_add("keep.txt", "bleibt");
    // The extension is that of a corpus, so the refusal has to come from reading the content.
    QFile junk(filePath("notes.crp3"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("just some words, neither a database nor a pickle");
    junk.close();
    dialogs_.openFileNameAnswers.push_back(junk.fileName());
    gui().korpus_import();
    QCOMPARE(warnings().size(), 1);
    // The catalogue's sentence, then the store's reason on a line of its own.
    QVERIFY(warnings()[0].startsWith("Corpus file could not be imported!!\n\nThe file \"" +
                                     junk.fileName() + "\" could not be merged."));
    // The store and the list on screen are checked apart: a failed merge may neither leave part of
    // a text behind nor change what is shown.
    QCOMPARE(gui().session().korpus()->getDbFileNames(), std::vector<std::string>{"keep.txt"});
    QCOMPARE(listedTexts(), QStringList{"keep.txt"});

    // Forgets the warning of the first import, so the check after the second call concerns that
    // call alone. With no answer queued the dialog counts as cancelled.
    dialogs_.clear();
    gui().korpus_import();  // cancelled
    QVERIFY(warnings().isEmpty());
    QCOMPARE(gui().session().korpus()->getDbFileNames(), std::vector<std::string>{"keep.txt"});
  }

  void theWebWindowOpensOnceWithItsFieldsAndSteps() {
    QAction* entry = corpusMenuEntry("Add file from web");
    QVERIFY(entry);
    entry->trigger();
    // A QPointer turns null when the window is destroyed, which the wait after the close button
    // depends on; a plain pointer would dangle.
    QPointer<WebWindow> window = gui().webWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Web pages - Quillory"));
    QVERIFY(window->isVisible());
    QCOMPARE(window->webAnzahl->text(), QString("1"));
    QVERIFY(window->server->isChecked());
    QCOMPARE(window->webBasis(), QString("server"));
    gui().toolbar()->button("HTMLhinzuButton")->click();
    QCOMPARE(gui().webWindow(), window.data());  // the open one, not a second

    // The arrows step through the list; typed text stays as typed.
    const struct {
      QString typed;
      int steps;
      QString shown;
    } cases[] = {{"1", 1, "10"},   {"10", 1, "25"},     {"25", -1, "10"},
                 {"1", -1, "1"},   {"1000", 1, "1000"}, {"30", 1, "50"},
                 {"30", -1, "25"}, {"0", 1, "1"},       {"abc", 1, "1"}};
    // A typed number between two entries steps to the neighbour on the arrow's side: 30 goes up to
    // 50 and down to 25. At the ends 1 and 1000 stay put, and one step up from 0 or from "abc"
    // gives 1.
    for (const auto& c : cases) {
      typeCount(*window, c.typed);
      window->webAnzahl->stepBy(c.steps);
      QCOMPARE(window->webAnzahl->text(), c.shown);
    }
    typeCount(*window, "viele");
    QCOMPARE(window->webAnzahl->text(), QString("viele"));

    window->close->click();
    // The window may be destroyed only once events are processed, so the check polls instead of
    // looking at once.
    QTRY_VERIFY(!window);
    gui().WebDialog();
    QCOMPARE(gui().webWindow()->webAnzahl->text(), QString("1"));  // built anew
  }

  // Nothing listens on port 1 of the loopback address: the box names the reason in the user's
  // language.
  void aServerThatCannotBeReachedIsNamedAsTheReason() {
    freshCorpus("k.crp3");
    search("http://127.0.0.1:1/seite.html", "1");
    QCOMPARE(warnings(), QStringList{"Error while fetching HTML-files from the internet.\n\nThe "
                                     "web server could not be reached."});
    QVERIFY(listedTexts().isEmpty());
  }

  void searchAddsOnePageOrCrawlsAndReportsFailures() {
    // The start page links to two pages that link no further, so a crawl from it ends at three.
    // The text file is linked from nowhere and is reached by its own address alone.
    testing::LocalHttpServer server({
        {"/a.html", {200, "<p>Seite A</p><a href=\"b.html\">b</a><a href=\"c.html\">c</a>"}},
        {"/b.html", {200, "<p>Seite B</p>"}},
        {"/c.html", {200, "<p>Seite C</p>"}},
        {"/notes.txt", {200, "text"}},
    });
    search(QString::fromStdString(server.url("/a.html")), "1");  // no corpus yet
    QCOMPARE(warnings(), QStringList{"You have to create a corpus first (or to open an existing "
                                     "corpus)."});
    // The corpus is looked for before anything is sent to the server.
    QVERIFY(server.requests().empty());

    freshCorpus("web.crp3");
    // Without a scheme the address gets "http://"; a count of 1 adds that page alone.
    search(QString::fromStdString(server.url("/a.html")).mid(7), "1");
    QCOMPARE(listedTexts(), QStringList{QString::fromStdString(server.url("/a.html"))});
    QCOMPARE(message(), QString(" "));
    QVERIFY(warnings().isEmpty());

    // Any other count crawls; "abc" counts as 10, and the site has three pages.
    search(QString::fromStdString(server.url("/a.html")), "abc");
    // The start page was stored by the search before; three entries and not four show that the
    // crawl did not list it twice.
    QCOMPARE(listedTexts().size(), 3);
    QCOMPARE(gui().status()->progress->value(), 0);

    // A failure warns, and what was stored before it stays committed.
    search(QString::fromStdString(server.url("/notes.txt")), "1");
    QCOMPARE(
        warnings(),
        QStringList{"Error while fetching HTML-files from the internet.\n\nCannot read file \"" +
                    QString::fromStdString(server.url("/notes.txt")) +
                    "\": No such file or directory"});
    QCOMPARE(message(), QString(" "));
    // A second store reads the file while the program still has it open, so it sees what was
    // committed and not what the session holds in memory.
    Korpus reader;
    reader.db_open(filePath("web.crp3").toStdString());
    QCOMPARE(reader.getDbFileNames().size(), std::size_t{3});
  }

  void theStatusBarNamesSkippedErrorPagesAndTheErrorStatusOfOnePage() {
    testing::LocalHttpServer server({
        {"/start.html", {200, "<p>Start</p><a href=gone.html>g</a><a href=ok.html>o</a>"}},
        {"/gone.html", {404, "<p>Error code: 404</p>"}},
        {"/ok.html", {200, "<p>Gut</p>"}},
    });
    const auto url = [&server](const char* target) {
      return QString::fromStdString(server.url(target));
    };
    freshCorpus("web.crp3");
    search(url("/start.html"), "10");
    QCOMPARE(message(),
             QString(" 2 pages stored; 1 skipped: the server answered with an error status "));
    QCOMPARE(listedTexts(), (QStringList{url("/ok.html"), url("/start.html")}));
    // Asked for alone, the page with status 404 is stored and its status reported, whereas the
    // crawl above skipped the same page.
    search(url("/gone.html"), "1");
    QCOMPARE(message(), QString(" Page added; the server answered with the error status 404 "));
    QCOMPARE(listedTexts(), (QStringList{url("/gone.html"), url("/ok.html"), url("/start.html")}));
    QVERIFY(warnings().isEmpty());
  }

  // The server never answers /slow.html: only a stop ends its fetch before the time limit, and
  // the checks below wait for far less than that.
  void stopAndEscapeInTheWebWindowEndAFetchThatIsNeverAnswered() {
    testing::LocalHttpServer server({
        {"/waits.html", {200, "<p>Wartet</p><a href=p.html>p</a><a href=slow.html>s</a>"}},
        {"/p.html", {200, "<p>Seite</p>"}},
        {"/slow.html", {200, "", "", true}},
    });
    const auto url = [&server](const char* target) {
      return QString::fromStdString(server.url(target));
    };
    const auto slowRequests = [&server] {
      const std::vector<std::string> targets = server.targets();
      return std::count(targets.begin(), targets.end(), "/slow.html");
    };
    freshCorpus("web.crp3");
    // Otherwise the click in search() would wait for the fetch to end, and the test could not
    // press Stop meanwhile.
    gui().session().worker().setWaitsForEachJob(false);
    const struct {
      const char* start;
      const char* count;
      bool escape;  // else the Stop button
      QString status;
      QStringList texts;
    } cases[] = {
        {"/slow.html", "1", false, " Stopped: 0 of 1 texts stored ", {}},
        {"/waits.html",
         "5",
         true,
         " Stopped: 2 of 5 texts stored ",
         {url("/p.html"), url("/waits.html")}},
    };
    // In the second case the start page and /p.html are stored before the crawl hangs on
    // /slow.html, hence 2; the 5 is the count asked for, not the number of pages the site has.
    for (const auto& c : cases) {
      // Both cases ask for /slow.html from the same server, so the wait below looks for one
      // request more than before, not for a fixed number.
      const auto asked = slowRequests();
      search(url(c.start), c.count);
      QTRY_VERIFY_WITH_TIMEOUT(slowRequests() == asked + 1, 30'000);
      QVERIFY(gui().session().busy());
      if (c.escape) {
        gui().webWindow()->activateWindow();
        // Activation comes through the event loop, and Qt matches a window's shortcuts only while
        // that window is active.
        QVERIFY(QTest::qWaitForWindowActive(gui().webWindow()));
        QTest::keyClick(gui().webWindow()->webUrl, Qt::Key_Escape);
      } else {
        QTest::mouseClick(gui().status()->stopButton, Qt::LeftButton);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!gui().session().busy(), 30'000);
      QCOMPARE(message(), c.status);
      QCOMPARE(listedTexts(), c.texts);
      // A stop the user asked for is told in the status bar and is no error.
      QVERIFY(warnings().isEmpty());
    }
  }

  void closingTheMainWindowDuringAFetchStopsItAndExits() {
    testing::LocalHttpServer server({{"/slow.html", {200, "", "", true}}});
    freshCorpus("web.crp3");
    gui().session().korpus()->file_add("/t/kept", "bleibt");
    gui().session().worker().setWaitsForEachJob(false);
    search(QString::fromStdString(server.url("/slow.html")), "1");
    // The request must have arrived, or the window would be closed before the fetch is under way.
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() == 1, 30'000);
    // close() returns false because the window refuses the event while the fetch runs. It goes
    // away by itself once the worker has stopped, which the next line polls for.
    QVERIFY(!app_->window->close());  // the window waits for the stop
    QTRY_VERIFY_WITH_TIMEOUT(!app_->window->isVisible(), 30'000);
    QVERIFY(!gui().session().korpus());
    QVERIFY(warnings().isEmpty());
    // The settings are written on this delayed way out too.
    QVERIFY(readFile(settingsPath()).contains("\"fenster\""));
    Korpus reader;
    reader.db_open(filePath("web.crp3").toStdString());
    // The text added before the fetch survives the exit, and the unfinished page left no entry.
    QCOMPARE(reader.getDbFileNames(), std::vector<std::string>{"/t/kept"});
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::ImportWebTest)
#include "ImportWebTest.moc"
