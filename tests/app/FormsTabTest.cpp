// The word forms tab under the offscreen platform: its options and their settings, the frequency
// list command with its messages, the bound spin boxes, the context menu and the information box,
// the frequency export and the clipboard command of every tab. Dialogs are answered by
// RecordingDialogs; corpora and export files live in a temporary folder.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "app/Startup.h"
#include "app/forms/FreqListModel.h"
#include "app/forms/FrequencyBoundBox.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolBar.h"

namespace quillory {

// Counts: Haus 3, haus 3, Hof 2; an, Apfel, Bahn, Birne, birne, Zahn once each (14 tokens).
const char* const kSmallText =
    "Haus Hof Zahn haus Apfel Haus an Hof birne haus Bahn Haus Birne haus";

// Each slot starts the application, fills a corpus, sets the options by mouse or by method call,
// and then compares what the user would see: the model's rows, the status bar message, the current
// tab and the recorded dialogs. The helpers stand outside the private slots section, since Qt Test
// runs what is declared there as tests. QObject has to be the first base for moc; the fixture with
// app_, dialogs_ and files_ is a private second base.
class FormsTabTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  // A new corpus holding one text, the list refreshed.
  void corpusWith(const QString& text) {
    // A failing QVERIFY in here returns from this helper only, and the calling test runs on. The
    // final clear drops what the setup recorded, so tests can require that dialogs_.shown is empty
    // or holds just their own entries. Afterwards the corpus tab, index 0, is current.
    newCorpus("k.crp3");
    QVERIFY(gui().session().korpus() != nullptr);
    gui().session().korpus()->file_add("/t/eins", text.toStdString());
    gui().session().korpus()->db_save();
    gui().zeigDateiliste();
    dialogs_.clear();
  }

  // The rows of the word forms list as "form:count".
  QStringList rows() {
    // Reads the model and not the view, so the order is the list's own and the texts are those
    // displayed, such as "Haus:3".
    const QAbstractItemModel& model = *gui().formsTab().freqliste->model();
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
      shown << model.index(row, 0).data().toString() + ":" + model.index(row, 1).data().toString();
    return shown;
  }

  // The comparison is case sensitive, so "Haus" and "haus" are two different rows. A form that is
  // not listed gives -1.
  int rowOf(const QString& form) {
    const QAbstractItemModel& model = *gui().formsTab().freqliste->model();
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.index(row, 0).data().toString() == form) return row;
    return -1;
  }

  // The rectangle is in viewport coordinates, so clicks at its centre must go to list.viewport()
  // and not to the list itself. The form has to be listed: row -1 makes an invalid index, which
  // has no rectangle to click.
  QRect rectOf(const QString& form) {
    return gui().formsTab().freqliste->visualRect(
        gui().formsTab().freqliste->model()->index(rowOf(form), 0));
  }

  // A label that matches no button clicks nothing and silently leaves the former order, so the
  // label must be spelled exactly as in the tab.
  void chooseSort(const QString& label) {
    for (QRadioButton* choice : gui().nb()->widget(1)->findChildren<QRadioButton*>())
      if (choice->text() == label) QTest::mouseClick(choice, Qt::LeftButton);
  }

  // Takes the first check box found below the forms tab, which is widget 1. A second one added
  // before it would be picked instead; the options test pins the text of the one found.
  QCheckBox& caseBox() { return *gui().nb()->widget(1)->findChild<QCheckBox*>(); }

  // Found by type like the check box, so it relies on the list command being the first push button
  // of the tab.
  QPushButton& listButton() { return *gui().nb()->widget(1)->findChild<QPushButton*>(); }

  // Goes through the window's menu bar, so a test triggers the same action as a user would. Both
  // texts must match in full; without a match the result is null, and callers use it unchecked.
  QAction* exportMenuEntry(const QString& label) {
    for (QAction* menu : app_->window->menuBar()->actions())
      if (menu->text() == "Export")
        for (QAction* entry : menu->menu()->actions())
          if (entry->text() == label) return entry;
    return nullptr;
  }

  // Keeps the menu's order, which the tests rely on when they trigger entries by their position.
  QStringList menuEntries(QMenu* menu) {
    QStringList entries;
    for (QAction* entry : menu->actions()) entries << entry->text();
    return entries;
  }

 private slots:
  // Qt Test calls this before each test function and, for a test with a data table, before each of
  // its rows.
  void init() { makeFolders(); }

  // Also runs after a test that a failed check ended early, so the next one never meets a running
  // application. Where a test started none, the reset does nothing.
  void cleanup() { app_.reset(); }

  // A form from a corpus file written elsewhere keeps to its row and to one line.
  void formsWithControlCharactersAreShownEscaped() {
    // Needs no application, only the model. A newline becomes the two characters \n, and the
    // control byte 1B becomes \x1B. The bytes C2 9B, one control character in UTF-8, are escaped
    // byte by byte. A backslash is doubled, so a form that really contains a backslash and an n
    // cannot look like one with a newline.
    FreqListModel model({"Word form", "Frequency"}, nullptr);
    model.show({{"a\nb", 1}, {"a\x1B[2Jb", 2}, {"a\\b\xC2\x9B", 3}}, false);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row) shown << model.index(row, 0).data().toString();
    QCOMPARE(shown, QStringList({"a\\nb", "a\\x1B[2Jb", "a\\\\b\\xC2\\x9B"}));
  }

  void theTabShowsItsOptionsWithTheBoundsFromTheSettings() {
    // The upper bound is deliberately no number: the box has to show a setting as it stands,
    // without turning it into 0 or dropping it.
    start(R"({"freqMin": "5", "freqMax": "abc"})");
    QCOMPARE(gui().nb()->tabText(1), QString("Word forms"));
    QCOMPARE(gui().nb()->widget(1)->objectName(), QString("formentab"));
    QCOMPARE(gui().formsTab().freqliste->model()->headerData(0, Qt::Horizontal).toString(),
             QString("Word form"));
    QCOMPARE(gui().formsTab().freqliste->model()->headerData(1, Qt::Horizontal).toString(),
             QString("Frequency"));
    QCOMPARE(gui().nb()->widget(1)->findChild<QGroupBox*>()->title(),
             QString("Frequency / options"));
    QStringList sorts;
    // The star marks the checked button, so one comparison covers the labels, their order and the
    // default choice.
    for (QRadioButton* choice : gui().nb()->widget(1)->findChildren<QRadioButton*>())
      sorts << choice->text() + (choice->isChecked() ? "*" : "");
    QCOMPARE(sorts, QStringList({"sort on frequency*", "sort alphabetically", "retrograde"}));
    QStringList labels;
    for (QLabel* label : gui().nb()->widget(1)->findChildren<QLabel*>()) labels << label->text();
    QCOMPARE(labels,
             QStringList({"min. frequency", "max. frequency", "Filter (wildcards * and ?):"}));
    QCOMPARE(caseBox().text(), QString("case insensitive"));
    QVERIFY(!caseBox().isChecked());
    QCOMPARE(listButton().text(), QString("Frequency list"));
    QCOMPARE(gui().formsTab().minFreq->text(), QString("5"));
    QCOMPARE(gui().formsTab().maxFreq->text(), QString("abc"));
    QCOMPARE(gui().formsTab().suchFreqEntry->text(), QString());
    QCOMPARE(gui().formsTab().freqliste->model()->rowCount(), 0);

    // Both boxes go back to the settings as the texts they show.
    gui().formsTab().minFreq->setText("---");
    gui().formsTab().maxFreq->setText("7");
    gui().optionen_speichern();
    const QByteArray saved = readFile(settingsPath());
    // The bounds are stored as JSON strings, quotes included, even where the text is a number such
    // as 7. That is what lets "---" survive a restart.
    QVERIFY2(saved.contains("\"freqMin\": \"---\""), saved.constData());
    QVERIFY2(saved.contains("\"freqMax\": \"7\""), saved.constData());
  }

  void aFirstStartShowsZeroInBothBounds() {
    // With no settings file at all, the boxes must fall back on built-in defaults. launch() is
    // used here because start() is given the text of a settings file.
    QFile::remove(settingsPath());
    app_ = launch();
    QCOMPARE(gui().formsTab().minFreq->text(), QString("0"));
    QCOMPARE(gui().formsTab().maxFreq->text(), QString("0"));
  }

  void theBoundBoxesStepThroughTheirValues_data() {
    QTest::addColumn<QString>("typed");
    // The column type is int, so each row casts its Qt::Key; Qt Test checks the type of the
    // streamed value against the column. The test casts it back.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::newRow("up from no bound") << "---" << int(Qt::Key_Up) << "1";
    QTest::newRow("up from 5") << "5" << int(Qt::Key_Up) << "10";
    QTest::newRow("down from 25") << "25" << int(Qt::Key_Down) << "10";
    QTest::newRow("up at the top") << "10000" << int(Qt::Key_Up) << "10000";
    QTest::newRow("down at the bottom") << "---" << int(Qt::Key_Down) << "---";
    // A number between two steps goes to the nearest step in the direction of the key: 7 lies
    // between 5 and 10, so up gives 10 and down gives 5.
    QTest::newRow("up from 7 typed") << "7" << int(Qt::Key_Up) << "10";
    QTest::newRow("down from 7 typed") << "7" << int(Qt::Key_Down) << "5";
    QTest::newRow("up from the default 0") << "0" << int(Qt::Key_Up) << "1";
    // A text that is no number steps like no bound at all, so the first step up is 1, just as from
    // "---" and from 0.
    QTest::newRow("up from a word") << "abc" << int(Qt::Key_Up) << "1";
    QTest::newRow("down from above the top") << "20000" << int(Qt::Key_Down) << "10000";
  }

  void theBoundBoxesStepThroughTheirValues() {
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, shown);
    FrequencyBoundBox box("", nullptr);
    box.show();
    // The box starts with an empty text, so the keys typed make up its whole content.
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), typed);  // any text is taken as typed
    QTest::keyClick(&box, Qt::Key(key));
    QCOMPARE(box.text(), shown);
  }

  void theStepsAreTheSeventeenValues() {
    FrequencyBoundBox box("---", nullptr);
    QStringList seen{box.text()};
    // Sixteen steps lead from "---" to 10000. The remaining four must change nothing at the top,
    // and since only changed texts are recorded, they add no entry.
    for (int i = 0; i < 20; ++i) {
      box.stepBy(1);
      if (box.text() != seen.back()) seen << box.text();
    }
    QCOMPARE(seen, QStringList({"---", "1", "2", "3", "4", "5", "10", "25", "50", "100", "250",
                                "500", "750", "1000", "2500", "5000", "10000"}));
  }

  void withoutACorpusTheListAndTheExportWarn() {
    start("{}");
    // Tab 0 is made current so that the check at the end can tell that no refused command switched
    // to the forms tab.
    gui().nb()->setCurrentIndex(0);
    gui().zeigWortfrequenz();
    QTest::mouseClick(gui().toolbar()->button("FrequenzButton"), Qt::LeftButton);
    exportMenuEntry("Frequency list > CSV file")->trigger();
    const QString noCorpus = "You have to create a corpus first (or to open an existing corpus).";
    QCOMPARE(warnings(), QStringList({noCorpus, noCorpus, noCorpus}));
    QCOMPARE(dialogs_.shown.front().title, QString("Error"));
    // The export has to stop at the missing corpus before it asks for a file name.
    QVERIFY(dialogs_.asked.empty());
    QCOMPARE(gui().nb()->currentIndex(), 0);
    QCOMPARE(message(), QString(" Welcome to Quillory"));
  }

  void theListFollowsTheOptions_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // The highest count comes first. Equal counts are in alphabetical order without regard to
    // case, so "an" stands before "Apfel"; where only the case differs, the capital comes first,
    // as in Haus, haus.
    const QStringList byFrequency = {"Haus:3", "haus:3",  "Hof:2",   "an:1",  "Apfel:1",
                                     "Bahn:1", "Birne:1", "birne:1", "Zahn:1"};
    QTest::newRow("frequency, no bounds") << "sort on frequency" << false << "---"
                                          << "---"
                                          << "" << byFrequency;
    // Zero means no bound in both boxes. Taken literally as an upper bound, it would leave no form
    // at all.
    QTest::newRow("zero bounds") << "sort on frequency" << false << "0"
                                 << "0"
                                 << "" << byFrequency;
    QTest::newRow("alphabetical") << "sort alphabetically" << false << "---"
                                  << "---"
                                  << ""
                                  << QStringList({"an:1", "Apfel:1", "Bahn:1", "Birne:1", "birne:1",
                                                  "Haus:3", "haus:3", "Hof:2", "Zahn:1"});
    // Forms are compared from their last letter backwards: Birne ends in e, Hof in f, Apfel in l.
    // Among those ending in n, "an" reads "na" and precedes "nhaB" and "nhaZ".
    QTest::newRow("retrograde") << "retrograde" << false << "---"
                                << "---"
                                << ""
                                << QStringList({"Birne:1", "birne:1", "Hof:2", "Apfel:1", "an:1",
                                                "Bahn:1", "Zahn:1", "Haus:3", "haus:3"});
    // Folding adds up the spellings and shows them in lower case: Haus 3 and haus 3 become haus 6,
    // Birne 1 and birne 1 become birne 2. The order follows the new sums, so birne now stands
    // beside hof.
    QTest::newRow("case folded") << "sort on frequency" << true << "---"
                                 << "---"
                                 << ""
                                 << QStringList({"haus:6", "birne:2", "hof:2", "an:1", "apfel:1",
                                                 "bahn:1", "zahn:1"});
    QTest::newRow("lower bound") << "sort on frequency" << false << "2"
                                 << "---"
                                 << "" << QStringList({"Haus:3", "haus:3", "Hof:2"});
    // The lower bound "abc" counts as none. The upper bound 2 is inclusive: it drops the first two
    // rows, Haus and haus with 3 each, and keeps Hof with 2.
    QTest::newRow("typed upper bound 2") << "sort on frequency" << false << "abc"
                                         << "2"
                                         << "" << byFrequency.mid(2);
    // A lower bound above the upper one is no error; it gives an empty list without a warning.
    QTest::newRow("bounds that cross") << "sort on frequency" << false << "10"
                                       << "5"
                                       << "" << QStringList();
    QTest::newRow("filter keeps case") << "sort on frequency" << false << "---"
                                       << "---"
                                       << "H*" << QStringList({"Haus:3", "Hof:2"});
    // With folding on, the capital H of the filter also matches the folded forms, while without it
    // "H*" leaves haus out.
    QTest::newRow("filter folded") << "sort alphabetically" << true << "---"
                                   << "---"
                                   << "H*" << QStringList({"haus:6", "hof:2"});
    // The quote must reach the search as a plain character: the result is zero hits, with no
    // warning from the store.
    QTest::newRow("filter with a quote") << "sort on frequency" << false << "---"
                                         << "---"
                                         << "'s" << QStringList();
  }

  void theListFollowsTheOptions() {
    QFETCH(QString, sort);
    QFETCH(bool, fold);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    start("{}");
    corpusWith(kSmallText);
    chooseSort(sort);
    // The box starts unchecked under these settings, so a single click turns folding on.
    if (fold) QTest::mouseClick(&caseBox(), Qt::LeftButton);
    gui().formsTab().minFreq->setText(min);
    gui().formsTab().maxFreq->setText(max);
    gui().formsTab().suchFreqEntry->setText(filter);
    // Makes sure that the switch to tab 1 checked below is the work of the button.
    QCOMPARE(gui().nb()->currentIndex(), 0);

    QTest::mouseClick(&listButton(), Qt::LeftButton);

    QCOMPARE(rows(), expected);
    QCOMPARE(int(gui().formsTab().list().size()), expected.size());
    QCOMPARE(gui().nb()->currentIndex(), 1);
    QCOMPARE(message(), QString(" %1 hits ").arg(expected.size()));
    QVERIFY(dialogs_.shown.empty());
    // The session and the wait cursor must both be released once the list is shown, for an empty
    // result as well.
    QVERIFY(!gui().session().busy());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void aRetrogradeListAlignsItsFormsRightAndCountsStandRight() {
    start("{}");
    corpusWith(kSmallText);
    // The reference is taken before the first list and used after both, so it relies on the tab
    // refilling one model and not replacing it.
    const QAbstractItemModel& model = *gui().formsTab().freqliste->model();
    const auto alignment = [&](int column) {
      return Qt::Alignment(model.index(0, column).data(Qt::TextAlignmentRole).toInt());
    };
    chooseSort("retrograde");
    gui().zeigWortfrequenz();
    // Right alignment puts the word endings, by which this list is sorted, below one another. The
    // counts stay on the right in both orders.
    QVERIFY(alignment(0) & Qt::AlignRight);
    QCOMPARE(alignment(1), Qt::AlignRight | Qt::AlignVCenter);
    chooseSort("sort alphabetically");
    gui().zeigWortfrequenz();
    QVERIFY(alignment(0) & Qt::AlignLeft);
    QCOMPARE(alignment(1), Qt::AlignRight | Qt::AlignVCenter);
  }

  void theFilterReturnKeyAndTheToolMakeTheList() {
    start("{}");
    corpusWith(kSmallText);
    QTest::keyClicks(gui().formsTab().suchFreqEntry, "Z*");
    QTest::keyClick(gui().formsTab().suchFreqEntry, Qt::Key_Return);
    QCOMPARE(rows(), QStringList({"Zahn:1"}));
    // The second list starts from another tab with a new filter, so the tool button must both read
    // the filter again and bring the forms tab to the front.
    gui().formsTab().suchFreqEntry->setText("B*");
    gui().nb()->setCurrentIndex(0);
    QTest::mouseClick(gui().toolbar()->button("FrequenzButton"), Qt::LeftButton);
    QCOMPARE(rows(), QStringList({"Bahn:1", "Birne:1"}));
    QCOMPARE(gui().nb()->currentIndex(), 1);
  }

  void eachListPassesItsCaseOptionToTheConcordanceTab() {
    start("{}");
    corpusWith(kSmallText);
    QSignalSpy chosen(&gui().formsTab(), &FormsTab::concordanceCaseOptionChosen);
    QTest::mouseClick(&caseBox(), Qt::LeftButton);
    gui().zeigWortfrequenz();
    QVERIFY(gui().concordanceTab().konkGrossklein->isChecked());
    QTest::mouseClick(&caseBox(), Qt::LeftButton);
    gui().zeigWortfrequenz();
    QVERIFY(!gui().concordanceTab().konkGrossklein->isChecked());
    // Two clicks on the box and two lists give two signals: the option is passed on when a list is
    // made, not when the box is clicked. It travels as 1 or 0.
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.at(0).at(0).toInt(), 1);
    QCOMPARE(chosen.at(1).at(0).toInt(), 0);
  }

  void anEmptyResultShowsTheTabWithZeroHits() {
    start("{}");
    corpusWith(kSmallText);
    gui().formsTab().suchFreqEntry->setText("nichts*");
    gui().zeigWortfrequenz();
    QCOMPARE(rows(), QStringList());
    QCOMPARE(gui().nb()->currentIndex(), 1);
    QCOMPARE(message(), QString(" 0 hits "));
  }

  void aFailingStoreIsReportedAndLeavesTheListEmpty() {
    start("{}");
    corpusWith(kSmallText);
    gui().zeigWortfrequenz();
    QVERIFY(!rows().isEmpty());
    // Closes the store below a corpus that the session still holds, so the next list fails while
    // counting. The rows were filled before, so an empty list afterwards proves that the failure
    // cleared them.
    gui().session().korpus()->db_close();
    gui().zeigWortfrequenz();
    QCOMPARE(rows(), QStringList());
    QCOMPARE(warnings().size(), 1);
    // Only requires that there is some text, not a certain wording.
    QVERIFY(!warnings().front().isEmpty());
    QVERIFY(!gui().session().busy());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

  void theListAsksForTheConcordanceOfItsFocusedForm() {
    start("{}");
    corpusWith(kSmallText);
    // Both tokens contain the text "Hof", so a plain text search would find four places. The list
    // counts whole tokens and stays at 2, and the concordance must agree with it.
    gui().session().korpus()->file_add("/t/zwei", "Bahn-Hof Hof's");  // no tokens "Hof"
    gui().zeigWortfrequenz();
    QSignalSpy requested(&gui().formsTab(), &FormsTab::concordanceOfFocusedFormRequested);
    QTreeView& list = *gui().formsTab().freqliste;

    // What the window system sends for a double click: a click, then the second press.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rectOf("Hof").center());
    // A single click only moves the focus to the row and asks for nothing.
    QCOMPARE(requested.size(), 0);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rectOf("Hof").center());
    QCOMPARE(requested.size(), 1);
    QCOMPARE(QString::fromStdString(gui().formsTab().focusedFreqRow()->form), QString("Hof"));
    // The concordance tab answers with the concordance of the whole token: a line for every
    // token that the list counted.
    QCOMPARE(gui().nb()->currentIndex(), 2);
    QCOMPARE(gui().concordanceTab().suchwort->text(), QString("Hof"));
    QVERIFY(gui().concordanceTab().wholeTokens->isChecked());
    QVERIFY(!gui().concordanceTab().konkGanzewoerter->isChecked());
    QCOMPARE(gui().formsTab().focusedFreqRow()->freq, std::int64_t{2});
    QCOMPARE(gui().concordanceTab().lines().size(), std::size_t{2});
    QCOMPARE(QString::fromUtf8(gui().concordanceTab().lines()[0].treffer()), QString("Hof"));

    gui().nb()->setCurrentIndex(1);
    list.setFocus();
    // In the order by frequency the row below Hof is "an", the first of the forms with count 1.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(requested.size(), 2);
    QCOMPARE(QString::fromStdString(gui().formsTab().focusedFreqRow()->form), QString("an"));
    QCOMPARE(gui().concordanceTab().suchwort->text(), QString("an"));

    // Each request leaves the concordance tab current, so the forms tab has to be brought back
    // before the next one.
    gui().nb()->setCurrentIndex(1);

    QMenu* menu = gui().FormenTabPopup(QPoint(10, 10));
    menu->actions().at(1)->trigger();  // "Look up concordances"
    menu->close();
    QCOMPARE(requested.size(), 3);
    gui().nb()->setCurrentIndex(1);
    // Only the first mouse button asks.
    QTest::mouseClick(list.viewport(), Qt::MiddleButton, {}, rectOf("Haus").center());
    QTest::mouseDClick(list.viewport(), Qt::MiddleButton, {}, rectOf("Haus").center());
    QCOMPARE(requested.size(), 3);
  }

  void theContextMenuKeepsTheFocusAndTheSelection() {
    start("{}");
    corpusWith(kSmallText);
    gui().zeigWortfrequenz();
    QTreeView& list = *gui().formsTab().freqliste;

    // Before any row was clicked, "More information" has nothing to tell.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, rectOf("Hof").center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QCOMPARE(menuEntries(menu), QStringList({"Copy", "Look up concordances", "More information"}));
    QVERIFY(!menu->isTearOffEnabled());
    QVERIFY(gui().formsTab().focusedFreqRow() == nullptr);
    // The right click on Hof has neither focused nor selected it, which is why the entry triggered
    // next finds no form.
    QVERIFY(list.selectionModel()->selectedRows().isEmpty());
    menu->actions().at(2)->trigger();
    // Triggering an action from code leaves the menu open. It must be closed, or the search for
    // the active popup further down could find this one.
    menu->close();
    QCOMPARE(warnings(), QStringList({"Nothing selected!"}));

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rectOf("Haus").center());
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, rectOf("Hof").center());
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    // The menu was opened over Hof, yet focus and selection stay on Haus, and that is the row
    // "Copy" takes.
    QCOMPARE(QString::fromStdString(gui().formsTab().focusedFreqRow()->form), QString("Haus"));
    QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list.selectionModel()->selectedRows().front().row(), rowOf("Haus"));
    menu->actions().at(0)->trigger();  // "Copy"
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Haus - 3"));
  }

  void moreInformationGivesTheShareOfTheWholeCorpus() {
    start("{}");
    // Haus 3 times in 1000 tokens.
    corpusWith(QString("Haus Haus Haus ") + QString("x ").repeated(997));
    gui().formsTab().suchFreqEntry->setText(
        "H*");  // the share is of the whole corpus, not of the list
    gui().zeigWortfrequenz();
    // Haus is the only form listed, so a share of the list would be 100 %. Of the corpus it is 3 /
    // (3 + 997) = 0.3 %, shown with four decimals.
    QCOMPARE(rows(), QStringList({"Haus:3"}));
    // Setting the current index gives the row the focus that the information box reads, without a
    // click.
    gui().formsTab().freqliste->setCurrentIndex(gui().formsTab().freqliste->model()->index(0, 0));
    dialogs_.clear();
    gui().zeigFormInfo();
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown.front().kind, QString("information"));
    QCOMPARE(dialogs_.shown.front().title, QString("Haus"));
    QCOMPARE(dialogs_.shown.front().text,
             QString("Corpus information\n\nThe corpus contains 1000 words (tokens)\n\nThe form "
                     "'Haus' appears 3 times \n(= 0.3000 %)"));
  }

  void copyTakesTheSelectedRowsOfTheCurrentTab() {
    start("{}");
    corpusWith(kSmallText);
    gui().zeigWortfrequenz();
    QClipboard& clipboard = *QGuiApplication::clipboard();
    QTreeView& list = *gui().formsTab().freqliste;

    // Nothing selected: the empty text, and the message all the same.
    clipboard.setText("vorher");
    QTest::mouseClick(gui().toolbar()->button("CopyButton"), Qt::LeftButton);
    QCOMPARE(clipboard.text(), QString());
    QCOMPARE(message(), QString("Selection has been copied to clipboard"));

    // Selected bottom-up, copied in list order.
    list.selectionModel()->select(list.model()->index(rowOf("Hof"), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Select adds to the selection and does not replace it, so Hof stays selected; Rows extends it
    // over both columns, yet each row is copied once.
    list.selectionModel()->select(list.model()->index(rowOf("Haus"), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Without an argument this empties the status bar, so the message checked next must come from
    // the new copy and not from the one before.
    gui().status()->set();
    gui().copy2clipboard();
    QCOMPARE(clipboard.text(), QString("Haus - 3\nHof - 2"));
    QCOMPARE(message(), QString("Selection has been copied to clipboard"));

    // The corpus tab copies its own selection.
    gui().nb()->setCurrentIndex(0);
    gui().corpusTab().datliste->topLevelItem(0)->setSelected(true);
    gui().copy2clipboard();
    QCOMPARE(clipboard.text(), QString("/t/eins"));

    // The concordance tab, with no row selected, copies the empty text.
    gui().nb()->setCurrentIndex(2);
    gui().status()->set();
    gui().copy2clipboard();
    QCOMPARE(clipboard.text(), QString());
    QCOMPARE(message(), QString("Selection has been copied to clipboard"));

    // The citation tab with nothing selected warns and leaves the clipboard empty.
    gui().nb()->setCurrentIndex(3);
    gui().status()->set();
    gui().copy2clipboard();
    QCOMPARE(warnings(), QStringList({"Nothing selected!"}));
    QCOMPARE(clipboard.text(), QString());
    // The message was cleared before the call, so its absence shows that the refused copy does not
    // claim success.
    QCOMPARE(message(), QString());
  }

  void theExportWritesTheLastFrequencyList() {
    start("{}");
    corpusWith(kSmallText);
    QTest::mouseClick(&caseBox(), Qt::LeftButton);
    gui().zeigWortfrequenz();
    const QString corpusFolder = QString::fromStdString(app_->settings.get("KorpDir"));
    const QString target = filePath("liste.csv");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is longer than the new list, so an export that wrote over it without
    // truncating would leave a tail behind and fail the comparison.
    old.write("alter Inhalt, viel laenger als die neue Liste es je sein wird\n");
    old.close();
    dialogs_.saveFileNameAnswers.push_back(target);

    gui().exportFreq2csv();

    // One line per form with a TAB before the count and no heading; the order and the folded forms
    // are those of the list shown.
    QCOMPARE(readFile(target),
             QByteArray("haus\t6\nbirne\t2\nhof\t2\nan\t1\napfel\t1\nbahn\t1\nzahn\t1\n"));
    QCOMPARE(dialogs_.asked.size(), size_t(1));
    QCOMPARE(dialogs_.asked.front().kind, QString("saveFileName"));
    QCOMPARE(dialogs_.asked.front().title, QString());
    QCOMPARE(dialogs_.asked.front().folder, corpusFolder);
    QCOMPARE(dialogs_.asked.front().filter, QString());
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QCOMPARE(dialogs_.shown.front().kind, QString("information"));
    QCOMPARE(dialogs_.shown.front().title, QString("Export"));
    QCOMPARE(dialogs_.shown.front().text,
             QString("Frequency list has been exported. \n(TAB separated, UTF-8)"));
    // The dialog opens in the corpus folder, but the export must not change that setting.
    QCOMPARE(QString::fromStdString(app_->settings.get("KorpDir")), corpusFolder);
  }

  // The tab owns its list: the export writes the rows shown, whatever the store did since, until
  // a change of the corpus empties them (aChangeOfTheCorpusEmptiesTheList).
  void theExportWritesTheRowsShown() {
    start("{}");
    corpusWith(kSmallText);
    gui().zeigWortfrequenz();
    const QStringList shown = rows();
    QVERIFY(!shown.isEmpty());
    // Adds to the store directly, without zeigDateiliste, so the tab is not told of the change.
    // The new form "neu" must therefore be missing from the file.
    gui().session().korpus()->file_add("/t/zwei", "neu");
    dialogs_.saveFileNameAnswers.push_back(filePath("liste.csv"));
    gui().exportFreq2csv();
    QCOMPARE(
        readFile(filePath("liste.csv")),
        QByteArray(
            "Haus\t3\nhaus\t3\nHof\t2\nan\t1\nApfel\t1\nBahn\t1\nBirne\t1\nbirne\t1\nZahn\t1\n"));
    QCOMPARE(rows(), shown);
    QCOMPARE(dialogs_.shown.back().title, QString("Export"));
  }

  void aCancelledOrFailedExportWritesNothing() {
    start("{}");
    corpusWith(kSmallText);
    gui().zeigWortfrequenz();
    // No file name has been queued in dialogs_, which stands for a dialog that the user closed
    // without choosing.
    gui().exportFreq2csv();  // cancelled
    QVERIFY(dialogs_.shown.empty());
    QCOMPARE(QDir(files_->path()).entryList({"*.csv"}, QDir::Files), QStringList());

    // The folder "fehlt" is never created, so the file cannot be opened. The warning must be the
    // only dialog, with no export message after it.
    const QString unreachable = filePath("fehlt/liste.csv");
    dialogs_.saveFileNameAnswers.push_back(unreachable);
    gui().exportFreq2csv();
    QCOMPARE(warnings(), QStringList({"Error on opening file!\n\n" + unreachable}));
    QCOMPARE(dialogs_.shown.size(), size_t(1));
    QVERIFY(!QFile::exists(unreachable));
  }

  void aChangeOfTheCorpusEmptiesTheList() {
    start("{}");
    corpusWith(kSmallText);
    gui().zeigWortfrequenz();
    QVERIFY(!rows().isEmpty());
    gui().session().korpus()->file_add("/t/zwei", "neu");
    // Refreshing the file list is what empties the forms and brings tab 0 to the front; file_add
    // alone leaves the rows standing, as the export test above shows.
    gui().zeigDateiliste();
    QCOMPARE(rows(), QStringList());
    QCOMPARE(gui().nb()->currentIndex(), 0);

    // Pointing at the emptied list tells the hits of the tab's list: none.
    gui().nb()->setCurrentIndex(1);
    // The event is sent by hand, so the check does not depend on where the pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(gui().formsTab().freqliste, &enter);
    QCOMPARE(message(), QString(" 0 hits "));
  }

  void theListWaitsForARunningLongOperation() {
    start("{}");
    corpusWith(kSmallText);
    QFile broken(filePath("kaputt.rtf"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{\\rtf1}");
    broken.close();
    dialogs_.openFileNamesAnswers.push_back({broken.fileName()});
    QSignalSpy chosen(&gui().formsTab(), &FormsTab::concordanceCaseOptionChosen);
    bool busyInside = false;
    // Runs while the warning about the unreadable file is up, in the middle of datei_hinzu. It
    // calls the list command from inside the running operation, as a nested event loop could.
    dialogs_.whileWarning = [&] {
      busyInside = gui().session().busy();
      gui().zeigWortfrequenz();
    };
    gui().datei_hinzu();
    // Proves that the callback ran at all and met a busy session; otherwise the checks below would
    // pass without testing anything.
    QVERIFY(busyInside);
    QCOMPARE(chosen.size(), 0);
    QVERIFY(gui().formsTab().list().empty());
    // The refused list adds no warning of its own, and having sent no signal, it also left the
    // concordance option alone.
    QCOMPARE(warnings(), QStringList({"Error on opening file!\n\n" + broken.fileName() +
                                      "\n\nFile not added to database. Text could not be read."}));
  }
};

}  // namespace quillory

// Stands outside the namespace and so needs the qualified name. The moc file has to be included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(quillory::FormsTabTest)
#include "FormsTabTest.moc"
