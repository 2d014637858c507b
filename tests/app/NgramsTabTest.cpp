// The n-grams tab under the offscreen platform: the list of a tiny corpus for sizes, anchors,
// folding, minimums and orders, the concordance of a double-clicked n-gram, an anchor that does
// not compile, the export and the clipboard, the count grouped by thousands.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <string>

#include "AppTestSupport.h"
#include "app/concordance/ConcordanceRows.h"
#include "app/cooccurrence/NgramsTab.h"
#include "corpus/Korpus.h"

namespace quillory {

// Bigrams: "a b" 2 (1 text), "b c" 3 (2 texts), "c a" 1, "A b" 1.
const char* const kFirstText = "a b c a b c";
// The capital A makes folding visible: as stored, "a b" (2, one text) and "A b" (1) are separate
// rows, while folded they become "a b" with 3 in two texts, level with "b c".
const char* const kSecondText = "A b c";

// Every private slot except init(), cleanup() and the _data functions is a test of its own. A
// failing QCOMPARE or QVERIFY leaves only the function it stands in, so checks belong in the slots
// themselves rather than in helpers.
class NgramsTabTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  NgramsTab& tab() { return gui().ngramsTab(); }

  // Needs the application, so the tests call start() before it.
  void corpusWithTwoTexts() {
    corpusOfTexts("k.crp3", {{"/t/eins", kFirstText}, {"/t/zwei", kSecondText}});
  }

  // The rows as "ngram|freq|range".
  QStringList rows() { return listRows(*tab().list, {0, 1, 2}); }

 private slots:
  // Qt Test runs init() and cleanup() around each test function and also around each data row, so
  // no row sees the options or the corpus of the row before.
  void init() { makeFolders(); }
  void cleanup() { app_.reset(); }

  // Qt Test finds this table by the suffix _data. The values of a row must follow the order and
  // types of the columns; string literals are stored as QString.
  void theListFollowsTheOptions_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("fold");
    QTest::addColumn<int>("minFrequency");
    QTest::addColumn<int>("minRange");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("shown");
    const QString byFrequency = "sort on frequency";
    // "A b c" stays apart from "a b c" without folding, and "b c a" and "c a b" occur once, so a
    // minimum of 2 leaves one row.
    QTest::newRow("defaults: trigrams seen twice")
        << 3 << 3 << ""
        << "any" << 1 << false << 2 << 1 << byFrequency << QStringList({"a b c|2|1"});
    QTest::newRow("bigrams seen twice")
        << 2 << 2 << ""
        << "any" << 1 << false << 2 << 1 << byFrequency << QStringList({"b c|3|2", "a b|2|1"});
    // Folding adds the one "A b" to the two "a b": 3 in two texts, the same as "b c", so the form
    // decides the order.
    QTest::newRow("folded: the tie by form")
        << 2 << 2 << ""
        << "any" << 1 << true << 2 << 1 << byFrequency << QStringList({"a b|3|2", "b c|3|2"});
    // No trigram passes a minimum range of 2: "a b c" and "A b c" differ in case and are in one
    // text each.
    QTest::newRow("in two texts") << 2 << 3 << ""
                                  << "any" << 1 << false << 1 << 2 << byFrequency
                                  << QStringList({"b c|3|2"});
    // Three bigrams share range 1; among them frequency comes first (2 before 1), then the form.
    QTest::newRow("by range") << 2 << 2 << ""
                              << "any" << 1 << false << 1 << 1 << "sort on range"
                              << QStringList({"b c|3|2", "a b|2|1", "A b|1|1", "c a|1|1"});
    QTest::newRow("alphabetically") << 2 << 2 << ""
                                    << "any" << 1 << true << 1 << 1 << "sort alphabetically"
                                    << QStringList({"a b|3|2", "b c|3|2", "c a|1|1"});
    QTest::newRow("anchor last") << 2 << 2 << "c"
                                 << "last" << 1 << false << 1 << 1 << byFrequency
                                 << QStringList({"b c|3|2"});
    // Both texts end in "c". If n-grams ran across the border between texts, "c A" would be listed
    // here too.
    QTest::newRow("anchor first") << 2 << 2 << "c"
                                  << "first" << 1 << false << 1 << 1 << byFrequency
                                  << QStringList({"c a|1|1"});
    // "c a", "b c a" and "c a b" contain the anchor as well, but occur once and fall below the
    // minimum of 2.
    QTest::newRow("anchor any, sizes 2-3")
        << 2 << 3 << "a"
        << "any" << 1 << false << 2 << 1 << byFrequency << QStringList({"a b|2|1", "a b c|2|1"});
    // A bigram has no third token, so "b c" is left out although it ends in the anchor.
    QTest::newRow("anchor third leaves out the bigrams")
        << 2 << 3 << "c"
        << "number" << 3 << false << 1 << 1 << byFrequency
        << QStringList({"a b c|2|1", "A b c|1|1"});
    QTest::newRow("a folded anchor ignores case")
        << 2 << 2 << "A"
        << "first" << 1 << true << 1 << 1 << byFrequency << QStringList({"a b|3|2"});
  }

  void theListFollowsTheOptions() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, anchor);
    QFETCH(QString, position);
    QFETCH(int, number);
    QFETCH(bool, fold);
    QFETCH(int, minFrequency);
    QFETCH(int, minRange);
    QFETCH(QString, order);
    QFETCH(QStringList, shown);
    start("{}");
    corpusWithTwoTexts();
    // Setting one size can move the other (see theSizesNeverCross), but every row has from <= to,
    // so setting sizeFrom second leaves sizeTo as it was just set.
    tab().sizeTo->setValue(to);
    tab().sizeFrom->setValue(from);
    tab().anchor->setText(anchor);
    chooseItem(*tab().anchorAt, position);
    QCOMPARE(tab().anchorNumber->isEnabled(), position == "number");
    // setValue() works on a disabled spin box too, so rows with another position can pass through
    // here unchanged.
    tab().anchorNumber->setValue(number);
    tab().fold->setChecked(fold);
    tab().minFrequency->setValue(minFrequency);
    tab().minRange->setValue(minRange);
    chooseItem(*tab().order, order);
    tab().countNgrams();
    QVERIFY(warnings().isEmpty());
    QCOMPARE(rows(), shown);
    QCOMPARE(gui().currentTab(), Tab::Ngrams);
    // The text keeps its surrounding spaces, and the plural even for a single row.
    QCOMPARE(message(), QString(" %1 n-grams ").arg(shown.size()));
  }

  void theCountIsGroupedByThousands() {
    start("{}");
    std::string text;  // 1,235 different tokens: 1,234 bigrams
    for (int i = 0; i < 1'235; ++i) text += "w" + std::to_string(i) + ' ';
    corpusOfTexts("k.crp3", {{"/t/long", text.c_str()}});
    tab().sizeFrom->setValue(2);
    tab().sizeTo->setValue(2);
    // Every bigram here occurs once, so a minimum of 2 would leave the list empty.
    tab().minFrequency->setValue(1);
    tab().countNgrams();
    QCOMPARE(listRows(*tab().list).size(), 1'234);
    QCOMPARE(message(), QString(" 1,234 n-grams "));
  }

  void theSizesNeverCross() {
    start("{}");
    tab().sizeTo->setValue(4);
    // 6 is above the upper size of 4, so the upper size has to rise with it; below, lowering the
    // upper size to 2 pulls the lower one down from 6.
    tab().sizeFrom->setValue(6);
    QCOMPARE(tab().sizeTo->value(), 6);
    tab().sizeTo->setValue(2);
    QCOMPARE(tab().sizeFrom->value(), 2);
  }

  void aDoubleClickedNgramShowsItsConcordanceLines_data() {
    QTest::addColumn<bool>("fold");
    QTest::addColumn<int>("lines");
    // The number of lines equals the frequency in the list: "a b" twice in the first text, and
    // with folding also the "A b" of the second.
    QTest::newRow("as stored") << false << 2;
    QTest::newRow("folded") << true << 3;
  }

  void aDoubleClickedNgramShowsItsConcordanceLines() {
    QFETCH(bool, fold);
    QFETCH(int, lines);
    start("{}");
    corpusWithTwoTexts();
    tab().sizeFrom->setValue(2);
    tab().sizeTo->setValue(2);
    tab().fold->setChecked(fold);
    tab().countNgrams();
    // indexOf() with a regular expression wants the whole string to match, hence the ".*" for the
    // figures. The escaped bar ends the n-gram, and -1 for no match is caught by the check below.
    const int row = static_cast<int>(rows().indexOf(QRegularExpression("^a b\\|.*")));
    QVERIFY(row >= 0);
    doubleClickRow(*tab().list, row);
    QVERIFY(warnings().isEmpty());
    QCOMPARE(gui().currentTab(), Tab::Concordance);
    QCOMPARE(gui().concordanceTab().concordanceRows->rowCount(), lines);
    // The case option has to travel with the n-gram, or the concordance would find another number
    // of lines than the list counted.
    QCOMPARE(gui().concordanceTab().konkGrossklein->isChecked(), fold);
  }

  void anAnchorThatDoesNotCompileWarnsAndKeepsTheList() {
    start("{}");
    corpusWithTwoTexts();
    tab().countNgrams();
    const QStringList shown = rows();
    // Makes sure there is a list to keep; otherwise the last comparison could pass with two empty
    // lists.
    QCOMPARE(shown.size(), 1);
    // An unclosed character class, which is why the warning is expected to speak of a "character".
    tab().anchor->setText("[a");
    tab().countNgrams();
    QCOMPARE(warnings().size(), 1);
    QVERIFY2(warnings().front().contains("character"), qPrintable(warnings().front()));
    QCOMPARE(rows(), shown);
  }

  void theExportAndTheClipboardHoldTheLinesOfTheList() {
    start("{}");
    gui().exportNgrams();
    QCOMPARE(warnings(),
             QStringList({"You have to create a corpus first (or to open an existing corpus)."}));
    corpusWithTwoTexts();
    // Only the lower size changes, so the list mixes bigrams with the trigram "a b c" and the
    // export shows both.
    tab().sizeFrom->setValue(2);
    tab().countNgrams();
    const QString path = filePath("ngrams.csv");
    // The answer must be queued before the export asks for a file name.
    dialogs_.saveFileNameAnswers.push_back(path);
    gui().exportNgrams();
    QCOMPARE(readFile(path), QByteArray("b c\t3\t2\na b\t2\t1\na b c\t2\t1\n"));
    QCOMPARE(dialogs_.shown.back().text,
             QString("N-grams have been exported. \n(TAB separated, UTF-8)"));

    // Row 2 is selected before row 0 to show that the copy follows the order of the list, not that
    // of the selecting. Select adds to the selection without clearing it, and Rows widens the
    // index to the whole row.
    tab().list->selectionModel()->select(tab().list->model()->index(2, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    tab().list->selectionModel()->select(tab().list->model()->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    gui().showTab(Tab::Ngrams);
    gui().copy2clipboard();
    // Unlike the exported file, the copied text has no line break after its last row.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("b c\t3\t2\na b c\t2\t1"));
  }
};

}  // namespace quillory

// Q_OBJECT stands in a .cpp file here, so the generated .moc has to be included after the class.
QTEST_MAIN(quillory::NgramsTabTest)
#include "NgramsTabTest.moc"
