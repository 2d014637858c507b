// The desktop shell under the offscreen platform: start-up, settings, menus, tool bar, language
// change, help windows, shutdown. Every dialog is answered by RecordingDialogs.
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/Startup.h"
#include "app/TextDialog.h"
#include "app/concordance/ConcordanceTab.h"
#include "app/concordance/QueryEditor.h"
#include "app/forms/FormsTab.h"
#include "app/forms/FrequencyBoundBox.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/store/Database.h"
#include "widgets/NumberStepBox.h"
#include "widgets/OptionsPanel.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolBar.h"

namespace quillory {

// Starts the whole program in-process against folders the fixture provides, works it through its
// actions, keys and window calls, and compares what it shows, records and writes to disk. A test
// that launches first puts the settings file in the state it needs, because start-up reads it,
// then calls launch() and reaches the shell through app->gui, app->window and app->catalogue.
// Message boxes end up in dialogs_, which gathers across launches and so is cleared between two
// runs in one test. Qt Test calls init() before each test function, so each one finds a fresh
// History.txt. A few tests check the catalogue, the source tree's history or text wrapping without
// starting the program.
class GuiTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  // Reads from disk on each call, so a test sees what has really been saved, not what the running
  // program holds in memory.
  QByteArray readSettings() const { return readFile(settingsPath()); }

  static QStringList menuTitles(QMainWindow& window) {
    QStringList titles;
    for (QAction* action : window.menuBar()->actions()) titles << action->text();
    return titles;
  }

  // With nothing checked the result is a null string, which compares equal to QString(); tests use
  // that to assert that no entry is marked.
  static QString checkedLabel(QActionGroup* group) {
    return group->checkedAction() ? group->checkedAction()->text() : QString();
  }

  // Every number box of the main window and the query builder, each with the widest number it
  // must show whole: its highest value for a QSpinBox, a typical typed number for the others.
  QList<std::pair<QAbstractSpinBox*, QString>> numberBoxes(GUI& gui) {
    // Must come first: the next line dereferences qd, and the search below is meant to find the
    // editor's boxes too.
    gui.concordanceTab().QueryDialog();
    const QueryEditor& editor = *gui.concordanceTab().qd;
    // QAbstractSpinBox has no maximum(), so boxes that are not a QSpinBox need an entry here. A
    // new box of that sort must be added by hand.
    QHash<const QAbstractSpinBox*, QString> typed;
    typed[gui.concordanceTab().konkContextL] = typed[gui.concordanceTab().konkContextR] = "1000";
    typed[gui.formsTab().minFreq] = typed[gui.formsTab().maxFreq] = "1000000";
    typed[editor.qAbstandMin] = typed[editor.qAbstandMax] = "10";
    QList<std::pair<QAbstractSpinBox*, QString>> boxes;
    for (QAbstractSpinBox* box : gui.root()->findChildren<QAbstractSpinBox*>()) {
      if (const auto* spin = qobject_cast<QSpinBox*>(box)) {
        boxes.push_back({box, QString::number(spin->maximum())});
      } else {
        // A box without an entry is still returned, with an empty string.
        // everyNumberBoxShowsItsWidestNumberWhole() then fails on it, so a forgotten box cannot
        // slip through unnoticed.
        if (!typed.contains(box)) qWarning() << "no widest number for" << box;
        boxes.push_back({box, typed.value(box)});
      }
    }
    return boxes;
  }

  // Shows the tab or window of box at the front, with the focus in nothing.
  static void bringForward(GUI& gui, QAbstractSpinBox* box) {
    // A box on a tab at the back is not visible and could take neither click nor focus.
    // isAncestorOf() holds only within one window, so a box in a window of its own leaves the
    // current tab alone.
    for (int tab = 0; tab < gui.nb()->count(); ++tab)
      if (gui.nb()->widget(tab)->isAncestorOf(box)) gui.nb()->setCurrentIndex(tab);
    QWidget* window = box->window();
    window->show();
    window->activateWindow();
    // On failure the macro returns from this helper only; the calling test is marked as failed but
    // runs on.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // Makes the next click the one that brings the focus into the box, which is the case
    // aNumberTypedAfterAClickReplacesTheShownOne() needs.
    if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  }

 private slots:
  // The three lines end in CR LF, a lone CR and a lone LF, so that showing the file proves all
  // three are understood. Without QIODevice::Text the bytes reach the disk unchanged on every
  // platform.
  void init() {
    makeFolders();
    QFile history(program_->filePath("History.txt"));
    QVERIFY(history.open(QIODevice::WriteOnly));
    history.write("Zeile eins\r\nZeile zwei\rZeile drei\n");
  }

  // No settings are written before launch(); the absent file is what makes this a first run.
  void firstRunWritesTheSettingsAndGreetsOnce() {
    auto app = launch();
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown[0].title, QString("Quillory language"));
    QVERIFY(dialogs_.shown[0].text.startsWith("Welcome to Quillory! \n\n"));
    QVERIFY(dialogs_.shown[0].text.endsWith(
        "Available Languages are: English, German, Dutch, French, Italian, Portuguese, Spanish, "
        "Galician, Catalan, Finnish, Polish, Czech, and Turkish"));
    // Checked while the program still runs: the first start saves the settings itself and does not
    // leave that to the exit.
    QVERIFY(readSettings().startsWith("{\n  \"Benutzersprache\": \"en\",\n"));
    QCOMPARE(app->window->windowTitle(), app->catalogue.text("Titel_lang"));
    QCOMPARE(app->window->minimumSize(), QSize(800, 600));
    // The first program must be gone before the second starts. The second then finds the settings
    // the first one saved and stays silent.
    app.reset();

    dialogs_.shown.clear();
    auto again = launch();
    QVERIFY(dialogs_.shown.empty());
  }

  // A damaged file counts as present, so there is no greeting. Its bytes stay untouched while the
  // program runs, and only ende() overwrites them with valid settings, here with the language
  // "en".
  void anUnreadableSettingsFileIsNoFirstRunAndIsReplacedAtExit() {
    writeSettings("{ this is not json");
    auto app = launch();
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(readSettings(), QByteArray("{ this is not json"));
    app->gui->ende();
    QVERIFY(readSettings().startsWith("{\n  \"Benutzersprache\": \"en\","));
  }

  void theCloseButtonRunsExitAndIsRefusedWhileWorkRuns() {
    writeSettings(R"({"Benutzersprache": "en", "FileKodierung": "utf_8"})");
    auto app = launch();
    // Picking an encoding changes only the running program. The file keeps "utf_8" until a
    // successful exit, which lets the checks below tell a refused close from an accepted one.
    for (QAction* entry : app->gui->encodingChoices()->actions())
      if (entry->data() == "cp1252") entry->trigger();
    {
      // The session counts as busy for as long as this object lives, so the braces set the span in
      // which close() must return false, keep the window open and save nothing.
      CorpusSession::LongOperation operation(app->gui->session());
      QVERIFY(!app->window->close());
      QVERIFY(app->window->isVisible());
      QVERIFY(!readSettings().contains("cp1252"));
    }
    app->window->close();
    QVERIFY(!app->window->isVisible());
    QVERIFY(readSettings().contains("\"FileKodierung\": \"cp1252\""));
  }

  void theMenusStandInOrderWithTheStoredChoicesMarked() {
    // The first two numbers of "fenster" are width and height: "900x650+20+30" must give a window
    // of 900 by 650. Both lie above the minimum of 800 by 600, so the minimum cannot hide a value
    // that was ignored.
    writeSettings(
        R"({"Benutzersprache": "en", "FileKodierung": "cp1252", "fenster": "900x650+20+30"})");
    auto app = launch();
    QCOMPARE(menuTitles(*app->window),
             QStringList({"Corpus", "Export", "Encoding", "Language", " ? "}));
    QCOMPARE(checkedLabel(app->gui->encodingChoices()), QString("CP1252 (ANSI, WinLatin-1)"));
    QCOMPARE(checkedLabel(app->gui->languageChoices()), QString("English"));
    // These counts are fixed on purpose: adding or dropping an encoding or a language means
    // changing them here. The 13 languages are also listed in the greeting and in
    // everyKindOfErrorHasATextInEveryLanguage().
    QCOMPARE(app->gui->encodingChoices()->actions().size(), 19);
    QCOMPARE(app->gui->languageChoices()->actions().size(), 13);
    QCOMPARE(app->window->size(), QSize(900, 650));
    QStringList tabs;
    for (int i = 0; i < app->gui->nb()->count(); ++i) tabs << app->gui->nb()->tabText(i);
    QCOMPARE(tabs, QStringList({"Corpus", "Word forms", "Concordance", "Citation", "Collocates",
                                "N-grams", "Keywords", "Dispersion plot"}));
    QCOMPARE(app->gui->status()->status1->text(), QString(" Welcome to Quillory"));
    QCOMPARE(app->gui->status()->status2->text(), QString(" no corpus "));
  }

  void unknownChoicesMarkNothingAndUnknownLanguagesSpeakGerman() {
    writeSettings(R"({"Benutzersprache": "xx", "FileKodierung": "ebcdic"})");
    auto app = launch();
    QCOMPARE(checkedLabel(app->gui->encodingChoices()), QString());
    QCOMPARE(checkedLabel(app->gui->languageChoices()), QString());
    // An unknown encoding is kept as it was read, not replaced by a default, although no menu
    // entry is marked for it.
    QCOMPARE(app->gui->dateikodierung(), QString("ebcdic"));
    QCOMPARE(app->catalogue.text("Titel"), QString("Quillory"));
    QCOMPARE(app->catalogue.text("Exit"), Catalogue("de").text("Exit"));
    // Guards the check above: if German and English used the same word, that check could not show
    // which language stepped in.
    QVERIFY(Catalogue("de").text("Exit") != Catalogue("en").text("Exit"));
  }

  void changingTheLanguageWritesAtOnceAndWarns() {
    writeSettings(R"({"Benutzersprache": "en", "FileKodierung": "utf_8", "Unbekannt": 42})");
    auto app = launch();
    // The encoding is chosen first and is not yet on disk. The language change then has to save
    // all settings, so both new values must appear in the file.
    for (QAction* entry : app->gui->encodingChoices()->actions())
      if (entry->data() == "iso8859_1") entry->trigger();
    for (QAction* entry : app->gui->languageChoices()->actions())
      if (entry->data() == "fr") entry->trigger();
    const QByteArray written = readSettings();
    QVERIFY(written.contains("\"Benutzersprache\": \"fr\""));
    QVERIFY(written.contains("\"FileKodierung\": \"iso8859_1\""));
    // A key the program does not know must survive reading and writing with its value.
    QVERIFY(written.contains("\"Unbekannt\": 42"));
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown[0].kind, QString("warning"));
    QCOMPARE(dialogs_.shown[0].title, QString("Change language"));
    QCOMPARE(menuTitles(*app->window)[0], QString("Corpus"));  // nothing changes before a restart
  }

  void controlTabWalksTheTabs() {
    writeSettings("{}");
    auto app = launch();
    app->window->activateWindow();
    QTabWidget* tabs = app->gui->nb();
    // The key events go to the tab widget, so it takes the focus first.
    tabs->setFocus();
    QCOMPARE(tabs->currentIndex(), 0);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    // Qt reports Shift+Tab as Key_Backtab, so the way back needs that key together with both
    // modifiers.
    QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs->currentIndex(), 0);
  }

  void commandsWaitForARunningLongOperation() {
    writeSettings("{}");
    auto app = launch();
    int runs = 0;
    {
      CorpusSession::LongOperation operation(app->gui->session());
      QVERIFY(app->gui->session().busy());
      // A command that meets a busy session is dropped, not queued: the call returns false without
      // running the function. That is why runs ends at 1 and not at 2 once the second call has
      // gone through.
      QVERIFY(!app->gui->session().runsExclusively([&runs] { ++runs; }));
    }
    QVERIFY(app->gui->session().runsExclusively([&runs] { ++runs; }));
    QCOMPARE(runs, 1);
  }

  void helpWindowsShowTheProgramFiles() {
    writeSettings("{}");
    auto app = launch();
    app->gui->zeigHistory();
    // Each call opens a window of its own and does not raise the one already open, hence two
    // windows below.
    app->gui->zeigHistory();
    const auto windows = app->window->findChildren<TextDialog*>();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows[0]->windowTitle(), QString("Quillory - History (German)"));
    QCOMPARE(windows[0]->view()->toPlainText(), QString("Zeile eins\nZeile zwei\nZeile drei\n"));
    app->gui->zeigLicense();
    QVERIFY(app->window->findChildren<TextDialog*>().back()->view()->toPlainText().contains(
        "GNU GENERAL PUBLIC LICENSE"));

    // The file is read again at each call, so removing it now matters. Two history windows and one
    // licence window make three; the failed call adds an error dialog but no fourth window.
    QFile::remove(program_->filePath("History.txt"));
    app->gui->zeigHistory();
    QCOMPARE(app->window->findChildren<TextDialog*>().size(), 3);
    QCOMPARE(dialogs_.shown.back().title, QString("Error"));

    app->gui->about();
    QCOMPARE(dialogs_.shown.back().title, QString("Quillory"));
    QVERIFY(dialogs_.shown.back().text.startsWith(
        "Quillory " QUILLORY_VERSION "\n(Version date " QUILLORY_RELEASE_DATE ")\n\n"));
  }

  // The newest entry of the change history heads "Version X.Y.Z ..." over a line of '-' and then
  // names the month of the release in German.
  void theHistoryNamesTheReleaseOfTheAboutBox() {
    // This is the history in the source tree, not the short one init() writes. Text mode turns CR
    // LF into a bare line feed, so no CR is left at the line ends to upset the exact comparisons.
    QFile file(QDir(QUILLORY_SOURCE_DIR).filePath("History.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // The list search matches whole strings, so the pattern needs its trailing ".*". The first hit
    // is the newest entry, and -1 means there is none.
    qsizetype heading = lines.indexOf(QRegularExpression("^Version .*"));
    // Covers the accesses below, which reach up to three lines past the heading: the dashes at +1,
    // the month at +3.
    QVERIFY(heading >= 0 && heading + 3 < lines.size());
    // The blank after the number keeps a longer version from passing: with 1.2 as the release, a
    // heading "Version 1.2.1" must not match.
    QVERIFY(lines[heading].startsWith("Version " QUILLORY_VERSION " ") ||
            lines[heading] == "Version " QUILLORY_VERSION);
    QVERIFY(lines[heading + 1].startsWith("---"));
    static const char* const months[] = {"Januar",    "Februar", "März",     "April",
                                         "Mai",       "Juni",    "Juli",     "August",
                                         "September", "Oktober", "November", "Dezember"};
    const QDate date = QDate::fromString(QUILLORY_RELEASE_DATE, Qt::ISODate);
    QVERIFY(date.isValid());
    // QDate counts months from 1, the array from 0: month 3 reads index 2, "März". The names go
    // through fromUtf8() because of that umlaut.
    QCOMPARE(lines[heading + 3],
             QString::fromUtf8(months[date.month() - 1]) + " " + QString::number(date.year()));
  }

  void aCorpusFileGivenAtStartIsOpened() {
    writeSettings("{}");
    {
      auto app = launch();
      const QString path = filePath("k.crp3");
      // The answer has to be queued before korpus_new(), which asks for the file name through the
      // recording dialogs.
      dialogs_.saveFileNameAnswers.push_back(path);
      app->gui->korpus_new();
      QVERIFY(app->gui->session().korpus());
    }
    // The first program has ended with its block, so the corpus is closed before it is opened
    // again. Clearing the dialogs makes the check for warnings cover the second start only.
    dialogs_.clear();
    auto app = launch(filePath("k.crp3"));
    QVERIFY(app->gui->session().korpus());
    QCOMPARE(QString::fromStdString(app->gui->session().korpus()->getDbName()), QString("k.crp3"));
    QVERIFY(app->window->windowTitle().endsWith(" - k.crp3"));
    QVERIFY(warnings().isEmpty());
  }

  void aCorpusFileThatCannotBeOpenedWarnsAsOpenCorpusDoesAndTheProgramRuns() {
    writeSettings("{}");
    QFile notACorpus(filePath("notiz.crp3"));
    QVERIFY(notACorpus.open(QIODevice::WriteOnly));
    notACorpus.write("kein Korpus");
    notACorpus.close();
    QStringList openCorpusWarning;
    {
      auto app = launch();
      // Opening the file from the running program supplies the expected warning, so the test
      // compares the two ways in without repeating the wording.
      app->gui->korpus_open(notACorpus.fileName());
      openCorpusWarning = warnings();
    }
    QCOMPARE(openCorpusWarning.size(), 1);
    // All three starts must give exactly the same warning, so its text cannot name the file.
    for (const QString& file : {notACorpus.fileName(), filePath("missing.crp3"), filePath("")}) {
      dialogs_.clear();
      auto app = launch(file);
      QCOMPARE(warnings(), openCorpusWarning);
      QVERIFY(!app->gui->session().korpus());
      QVERIFY(app->window->isVisible());
    }
    // SQLite can create a database that does not exist when asked to open it; the failed start
    // must not leave such a file behind.
    QVERIFY(!QFileInfo::exists(filePath("missing.crp3")));
  }

  void theChangeHistoryWrapsItsItemsAtTheWindowsWidth() {
    QFile history(program_->filePath("History.txt"));
    // WriteOnly empties the file, so the text from init() is gone. The close() below flushes the
    // buffer before the program reads the file through a handle of its own.
    QVERIFY(history.open(QIODevice::WriteOnly));
    history.write("Version 3\n\n- Ein langer Punkt,\n  der weitergeht\n  und endet.\n- Kurz.\n");
    history.close();
    writeSettings("{}");
    auto app = launch();
    app->gui->zeigHistory();
    const auto* shown = app->window->findChildren<TextDialog*>().back()->view();
    // The indented lines are joined to their item with one blank each, while the empty line and
    // the next "- " still begin new lines.
    QCOMPARE(shown->toPlainText(),
             QString("Version 3\n\n- Ein langer Punkt, der weitergeht und endet.\n- Kurz.\n"));
    QCOMPARE(shown->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(shown->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  }

  void theStandardShortcutsStandInTheMenusAndWork() {
    writeSettings("{}");
    auto app = launch();
    QStringList shortcuts;
    // Entries without a shortcut are skipped, so a new one of that sort does not disturb the
    // expected list.
    for (QAction* entry : app->gui->filemenu()->actions())
      if (!entry->shortcut().isEmpty())
        shortcuts << entry->text() + "=" + entry->shortcut().toString();
    QCOMPARE(shortcuts, QStringList({"New corpus=Ctrl+N", "Open corpus=Ctrl+O",
                                     "Save corpus=Ctrl+S", "Exit=Ctrl+Q"}));
    // Window shortcuts fire only in the active window, so the key press has to wait for the
    // activation.
    app->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app->window.get()));
    QTest::keyClick(app->window.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(app->gui->currentTab(), Tab::Concordance);
    QCOMPARE(QApplication::focusWidget(), app->gui->concordanceTab().suchwort);
  }

  // The reason of a failure goes on a second line: the catalogue's text for its kind, else the
  // store's English sentence; alone when there is nothing in front of it.
  void failureMessagesNameTheReason() {
    writeSettings("{}");
    auto app = launch();
    // The generic parameter keeps the concrete type of the failure. Taken as a base class,
    // make_exception_ptr() would copy only the base part and lose the error kind or SQLite code.
    const auto message = [&app](const QString& what, const auto& failure) {
      return app->gui->session().failureMessage(what, std::make_exception_ptr(failure));
    };
    QCOMPARE(message("Oops!", Error(ErrorKind::Undecodable, "Byte 0xE4 is not valid.")),
             QString("Oops!\n\nThe file is not valid text in the chosen encoding and could not "
                     "be decoded. Choose its encoding in the Encoding menu."));
    QCOMPARE(message("Oops!", Error("Disk full.")), QString("Oops!\n\nDisk full."));
    // SQLite's reason on a line of its own, below the text of its kind.
    QCOMPARE(message("", DatabaseError(SQLITE_READONLY, "attempt to write a readonly database")),
             QString("The corpus cannot be written: the corpus file or its folder is read-only.\n"
                     "The corpus database reported an error: attempt to write a readonly "
                     "database."));
    // This code has no text for its kind, so the store's sentence stands alone, with a full stop
    // added after the reason.
    QCOMPARE(message("", DatabaseError(SQLITE_ERROR, "no such table: x")),
             QString("The corpus database reported an error: no such table: x."));
    QCOMPARE(message("", Error(ErrorKind::TimedOut, "Slow.")),
             QString("The web server did not answer within the time limit."));
    // The text of an exception that is not an Error is dropped when there is a message to show,
    // and used only when nothing else would be left.
    QCOMPARE(message("Oops!", std::runtime_error("inner")), QString("Oops!"));
    QCOMPARE(message("", std::runtime_error("inner")), QString("inner"));
  }

  void everyKindOfErrorHasATextInEveryLanguage() {
    // Kept by hand: a new ErrorKind is tested only once it is added here. General is left out
    // because it has no catalogue key, as the next check states.
    const ErrorKind kinds[] = {
        ErrorKind::Undecodable,      ErrorKind::CorpusReadOnly, ErrorKind::CorpusLocked,
        ErrorKind::NeedsWriteAccess, ErrorKind::CorpusDamaged,  ErrorKind::NotACorpus,
        ErrorKind::ConnectFailed,    ErrorKind::TimedOut,       ErrorKind::TooManyRedirects,
        ErrorKind::MemoryLimit,      ErrorKind::Stopped};
    QCOMPARE(errorKindKey(ErrorKind::General), nullptr);
    QSet<QString> english;
    for (const ErrorKind kind : kinds) {
      const char* key = errorKindKey(kind);
      QVERIFY(key != nullptr);
      english << Catalogue("en").text(key);
      for (const char* language :
           {"de", "en", "nl", "es", "pt", "fr", "it", "ca", "gl", "fi", "po", "cs", "tr"}) {
        const QString text = Catalogue(language).text(key);
        QVERIFY2(!text.isEmpty() && text != key, qPrintable(QString(language) + " " + key));
      }
    }
    // The set drops duplicates, so equal sizes prove that no two kinds share an English text.
    QCOMPARE(english.size(), qsizetype(std::size(kinds)));
  }

  void secondaryWindowsOpenCentredOverTheMainWindowWithinTheScreen() {
    writeSettings(R"({"Benutzersprache": "en"})");
    auto app = launch();
    GUI& gui = *app->gui;
    const std::vector<std::pair<const char*, std::function<void()>>> openers = {
        {"web window", [&gui] { gui.WebDialog(); }},
        {"query editor", [&gui] { gui.QueryDialog(); }},
        {"text edit window", [&gui] { gui.TextEditDialog("Text", "/t/a"); }},
        {"history", [&gui] { gui.zeigHistory(); }},
    };
    const QRect screen = app->window->screen()->availableGeometry();
    // At 800 by 600 the centre lies 400 right of and 300 below the corner. In the second case the
    // corner stands 200 and 150 short of the screen's bottom right, so the centre falls 200 to the
    // right of and 150 below the screen.
    app->window->resize(app->window->minimumSize());
    // The main window at the screen's top left corner, and reaching beyond its bottom right one,
    // where a window centred over it would stand partly outside the screen.
    const struct {
      QPoint mainAt;
      bool fitsCentred;
    } cases[] = {{screen.topLeft(), true}, {screen.bottomRight() - QPoint(200, 150), false}};
    for (const auto& c : cases) {
      app->window->move(c.mainAt);
      for (const auto& [name, open] : openers) {
        // The new window is recognised as one that was not there before, so each opener must
        // create its window afresh; one merely hidden and shown again would not be found.
        const QWidgetList before = QApplication::topLevelWidgets();
        open();
        QPointer<QWidget> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->isVisible() && !before.contains(window)) shown = window;
        QVERIFY2(shown, name);
        const QRect placed = shown->frameGeometry();
        QVERIFY2(screen.contains(placed), name);
        if (c.fitsCentred) {
          const QPoint offCentre = placed.center() - app->window->frameGeometry().center();
          // Centres are whole pixels, so halving odd sizes can shift each axis by one; two in all
          // are allowed.
          QVERIFY2(offCentre.manhattanLength() <= 2, name);
        }
        shown->close();
        // The QPointer turns null once the window is destroyed. That may happen only after events
        // have run, hence the waiting check, and it keeps windows from piling up for the next
        // round.
        QTRY_VERIFY(!shown);
      }
    }
  }

  void everyNumberBoxShowsItsWidestNumberWhole() {
    writeSettings("{}");
    auto app = launch();
    for (const auto& [box, widest] : numberBoxes(*app->gui)) {
      QVERIFY2(!widest.isEmpty(), qPrintable(box->objectName()));
      bringForward(*app->gui, box);
      auto* edit = box->findChild<QLineEdit*>();
      edit->setText(widest);
      edit->end(false);
      edit->grab();  // painting scrolls a text wider than its field, to keep the cursor in sight
      const int textEnd = edit->fontMetrics().horizontalAdvance(widest);
      const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
      // In a field wide enough, the cursor stands behind the whole text. A 60 px number in a 50 px
      // field is scrolled instead, so the cursor ends near 50, short of 60, and the check fails.
      QVERIFY2(cursor.center().x() >= textEnd && cursor.center().x() < edit->width(),
               qPrintable(widest + " in a box of " + QString::number(edit->width()) + " px"));
    }
  }

  void aNumberTypedAfterAClickReplacesTheShownOne() {
    writeSettings("{}");
    auto app = launch();
    for (const auto& [box, widest] : numberBoxes(*app->gui)) {
      box->setEnabled(true);  // the anchor's number waits for its choice
      bringForward(*app->gui, box);
      auto* edit = box->findChild<QLineEdit*>();
      // The "5" shows whether typing replaces or inserts: had the click only placed the cursor,
      // the box would read "57" or "75" instead of "7".
      edit->setText("5");
      QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
      QCoreApplication::processEvents();  // what comes before the next key press
      QTest::keyClicks(edit, "7");
      QCOMPARE(box->text(), QString("7"));
      // Again, after the focus has left, with a click right of the text.
      QTest::keyClick(edit, Qt::Key_Tab);
      QVERIFY(!box->hasFocus());
      edit->setText("5");
      QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 2, edit->height() / 2));
      QCoreApplication::processEvents();
      QTest::keyClicks(edit, "8");
      QCOMPARE(box->text(), QString("8"));
    }
  }

  void optionTextsBreakAtBlanksWithinTheirWidth() {
    const QFontMetrics metrics(QApplication::font());
    // The limit is exactly one long word, measured in the current font and not given in pixels, so
    // two such words never share a line whatever font is installed.
    const int word = metrics.horizontalAdvance("Referenzkorpus");
    struct Case {
      QString text, wrapped;
    };
    // A word wider than the limit stays whole on its own line, runs of blanks shrink to one,
    // blanks at the ends vanish, and an empty text stays empty.
    const Case cases[] = {
        {"kurz", "kurz"},
        {"Referenzkorpus Referenzkorpus", "Referenzkorpus\nReferenzkorpus"},
        {"Referenzkorpus wählen ...", "Referenzkorpus\nwählen ..."},  // no line of dots
        {"ReferenzkorpusReferenzkorpus ab", "ReferenzkorpusReferenzkorpus\nab"},
        {"  ab   cd  ", "ab cd"},
        {"", ""},
    };
    for (const Case& c : cases) QCOMPARE(wrappedText(c.text, metrics, word), c.wrapped);
  }

  void theToolBarHasTenToolsThatShowTheirHelp() {
    writeSettings("{}");
    auto app = launch();
    QCOMPARE(app->gui->toolbar()->findChildren<QPushButton*>().size(), 10);
    QPushButton* save = app->gui->toolbar()->button("SaveButton");
    QVERIFY(save != nullptr);
    // Sent straight to the button, the event stands in for a pointer moving onto it. The help then
    // takes the place of the greeting in status1.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(50, 50));
    QApplication::sendEvent(save, &enter);
    QCOMPARE(app->gui->status()->status1->text(), QString("Save current corpus"));
  }

  void missingIconsStopTheStart() {
    // One missing image is enough: launch() must throw an Error and not bring up a shell with a
    // blank button.
    QFile::remove(program_->filePath("Images/floppy.gif"));
    QVERIFY_THROWS_EXCEPTION(Error, launch());
  }
};

}  // namespace quillory

// Supplies main() with the QApplication that the widgets need. The moc output is included below
// because a class with Q_OBJECT defined in a .cpp file has to be compiled together with it.
QTEST_MAIN(quillory::GuiTest)
#include "GuiTest.moc"
