// The corpus tab and the corpus commands under the offscreen platform: new, open, save, recent
// corpora, adding, showing, editing, opening, describing and removing texts, the list refresh,
// the context menu and the guard of long operations. Dialogs are answered by RecordingDialogs;
// corpora and source files live in a temporary folder.
#include <sqlite3.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <limits>

#include "AppTestSupport.h"
#include "app/Startup.h"
#include "app/corpus/TextEditWindow.h"
#include "corpus/Korpus.h"
#include "widgets/NumberText.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolBar.h"

namespace quillory {

// Drives the running main window through its commands, menus and mouse events and compares what
// the user would see with what the corpus file holds. A test usually queues dialog answers in
// dialogs_, runs a command on gui(), then checks the list, the indicator, the window title and the
// recorded dialogs. Answers have to be queued before the command that asks for them; a command
// that finds none behaves as if the user had cancelled. What was really committed is checked
// through a second Korpus connection, not through the session's own. Init and cleanup rebuild
// folders and application around each test, so no state is meant to pass from one to the next.
class CorpusTabTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  QTreeWidget& list() { return *gui().corpusTab().datliste; }
  // The label pads its text with a blank on both sides, so the expected strings in the tests carry
  // these blanks too.
  QString indicator() { return gui().status()->status2->text(); }

  // Stores a text under a path (a file path or a web address) without reading any file.
  void store(const QString& pfad, const QString& text) {
    // The three calls build on each other: file_add alone leaves the text uncommitted, db_save
    // makes it visible to other connections, and zeigDateiliste brings it into the list and the
    // indicator. Tests about uncommitted texts therefore call file_add directly instead of this
    // helper.
    gui().session().korpus()->file_add(pfad.toStdString(), text.toStdString());
    gui().session().korpus()->db_save();
    gui().zeigDateiliste();
  }

  // Gives null for a path that is not listed. The callers that select a row use the result
  // unchecked, so the text has to be stored and the list refreshed before.
  QTreeWidgetItem* row(const QString& pfad) {
    const auto found = list().findItems(pfad, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }

  // Keeps the order of the menu, which puts the corpus used last on top; the tests compare that
  // order as well as the paths.
  QStringList recentEntries() {
    QStringList labels;
    for (QAction* entry : gui().recentfilesmenu()->actions()) labels << entry->text();
    return labels;
  }

  // Matches the codec name in the action's data, not its label. An unknown name triggers nothing
  // and the earlier encoding stays in force without a failure here.
  void chooseEncoding(const QString& name) {
    for (QAction* entry : gui().encodingChoices()->actions())
      if (entry->data() == name) entry->trigger();
  }

  // The texts stored in a corpus file, read through a connection of its own.
  static std::vector<std::string> storedPaths(const QString& corpus) {
    // A separate SQLite connection sees committed rows only, so a path returned here proves that
    // the session has committed it and not merely added it.
    Korpus reader;
    reader.db_open(corpus.toStdString());
    return reader.getDbFileNames();
  }

  // The -1 marks a path that is not in the corpus and keeps it apart from a stored text with 0
  // tokens.
  std::int64_t tokensOf(const QString& pfad) {
    const auto counts = gui().session().korpus()->getFileInfo(pfad.toStdString());
    return counts ? counts->first : -1;
  }

 private slots:
  // Qt Test runs this before each test function and again before each data row, so rows of one
  // table do not see each other's corpora or settings.
  void init() {
    makeFolders();
    start("{}");
  }

  // Runs after failed tests too. A failing QCOMPARE returns from the test at once, so a variable
  // unset at the end of a test body would stay set for the tests after it; here it is removed in
  // either case.
  void cleanup() {
    app_.reset();
    qunsetenv("QUILLORY_NO_INDEX");
  }

  void newCorpusStartsEmptyAndNamesTheEncoding() {
    // The encoding is picked before the corpus is made because the box shown after the creation
    // quotes the current setting, which is checked at its end.
    chooseEncoding("cp1250");
    const QString path = newCorpus("erster.crp3");
    QVERIFY(QFile::exists(path));
    QVERIFY(gui().session().korpus() && gui().session().korpus()->db);
    QCOMPARE(app_->window->windowTitle(), QString("Quillory - erster.crp3"));
    QCOMPARE(message(), QString("erster.crp3"));
    QCOMPARE(indicator(), QString(" 0 files (0 words/tokens) "));
    QCOMPARE(recentEntries(), QStringList({path}));
    QCOMPARE(gui().corpusTab().infotxt->text(), app_->catalogue.text("InfoText"));

    QCOMPARE(dialogs_.asked.size(), size_t(1));
    QCOMPARE(dialogs_.asked[0].title, QString("Create new corpus"));
    // No corpus has been used yet, so the dialog starts in the home folder; the second creation
    // below starts in the folder of the first corpus instead.
    QCOMPARE(dialogs_.asked[0].folder, home_->path());
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown[0].kind, QString("information"));
    QCOMPARE(dialogs_.shown[0].title, QString("Encoding"));
    QVERIFY(dialogs_.shown[0].text.startsWith("You may now add some files to the corpus."));
    QVERIFY(dialogs_.shown[0].text.endsWith("The current setting is: cp1250"));

    // The next corpus dialog opens in the folder of this corpus.
    newCorpus("zweiter.crp3");
    QCOMPARE(dialogs_.asked[1].folder, files_->path());
    // The newer corpus moves to the front and the older one stays behind it.
    QCOMPARE(recentEntries(), QStringList({filePath("zweiter.crp3"), path}));
  }

  void newCorpusClosesAndCommitsTheOpenOne() {
    const QString first = newCorpus("erster.crp3");
    // Added without db_save, so the text is still in an open transaction. It can reach erster.crp3
    // only if making the second corpus commits the first one on the way.
    gui().session().korpus()->file_add("/texte/offen.txt", "noch nicht gesichert");
    newCorpus("zweiter.crp3");
    QCOMPARE(storedPaths(first), std::vector<std::string>({"/texte/offen.txt"}));
    QVERIFY(listedTexts().isEmpty());
  }

  void cancellingNewKeepsTheOpenCorpus() {
    newCorpus("bleibt.crp3");
    store("/texte/a.txt", "ein Text");
    // The pointer is kept to show that the same object survives. Equal list contents alone would
    // also fit a corpus that was closed and opened again.
    Korpus* const open = gui().session().korpus();
    dialogs_.clear();
    // No file name is queued after the clear, so the dialog returns as cancelled.
    gui().korpus_new();
    QCOMPARE(gui().session().korpus(), open);
    QVERIFY(gui().session().korpus()->db);
    QCOMPARE(listedTexts(), QStringList({"/texte/a.txt"}));
    QCOMPARE(app_->window->windowTitle(), QString("Quillory - bleibt.crp3"));
    QCOMPARE(indicator(), QString(" 1 files (2 words/tokens) "));
    QVERIFY(dialogs_.shown.empty());
  }

  // Both rows expect the same result: whatever lay under the chosen name is gone and an empty
  // corpus stands in its place.
  void newCorpusReplacesAnExistingFile_data() {
    QTest::addColumn<bool>("wasCorpus");
    QTest::newRow("a corpus with texts") << true;
    QTest::newRow("a plain text file") << false;
  }

  void newCorpusReplacesAnExistingFile() {
    QFETCH(bool, wasCorpus);
    const QString path = filePath("alt.crp3");
    if (wasCorpus) {
      newCorpus("alt.crp3");
      store("/texte/a.txt", "ein Text mit Wörtern");
      // The old corpus is closed and taken out of the session first, so that the second creation
      // meets a file on disk and not the corpus that is currently open.
      gui().session().korpus()->db_close();
      gui().session().setKorpus(nullptr);
    } else {
      QVERIFY(!writeFile("alt.crp3", "kein Korpus\n").isEmpty());
    }
    dialogs_.clear();
    newCorpus("alt.crp3");
    QVERIFY(gui().session().korpus() && gui().session().korpus()->db);
    QVERIFY(listedTexts().isEmpty());
    QCOMPARE(indicator(), QString(" 0 files (0 words/tokens) "));
    // Reads the file itself: an empty list in the window would not show whether old rows are still
    // stored.
    QVERIFY(storedPaths(path).empty());
    QCOMPARE(warnings(), QStringList());
  }

  void aCorpusThatCannotBeCreatedLeavesNoCorpus() {
    newCorpus("vorher.crp3");
    store("/texte/a.txt", "ein Text");
    dialogs_.clear();
    // The folders kein/ordner do not exist and SQLite does not create missing folders, so the
    // database file cannot come into being.
    newCorpus("kein/ordner/neu.crp3");
    // The earlier corpus is already closed when the creation fails, so the session ends with none.
    // Title, list and indicator have to follow, otherwise they would still describe vorher.crp3.
    QVERIFY(!gui().session().korpus());
    QCOMPARE(app_->window->windowTitle(), QString("Quillory"));
    QCOMPARE(warnings(), QStringList({"Corpus file could not be created!"}));
    QVERIFY(listedTexts().isEmpty());
    QCOMPARE(indicator(), QString(" no corpus "));
    // A corpus that could not be created does not enter the recent list; the one before it stays
    // there.
    QCOMPARE(recentEntries(), QStringList({filePath("vorher.crp3")}));
  }

  void openListsTheTextsInCodePointOrder() {
    const QString path = filePath("fertig.crp3");
    {
      Korpus maker;
      maker.db_new(path.toStdString());
      // Added in the order b, B, a, which differs from the expected listing, so an unsorted list
      // would fail the test.
      maker.file_add("/t/b.txt", "zwei Wörter");
      maker.file_add("/t/B.txt", "drei kleine Wörter");
      maker.file_add("/t/a.txt", "eins");
      maker.db_close();
    }
    dialogs_.openFileNameAnswers.push_back(path);
    gui().korpus_open();
    QCOMPARE(dialogs_.asked[0].title, QString("Open corpus"));
    QCOMPARE(dialogs_.asked[0].filter, QString());
    // Capital B is U+0042 and comes before a (U+0061) and b (U+0062). A sort that ignores case or
    // follows the locale would put a first.
    QCOMPARE(listedTexts(), QStringList({"/t/B.txt", "/t/a.txt", "/t/b.txt"}));
    // The sum over the three texts: 2 + 3 + 1 = 6.
    QCOMPARE(indicator(), QString(" 3 files (6 words/tokens) "));
    QCOMPARE(app_->window->windowTitle(), QString("Quillory - fertig.crp3"));
    QCOMPARE(message(), QString("fertig.crp3"));
    QCOMPARE(recentEntries(), QStringList({path}));
    QCOMPARE(QString::fromStdString(app_->settings.get("KorpDir")), files_->path());
    QVERIFY(dialogs_.shown.empty());
  }

  // The database row leaves its content empty, because the bytes exist only after SQLite has
  // written the file; the test fills them in then.
  void openingAFileThatIsNoCorpusFails_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sqlite");
    QTest::newRow("plain text") << QByteArray("Das ist ein Text.\n") << false;
    QTest::newRow("a database without texte") << QByteArray() << true;
  }

  void openingAFileThatIsNoCorpusFails() {
    QFETCH(QByteArray, content);
    QFETCH(bool, sqlite);
    const QString before = newCorpus("vorher.crp3");
    store("/texte/a.txt", "ein Text");
    const QString path = filePath("fremd.crp3");
    if (sqlite) {
      sqlite3* db = nullptr;
      QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
      // A valid SQLite file that lacks the table texte. It opens without complaint at the SQLite
      // level, so the refusal has to come from a look at its tables.
      QCOMPARE(sqlite3_exec(db, "CREATE TABLE andere (x)", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
      // Taken after the connection is closed, when the file is complete. The comparison at the end
      // shows that the refused open wrote nothing into a foreign file.
      content = readFile(path);
    } else {
      QVERIFY(!writeFile("fremd.crp3", content).isEmpty());
    }
    dialogs_.clear();
    dialogs_.openFileNameAnswers.push_back(path);
    gui().korpus_open();
    QCOMPARE(warnings(), QStringList({"Corpus file could not be opened!\nAre you sure this is a "
                                      "Quillory corpus file?"}));
    QCOMPARE(dialogs_.shown[0].title, QString("Error"));
    // As with a failed creation, the corpus open before is gone from the session. Its committed
    // text is still in its file, which the last check of this test confirms.
    QVERIFY(!gui().session().korpus());
    QCOMPARE(app_->window->windowTitle(), QString("Quillory"));
    // A refused file is not offered among the recent corpora.
    QCOMPARE(recentEntries(), QStringList({before}));
    QCOMPARE(indicator(), QString(" no corpus "));
    QVERIFY(listedTexts().isEmpty());
    QCOMPARE(readFile(path), content);
    QCOMPARE(storedPaths(before), std::vector<std::string>({"/texte/a.txt"}));
  }

  void recentEntriesOpenTheirCorpusAndAGoneFileDoesNothing() {
    const QString first = newCorpus("a.crp3");
    store("/texte/a.txt", "ein Text");
    const QString second = newCorpus("b.crp3");
    QCOMPARE(recentEntries(), QStringList({second, first}));

    // Index 1 is the older entry, a.crp3. Opening it moves it to the top, so afterwards index 1
    // stands for b.crp3.
    gui().recentfilesmenu()->actions().at(1)->trigger();
    QCOMPARE(app_->window->windowTitle(), QString("Quillory - a.crp3"));
    QCOMPARE(listedTexts(), QStringList({"/texte/a.txt"}));
    QCOMPARE(recentEntries(), QStringList({first, second}));

    // The file of the entry now at index 1 is removed while a.crp3 is the open corpus. Choosing
    // that entry must neither close a.crp3 nor drop the entry nor show a dialog.
    QVERIFY(QFile::remove(second));
    dialogs_.clear();
    Korpus* const open = gui().session().korpus();
    gui().recentfilesmenu()->actions().at(1)->trigger();
    QCOMPARE(gui().session().korpus(), open);
    QCOMPARE(app_->window->windowTitle(), QString("Quillory - a.crp3"));
    QCOMPARE(recentEntries(), QStringList({first, second}));
    QVERIFY(dialogs_.shown.empty());
    QVERIFY(dialogs_.asked.empty());
  }

  void addingThreeFilesWithAnUnsupportedOneInTheMiddle() {
    // The bar shows the add's progress alone, without the index build that follows it.
    qputenv("QUILLORY_NO_INDEX", "1");
    newCorpus("k.crp3");
    const QString eins = writeFile("eins.txt", "Der Hund bellt.");
    const QString zwei = writeFile("zwei.rtf", "{\\rtf1 Das wird nicht gelesen.}");
    // The literal is split after \xa4 because a hex escape takes in all hex digits that follow,
    // and the f of the next part is one.
    const QString drei = writeFile("drei.md",
                                   "Die Katze schl\xc3\xa4"
                                   "ft heute.");
    dialogs_.clear();
    dialogs_.openFileNamesAnswers.push_back({eins, zwei, drei});
    // The spy is attached just before the command, so it records the values of this add and none
    // from creating the corpus.
    QSignalSpy progress(gui().status()->progress, &QProgressBar::valueChanged);
    gui().datei_hinzu();

    QCOMPARE(warnings(), QStringList({"Error on opening file!\n\n" + zwei +
                                      "\n\nFile not added to database. Text could not be read."}));
    QList<int> values;
    for (const QList<QVariant>& change : progress) values << change.at(0).toInt();
    // The unsupported file counts as a step like the others: 1, 2, 3, then back to 0 when the add
    // is over. Skipping the step would leave the bar short of its maximum of 3.
    QCOMPARE(values, QList<int>({1, 2, 3, 0}));
    QCOMPARE(gui().status()->progress->maximum(), 3);
    QCOMPARE(listedTexts(), QStringList({drei, eins}));
    // 3 tokens from eins.txt and 4 from drei.md; the full stops are not counted.
    QCOMPARE(indicator(), QString(" 2 files (7 words/tokens) "));
    QCOMPARE(QString::fromStdString(app_->settings.get("FileDir")), files_->path());
    // The dialog opened in the old folder; the folder of the chosen files is remembered for later,
    // as the check of FileDir shows.
    QCOMPARE(dialogs_.asked[0].folder, home_->path());
    QVERIFY(dialogs_.asked[0].filter.startsWith("Supported ("));
    QVERIFY(dialogs_.asked[0].filter.endsWith(";;All (*)"));
    QVERIFY(!gui().session().busy());
    // The wait cursor has to be taken back even though one of the files failed; a leftover
    // override cursor would stay over the whole application.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void addFolderAddsTheReadableFilesBelowItInPathOrder() {
    // The bar shows the add's progress alone, without the index build that follows it.
    qputenv("QUILLORY_NO_INDEX", "1");
    newCorpus("k.crp3");
    for (const char* folder : {"ordner/unter/tiefer", "ordner/.versteckt", "ordner/leer"})
      QVERIFY(QDir(files_->path()).mkpath(folder));
    const QString eins = writeFile("ordner/eins.txt", "Der Hund bellt.");
    const QString zwei = writeFile("ordner/unter/tiefer/zwei.md",
                                   "Die Katze schl\xc3\xa4"
                                   "ft.");
    // A lone byte E4 followed by an s is not valid UTF-8, so this file has a supported type but
    // cannot be decoded. It counts as a step and gives a warning, but no row.
    const QString kaputt = writeFile("ordner/unter/kaputt.txt", "K\xe4se");
    const QString drei = writeFile("ordner/Drei.html", "<p>Ein Vogel singt.</p>");
    // These two count as files of other types. The ending is compared with its case, so notiz.TXT
    // is skipped although .txt is supported.
    for (const char* other : {"ordner/bild.jpg", "ordner/unter/notiz.TXT"})
      QVERIFY(!writeFile(other, "nicht gelesen").isEmpty());
    // Hidden files and files in hidden folders are passed over altogether: they appear neither in
    // the list nor in the number of skipped files.
    for (const char* hidden : {"ordner/.versteckt/vier.txt", "ordner/.fuenf.txt"})
      QVERIFY(!writeFile(hidden, "versteckt").isEmpty());
    // The link points back to the folder that contains it. If links were followed, the walk would
    // meet the same files again under longer and longer paths.
    QVERIFY(QFile::link(filePath("ordner"), filePath("ordner/unter/schleife")));
    dialogs_.clear();
    dialogs_.openFolderNameAnswers.push_back(filePath("ordner"));
    QSignalSpy progress(gui().status()->progress, &QProgressBar::valueChanged);
    QAction* entry = nullptr;
    // The command is run through its menu entry, found by its label, so the wiring of the menu is
    // tested too.
    for (QAction* action : gui().filemenu()->actions())
      if (action->text() == "Add folder") entry = action;
    QVERIFY(entry != nullptr);
    entry->trigger();
    // Keeps the event loop running until the operation has ended, with a time limit; without it
    // the checks could run before the add is finished.
    QTRY_VERIFY(!gui().session().busy());

    QCOMPARE(dialogs_.asked.size(), std::size_t{1});
    QCOMPARE(dialogs_.asked[0].kind, QString("openFolderName"));
    QCOMPARE(dialogs_.asked[0].folder, home_->path());
    QCOMPARE(warnings(), QStringList({"Error on opening file!\n\n" + kaputt +
                                      "\n\nThe file is not valid text in the chosen encoding and "
                                      "could not be decoded. Choose its encoding in the Encoding "
                                      "menu."}));
    QList<int> values;
    for (const QList<QVariant>& change : progress) values << change.at(0).toInt();
    // Four files are tried: Drei.html, eins.txt, kaputt.txt and zwei.md. The two of other types,
    // the hidden ones and the link take no step.
    QCOMPARE(values, QList<int>({1, 2, 3, 4, 0}));
    QCOMPARE(gui().status()->progress->maximum(), 4);
    // Drei comes before eins because capital letters sort first, and the path with unter follows
    // last.
    QCOMPARE(listedTexts(), QStringList({drei, eins, zwei}));
    QCOMPARE(gui().status()->status1->text(),
             QString(" Texts stored: 3; files of other types skipped: 2 "));
    QCOMPARE(QString::fromStdString(app_->settings.get("FileDir")), filePath("ordner"));

    // A cancelled choice adds nothing.
    dialogs_.clear();
    gui().addFolder();
    QCOMPARE(listedTexts(), QStringList({drei, eins, zwei}));
    QVERIFY(warnings().isEmpty());
  }

  void addedFilesAreReadInTheChosenEncoding() {
    newCorpus("k.crp3");
    // The bytes E4 and F6 are ä and ö in Latin-1 but do not form valid UTF-8 here. The same file
    // thus fails first and is read after the encoding is changed.
    const QString latin1 = writeFile("alt.txt", "K\xe4se und Br\xf6tchen");
    dialogs_.openFileNamesAnswers.push_back({latin1});
    gui().datei_hinzu();
    QCOMPARE(warnings(), QStringList({"Error on opening file!\n\n" + latin1 +
                                      "\n\nThe file is not valid text in the chosen encoding and "
                                      "could not be decoded. Choose its encoding in the Encoding "
                                      "menu."}));
    QVERIFY(listedTexts().isEmpty());

    chooseEncoding("iso8859_1");
    dialogs_.openFileNamesAnswers.push_back({latin1});
    gui().datei_hinzu();
    // The record was not cleared in between, so the one warning is still that of the first attempt
    // and the second gave none.
    QCOMPARE(warnings().size(), 1);
    QCOMPARE(QString::fromStdString(gui().session().korpus()->file_get(latin1.toStdString())),
             QString("Käse und Brötchen"));
  }

  void addingAStoredFileAgainReplacesIt() {
    newCorpus("k.crp3");
    const QString eins = writeFile("eins.txt", "Der Hund bellt.");
    dialogs_.openFileNamesAnswers.push_back({eins});
    gui().datei_hinzu();
    QCOMPARE(indicator(), QString(" 1 files (3 words/tokens) "));
    // Same path, new content. The path identifies the text, so the second add replaces the row and
    // the count goes from 3 to 6 instead of 9.
    QVERIFY(!writeFile("eins.txt", "Der Hund bellt laut und lange.").isEmpty());
    dialogs_.openFileNamesAnswers.push_back({eins});
    gui().datei_hinzu();
    QCOMPARE(listedTexts(), QStringList({eins}));
    QCOMPARE(indicator(), QString(" 1 files (6 words/tokens) "));
  }

  void aCancelledAddChangesNothing() {
    newCorpus("k.crp3");
    store("/texte/a.txt", "ein Text");
    dialogs_.clear();
    gui().datei_hinzu();
    QCOMPARE(listedTexts(), QStringList({"/texte/a.txt"}));
    QCOMPARE(gui().status()->progress->value(), 0);
    QVERIFY(dialogs_.shown.empty());
    // A cancelled dialog must not change the remembered folder either.
    QCOMPARE(QString::fromStdString(app_->settings.get("FileDir")), home_->path());
  }

  void theIndicatorGroupsLargeCountsWithCommas() {
    newCorpus("gross.crp3");
    store("/t/a", "eins");
    store("/t/b", "zwei");
    store("/t/c", "drei");
    // Writes the counts straight into the table, so the figure in the indicator has to come from
    // the column anz_tokens and not from counting the texts again: 1000000 + 234000 + 567 =
    // 1234567.
    QCOMPARE(sqlite3_exec(gui().session().korpus()->db,
                          "UPDATE texte SET anz_tokens = CASE pfad WHEN '/t/a' THEN 1000000 "
                          "WHEN '/t/b' THEN 234000 ELSE 567 END",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    // The update went past the window, so the list has to be refreshed before the indicator can
    // show it.
    gui().zeigDateiliste();
    QCOMPARE(indicator(), QString(" 3 files (1,234,567 words/tokens) "));
  }

  // Covers the edges of the grouping: 999 and 1000 on both sides of the first comma, a full
  // leading group in 100000, and the sign, which must not count as a digit (-999 and not -,999).
  void groupedByThousands_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1000") << qint64(1000) << "1,000";
    QTest::newRow("100000") << qint64(100000) << "100,000";
    QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
    QTest::newRow("-1234") << qint64(-1234) << "-1,234";
    QTest::newRow("-999") << qint64(-999) << "-999";
    QTest::newRow("max") << std::numeric_limits<qint64>::max() << "9,223,372,036,854,775,807";
  }

  void groupedByThousands() {
    QFETCH(qint64, number);
    QFETCH(QString, text);
    // The qualification is needed: inside the class the plain name means this test slot, which
    // hides the free function.
    QCOMPARE(quillory::groupedByThousands(number), text);
  }

  void editingATextAndSavingItReplacesTheStoredText() {
    newCorpus("k.crp3");
    // The source has typographic quotes and the stored text has straight ones, so the editor's
    // content shows whether it comes from the corpus or from the file.
    const QString source = writeFile("eins.txt", "Der \xe2\x80\x9eHund\xe2\x80\x9c bellt.");
    dialogs_.openFileNamesAnswers.push_back({source});
    gui().datei_hinzu();
    QCOMPARE(tokensOf(source), 3);

    list().setCurrentItem(row(source));
    gui().datei_anzeigen();
    // A QPointer turns null when the window is destroyed, so the later checks can tell a living
    // window from a deleted one without touching freed memory.
    QPointer<TextEditWindow> window = gui().corpusTab().ted;
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), source);
    QVERIFY(window->width() >= 500 && window->height() >= 500);
    QCOMPARE(gui().corpusTab().editFilename, source);
    QCOMPARE(gui().corpusTab().editTxt->toPlainText(),
             QString("Der \"Hund\" bellt."));  // the stored text

    gui().corpusTab().editTxt->setPlainText("Der bellt.");
    QTest::mouseClick(window->saveButton(), Qt::LeftButton);
    QCOMPARE(tokensOf(source), 2);
    // The stored text ends in a line break that the text put into the editor did not have.
    QCOMPARE(gui().session().korpus()->file_get(source.toStdString()), std::string("Der bellt.\n"));
    QCOMPARE(listedTexts(), QStringList({source}));
    QCOMPARE(indicator(), QString(" 1 files (2 words/tokens) "));
    // Saving changes the corpus only; the file on disk keeps its old bytes, including the
    // typographic quotes.
    QCOMPARE(readFile(source), QByteArray("Der \xe2\x80\x9eHund\xe2\x80\x9c bellt."));
    QVERIFY(window && window->isVisible());
    // Seen through a second connection, so the corpus is readable from outside right after the
    // save, with the text still under its one path.
    QCOMPARE(storedPaths(filePath("k.crp3")), std::vector<std::string>({source.toStdString()}));

    // "Close" discards the changes; a second text replaces the open window.
    gui().corpusTab().editTxt->setPlainText("verworfen");
    QTest::mouseClick(window->closeButton(), Qt::LeftButton);
    QCOMPARE(gui().session().korpus()->file_get(source.toStdString()), std::string("Der bellt.\n"));
    store("/t/zwei", "zweiter Text");
    list().setCurrentItem(row(source));
    gui().datei_anzeigen();
    QPointer<TextEditWindow> first = gui().corpusTab().ted;
    list().setCurrentItem(row("/t/zwei"));
    gui().datei_anzeigen();
    // The first window has to be gone as soon as the second text is shown, before any event loop
    // runs.
    QVERIFY(!first);
    QCOMPARE(gui().corpusTab().ted->windowTitle(), QString("/t/zwei"));
    // An object given to deleteLater stays a child of the main window until its event is
    // delivered. Delivering these events here lets the count below see only windows that really
    // remain.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(app_->window->findChildren<TextEditWindow*>().size(), 1);
  }

  void savingAnEditedTextNeedsAnOpenCorpus() {
    newCorpus("k.crp3");
    store("/t/eins", "erster Text");
    list().setCurrentItem(row("/t/eins"));
    gui().datei_anzeigen();
    const QString notACorpus = writeFile("notiz.txt", "kein Korpus");
    // Opening a file that is no corpus closes the current one and fails. The edit window stays
    // open with no corpus behind it, which is the state this test needs.
    gui().korpus_open(notACorpus);
    QVERIFY(!gui().session().korpus());
    dialogs_.clear();
    QTest::mouseClick(gui().corpusTab().ted->saveButton(), Qt::LeftButton);
    QCOMPARE(warnings(),
             QStringList({"You have to create a corpus first (or to open an existing corpus)."}));
    // The text is still in k.crp3, so the refused save and the failed open lost nothing.
    QCOMPARE(storedPaths(filePath("k.crp3")), std::vector<std::string>({"/t/eins"}));
  }

  void doubleClickOnARowShowsItsText() {
    newCorpus("k.crp3");
    store("/t/eins", "erster Text");
    store("/t/zwei", "zweiter Text");
    // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
    // the tree widget.
    const QRect second = list().visualItemRect(row("/t/zwei"));
    // What the window system sends for a double click: a click, then the second press.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, second.center());
    QVERIFY(gui().corpusTab().ted);
    QCOMPARE(gui().corpusTab().editTxt->toPlainText(), QString("zweiter Text"));
  }

  void removingTheSelectedTexts() {
    const QString path = newCorpus("k.crp3");
    store("/t/a", "eins zwei");
    store("/t/b", "drei");
    store("/t/c", "vier fünf sechs");
    // Calling setSelected on an item adds it to the selection, so a and c are selected with b
    // between them. This tests a selection with a gap.
    row("/t/a")->setSelected(true);
    row("/t/c")->setSelected(true);
    gui().datei_entfernen();
    QCOMPARE(listedTexts(), QStringList({"/t/b"}));
    QCOMPARE(indicator(), QString(" 1 files (1 words/tokens) "));
    // The removal is committed by the command itself; no save is called in between.
    QCOMPARE(storedPaths(path), std::vector<std::string>({"/t/b"}));
    QVERIFY(dialogs_.shown.size() == 1);  // only the encoding box of "New corpus"
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void addAndRemoveSayAlikeWhyTheCorpusCannotBeChanged() {
    const QString path = newCorpus("k.crp3");
    store("/t/a", "eins zwei");
    // Another program holds the corpus; the store waits for it a moment, then gives up.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // The exclusive transaction keeps the corpus's own connection from writing, so remove and add
    // both run into SQLite's busy error.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    dialogs_.clear();
    row("/t/a")->setSelected(true);
    gui().datei_entfernen();
    dialogs_.openFileNamesAnswers.push_back({writeFile("b.txt", "drei")});
    gui().datei_hinzu();
    // Closing the connection rolls its transaction back and frees the lock. It has to come before
    // the second reader below, which would otherwise be locked out too.
    sqlite3_close(other);
    const QString locked = app_->catalogue.text("ErrLocked") +
                           "\nThe corpus database reported an error: database is locked.";
    // Both commands report the same text: the catalogue's explanation followed by SQLite's own
    // message.
    QCOMPARE(warnings(), QStringList({locked, locked}));
    // Neither command left a partial change: a is still stored and b.txt was not taken in.
    QCOMPARE(storedPaths(path), std::vector<std::string>({"/t/a"}));
  }

  // An empty warning means that the command has to stay silent, which holds for edit. The info,
  // open and remove commands give the same warning with and without a corpus, so they look at the
  // selection first.
  void commandsWithNothingSelected_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("corpusOpen");
    QTest::addColumn<QString>("warning");
    const QString nothing = "Nothing selected!";
    const QString noCorpus = "You have to create a corpus first (or to open an existing corpus).";
    for (const bool open : {true, false}) {
      const char* state = open ? "with corpus" : "without corpus";
      QTest::addRow("info %s", state) << "info" << open << nothing;
      QTest::addRow("open %s", state) << "open" << open << nothing;
      QTest::addRow("remove %s", state) << "remove" << open << nothing;
      QTest::addRow("edit %s", state) << "edit" << open << QString();
    }
    // Add does not depend on a selection, so it has just the row without a corpus.
    QTest::addRow("add without corpus") << "add" << false << noCorpus;
  }

  void commandsWithNothingSelected() {
    QFETCH(QString, command);
    QFETCH(bool, corpusOpen);
    QFETCH(QString, warning);
    if (corpusOpen) {
      newCorpus("k.crp3");
      store("/t/a", "eins");
      store("/t/b", "zwei");
      // A refreshed list has no current row. The commands that work on the focus row rely on that
      // here; a preselected first row would make them act.
      QCOMPARE(list().currentItem(), nullptr);
    }
    dialogs_.clear();
    const std::map<QString, std::function<void()>> commands = {
        {"info", [this] { gui().datei_info(); }},
        {"open", [this] { gui().datei_oeffnen(); }},
        {"remove", [this] { gui().datei_entfernen(); }},
        {"edit", [this] { gui().datei_anzeigen(); }},
        {"add", [this] { gui().datei_hinzu(); }},
    };
    // The lookup throws for a command name that is missing from the map, so a misspelt data row
    // cannot pass unnoticed.
    commands.at(command)();
    QCOMPARE(warnings(), warning.isEmpty() ? QStringList() : QStringList({warning}));
    if (!warning.isEmpty()) QCOMPARE(dialogs_.shown[0].title, QString("Error"));
    // None of the commands may get as far as a file dialog, the launcher or an edit window.
    QVERIFY(dialogs_.asked.empty());
    QVERIFY(launcher_.started.isEmpty());
    QVERIFY(!gui().corpusTab().ted);
    QCOMPARE(listedTexts().size(), corpusOpen ? 2 : 0);
  }

  // The file name is the part after the last slash, so it is empty for an address that ends in
  // one. The text has 5 tokens but 4 types, because Der and der count as two.
  void fileInformation_data() {
    QTest::addColumn<QString>("pfad");
    QTest::addColumn<QString>("shown");
    QTest::newRow("local file")
        << "/texte/ordner/brief.txt"
        << "File: brief.txt\n\nPath: /texte/ordner/brief.txt\n\nSize: \n5 tokens\n4 types\n";
    QTest::newRow("home page of a site")
        << "http://example.org/"
        << "File: \n\nPath: http://example.org/\n\nSize: \n5 tokens\n4 types\n";
    QTest::newRow("page of a site") << "https://example.org/a/seite.html"
                                    << "File: seite.html\n\nPath: https://example.org/a/"
                                       "seite.html\n\nSize: \n5 tokens\n4 types\n";
  }

  void fileInformation() {
    QFETCH(QString, pfad);
    QFETCH(QString, shown);
    newCorpus("k.crp3");
    // A second text with other words; had the figures been taken over the whole corpus, they would
    // not be 5 and 4.
    store("/t/anderer", "ganz anders");
    store(pfad, "Der Hund und der Hund");
    dialogs_.clear();
    list().setCurrentItem(row(pfad));
    gui().datei_info();
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown[0].kind, QString("information"));
    QCOMPARE(dialogs_.shown[0].title, QString("File information"));
    QCOMPARE(dialogs_.shown[0].text, shown);
  }

  void openingTheOriginalFileHandsItsPathOver() {
    newCorpus("k.crp3");
    // Blanks, a semicolon and $(...) mean something to a shell. The path has to arrive unchanged
    // as one entry, which also shows that it is not split or expanded.
    store("/t/mit leerzeichen; und $(zeichen).txt", "eins");
    store("/t/b", "zwei");
    dialogs_.clear();
    list().setCurrentItem(row("/t/mit leerzeichen; und $(zeichen).txt"));
    gui().datei_oeffnen();
    QCOMPARE(launcher_.started, QStringList({"/t/mit leerzeichen; und $(zeichen).txt"}));
    QVERIFY(dialogs_.shown.empty());

    // From here the launcher reports that it cannot start anything, which leads to the warning
    // with the path in it.
    launcher_.startable = false;
    list().setCurrentItem(row("/t/b"));
    gui().datei_oeffnen();
    QCOMPARE(warnings(),
             QStringList({"Error on opening file!\nNo program to open it was found.\n\n/t/b"}));
  }

  void theContextMenuKeepsFocusAndSelection() {
    newCorpus("k.crp3");
    store("/t/a", "eins");
    store("/t/b", "zwei");
    store("/t/c", "drei");
    list().setCurrentItem(row("/t/c"));
    // Selects a second row without moving the focus, so focus (c) and selection (a and c) differ
    // and the menu entries can show which of the two they use.
    row("/t/a")->setSelected(true);
    const QList<QTreeWidgetItem*> selectedBefore = list().selectedItems();

    const QRect middle = list().visualItemRect(row("/t/b"));
    // The right click lands on b, which is neither selected nor current. A plain click would
    // select b alone and drop the selection that the menu is meant to work on.
    QTest::mouseClick(list().viewport(), Qt::RightButton, {}, middle.center());
    // The click has returned while the menu is still up, so the menu must not be run in a blocking
    // loop of its own; the test would hang at the click.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QStringList entries;
    for (QAction* entry : menu->actions()) entries << entry->text();
    QCOMPARE(entries, QStringList({"File information", "Edit file", "Open original file",
                                   "Copy file name", "Remove file(s)"}));
    QCOMPARE(list().currentItem(), row("/t/c"));
    QCOMPARE(list().selectedItems(), selectedBefore);

    // Works on the selection: the paths come in list order, one on each line, with no line break
    // at the end.
    menu->actions().at(3)->trigger();  // "Copy file name"
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("/t/a\n/t/c"));
    QCOMPARE(message(), QString("Selection has been copied to clipboard"));

    // This entry works on the focus row alone, so the box is about c although a is selected too.
    menu = gui().KorpusTabPopup(QPoint(10, 10));
    menu->actions().at(0)->trigger();  // "File information" on the focus row
    menu->close();
    QVERIFY(dialogs_.shown.back().text.startsWith("File: c\n"));
  }

  void theInfoLabelAndTheStatusWhenThePointerEntersTheList() {
    QCOMPARE(gui().corpusTab().infotxt->text(), app_->catalogue.text("KTinfo"));
    QVERIFY(gui().corpusTab().infotxt->wordWrap());
    QCOMPARE(list().headerItem()->text(0), QString("Corpus"));
    QCOMPARE(list().columnCount(), 1);
    QCOMPARE(list().selectionMode(), QAbstractItemView::ExtendedSelection);
#if defined(Q_OS_LINUX)
    // Fonts set through a style take effect when a widget is polished, which normally happens when
    // it is first shown. Without this call the default font could be read.
    list().ensurePolished();
    QCOMPARE(list().font().family(), QString("Mono"));
    QCOMPARE(list().font().pointSize(), 9);
#endif

    // The event is sent by hand because no real pointer moves over the list in the test.
    QEvent enter(QEvent::Enter);
    // A marker text: if the enter event wrote nothing, the comparison would find vorher instead of
    // an older message that happens to match.
    gui().status()->set("vorher");
    QApplication::sendEvent(&list(), &enter);
    QCOMPARE(message(), QString(" Welcome to Quillory"));

    newCorpus("k.crp3");
    QCOMPARE(gui().corpusTab().infotxt->text(), app_->catalogue.text("InfoText"));
    chooseEncoding("iso8859_1");
    gui().nb()->setCurrentIndex(1);
    gui().nb()->setCurrentIndex(0);
    gui().status()->set("vorher");
    QApplication::sendEvent(&list(), &enter);
    // With a corpus open the message names the corpus and the encoding, so it has to be built when
    // the pointer enters and not once at the start.
    QCOMPARE(message(), QString(" Corpus: k.crp3  (current CodePage setting: iso8859_1)"));
  }

  void theRefreshSelectsTheCorpusTab() {
    newCorpus("k.crp3");
    gui().nb()->setCurrentIndex(2);
    // The helper ends with a refresh of the list, and that refresh brings the first tab back to
    // the front from tab 2.
    store("/t/a", "eins");
    QCOMPARE(gui().nb()->currentIndex(), 0);
  }

  void savingCommitsTheCorpusAndWritesTheSettings() {
    const QString path = newCorpus("k.crp3");
    // Left uncommitted on purpose of the check: the second connection can see the text only if
    // korpus_save commits it.
    gui().session().korpus()->file_add("/t/offen", "noch nicht gesichert");
    chooseEncoding("cp1252");
    gui().korpus_save();
    QCOMPARE(storedPaths(path), std::vector<std::string>({"/t/offen"}));
    QVERIFY(readFile(home_->filePath(".Quillory.ini")).contains("\"FileKodierung\": \"cp1252\""));
    QVERIFY(readFile(home_->filePath(".Quillory.ini")).contains("k.crp3"));

    // Without a corpus the command still has to write the settings, and it must not warn that none
    // is open.
    gui().session().korpus()->db_close();
    gui().session().setKorpus(nullptr);
    chooseEncoding("koi8_r");
    dialogs_.clear();
    gui().korpus_save();
    QVERIFY(readFile(home_->filePath(".Quillory.ini")).contains("\"FileKodierung\": \"koi8_r\""));
    QVERIFY(dialogs_.shown.empty());
  }

  void theMenuAndTheToolsRunTheCorpusCommands() {
    const QString path = filePath("werkzeug.crp3");
    dialogs_.saveFileNameAnswers.push_back(path);
    // Goes through the button, so the connection between tool bar and command is tested. The
    // answer queued above is taken by the save dialog of the new corpus.
    QTest::mouseClick(gui().toolbar()->button("NeuButton"), Qt::LeftButton);
    QCOMPARE(app_->window->windowTitle(), QString("Quillory - werkzeug.crp3"));

    const QString eins = writeFile("eins.txt", "Der Hund bellt.");
    dialogs_.openFileNamesAnswers.push_back({eins});
    for (QAction* entry : gui().filemenu()->actions())
      if (entry->text() == "Add local file") entry->trigger();
    QCOMPARE(listedTexts(), QStringList({eins}));

    row(eins)->setSelected(true);
    QTest::mouseClick(gui().toolbar()->button("EntfernButton"), Qt::LeftButton);
    QVERIFY(listedTexts().isEmpty());

    // The same corpus is opened again, so the title alone would not prove anything; the kind of
    // the last dialog shows that the button reached the open command.
    dialogs_.openFileNameAnswers.push_back(path);
    QTest::mouseClick(gui().toolbar()->button("KorpusOeffnenButton"), Qt::LeftButton);
    QCOMPARE(dialogs_.asked.back().kind, QString("openFileName"));
    QCOMPARE(app_->window->windowTitle(), QString("Quillory - werkzeug.crp3"));
  }

  void aCorpusCommandDuringALongOperationIsIgnored() {
    const QString path = newCorpus("k.crp3");
    // Two corpora are made and the first is opened again. The nested call below then asks for a
    // different one, so a switch would be noticed.
    const QString other = newCorpus("anderer.crp3");
    dialogs_.openFileNameAnswers.push_back(path);
    gui().korpus_open();
    const QString eins = writeFile("eins.txt", "Der Hund bellt.");
    const QString kaputt = writeFile("kaputt.rtf", "{\\rtf1}");
    const QString drei = writeFile("drei.txt", "Die Katze.");
    store("/t/alt", "schon da");
    dialogs_.clear();
    dialogs_.openFileNamesAnswers.push_back({eins, kaputt, drei});
    // This answer is bait for the nested korpus_new. It must still be in the queue at the end,
    // which shows that its dialog was never asked.
    dialogs_.saveFileNameAnswers.push_back(filePath("neu.crp3"));

    Korpus* const open = gui().session().korpus();
    bool busyInside = false;
    // Runs while the warning about kaputt.rtf is open, in the middle of the add. That is the
    // moment when a real user could start further commands from the window.
    dialogs_.whileWarning = [&] {
      busyInside = gui().session().busy();
      gui().korpus_new();
      gui().korpus_open(other);
      gui().datei_hinzu();
      row("/t/alt")->setSelected(true);
      gui().datei_entfernen();
      gui().korpus_save();
      gui().ende();
    };
    gui().datei_hinzu();

    QVERIFY(busyInside);
    QCOMPARE(gui().session().korpus(), open);
    // The one dialog is that of the outer add; the nested add did not ask for files.
    QCOMPARE(dialogs_.asked.size(), size_t(1));
    QCOMPARE(dialogs_.saveFileNameAnswers.size(), size_t(1));
    QVERIFY(!QFile::exists(filePath("neu.crp3")));
    QCOMPARE(warnings(), QStringList({"Error on opening file!\n\n" + kaputt +
                                      "\n\nFile not added to database. Text could not be read."}));
    // The text alt survived the nested removal, and drei.txt, which comes after the failed file,
    // was still added.
    QCOMPARE(listedTexts(), QStringList({"/t/alt", drei, eins}));
    // The nested ende did not close the window while the add was running.
    QVERIFY(app_->window->isVisible());
    QVERIFY(!gui().session().busy());
  }

  void checkingASoundCorpusCommitsItFirst() {
    // Run before there is a corpus, so the command has to stop at the warning.
    gui().checkCorpus();
    QCOMPARE(warnings(), QStringList({gui().text("ErrNoKorp")}));

    // This helper leaves the record of dialogs empty, which the count of one box below depends on.
    const QString path = freshCorpus("k.crp3");
    // An uncommitted text. The check has to commit it first, and the second connection then finds
    // it.
    gui().session().korpus()->file_add("/t/offen", "noch nicht gesichert");
    for (QAction* entry : gui().filemenu()->actions())
      if (entry->text() == "Check corpus") entry->trigger();
    QCOMPARE(storedPaths(path), std::vector<std::string>({"/t/offen"}));
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown.front().kind, QString("information"));
    QCOMPARE(dialogs_.shown.front().title, QString("Check corpus"));
    QCOMPARE(dialogs_.shown.front().text, QString("The corpus k.crp3 is sound."));
    QVERIFY(!gui().session().busy());
    QCOMPARE(gui().status()->progress->value(), 0);
  }

  void checkingADamagedCorpusWarnsWithTheFindings() {
    const QString path = filePath("kaputt.crp3");
    {
      Korpus writer;
      writer.db_new(path.toStdString());
      for (const char* pfad : {"/t/a", "/t/b", "/t/c"}) writer.file_add(pfad, "ein paar Worte");
      writer.db_close();
    }
    // Flips the last byte of the page of the index on pfad: the rows stay readable, but an index
    // entry no longer matches its row.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // SQLite itself gives this name to the index behind a key or unique constraint of texte. The
    // query yields the number of its root page and the page size, from which the place in the file
    // follows.
    QCOMPARE(sqlite3_prepare_v2(db,
                                "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                "sqlite_master WHERE name = 'sqlite_autoindex_texte_1'",
                                -1, &query, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(query), SQLITE_ROW);
    const qint64 page = sqlite3_column_int64(query, 0);
    const qint64 pageSize = sqlite3_column_int64(query, 1);
    sqlite3_finalize(query);
    // Closed before the bytes are changed, so that no connection works on the file while it is
    // written directly.
    sqlite3_close(db);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Pages are numbered from 1, so page p ends at byte p * size - 1; page 3 of 4096 bytes ends at
    // 12287. SQLite fills a page with entries from its end, so this byte belongs to an entry.
    QVERIFY(file.seek(page * pageSize - 1));
    char last = 0;
    QVERIFY(file.getChar(&last));
    // Reading the byte moved the position on by one, so the file is set back before writing.
    QVERIFY(file.seek(page * pageSize - 1));
    // The mask is not zero, so the byte changes whatever it was; 0x61, for example, becomes 0x34.
    QVERIFY(file.putChar(static_cast<char>(last ^ 0x55)));
    file.close();

    gui().korpus_open(path);
    // The damage does not keep the corpus from opening, so it takes the check to bring it to
    // light.
    QVERIFY(gui().session().korpus());
    dialogs_.clear();
    gui().checkCorpus();
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown.front().kind, QString("warning"));
    QCOMPARE(dialogs_.shown.front().title, QString("Check corpus"));
    const QString findings = dialogs_.shown.front().text;
    QVERIFY2(findings.startsWith("The corpus file " + path + " is damaged.\n"),
             qPrintable(findings));
    // The findings have to name the damaged index, not just say that something is wrong.
    QVERIFY2(findings.contains("sqlite_autoindex_texte_1"), qPrintable(findings));
  }

  void aCorpusFileThatCannotBeCheckedWarns() {
    const QString path = freshCorpus("weg.crp3");
    QVERIFY(QFile::remove(path));  // the open connection keeps the file itself
    gui().checkCorpus();
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown.front().kind, QString("warning"));
    // The title differs from that of a damaged corpus: here the check could not be carried out,
    // which says nothing about the state of the data.
    QCOMPARE(dialogs_.shown.front().title, QString("Error"));
    QVERIFY(!dialogs_.shown.front().text.isEmpty());
    // The busy state has to end on the failing path too, or later corpus commands would be
    // ignored.
    QVERIFY(!gui().session().busy());
  }
};

}  // namespace quillory

// Supplies the main function with an application object. The moc file has to be included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(quillory::CorpusTabTest)
#include "CorpusTabTest.moc"
