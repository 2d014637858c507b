// The collocates tab under the offscreen platform: the list of a tiny corpus with its totals, the
// order by a clicked column heading or by the sort choice, the concordance of a double-clicked
// collocate, a node that matches nothing or does not compile, the stop list and its errors, the
// export and the clipboard, the totals grouped by thousands.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <string>

#include "AppTestSupport.h"
#include "app/concordance/ConcordanceRows.h"
#include "app/concordance/ConcordanceTab.h"
#include "app/cooccurrence/CollocatesTab.h"
#include "corpus/Korpus.h"

namespace quillory {

// With the node "a" and a window of one token each side: f_n 3, S 5, N 8.
//   b: O 2 (left 1, right 1), f_c 3, E 1.875      c: O 2 (left 1, right 1), f_c 1: LL undefined
//   x: O 1 (right), f_c 1, E 0.625                LL: x 1.0243 above b 0.0358
const char* const kFirstText = "a c a b";
const char* const kSecondText = "b a x b";

class CollocatesTabTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  CollocatesTab& tab() { return gui().collocatesTab(); }

  void corpusWithTwoTexts() {
    corpusOfTexts("k.crp3", {{"/t/eins", kFirstText}, {"/t/zwei", kSecondText}});
  }

  // Node "a", window 1/1, every minimum 1.
  void findAWithWindowOne() {
    tab().node->setText("a");
    tab().windowLeft->setValue(1);
    tab().windowRight->setValue(1);
    tab().minObserved->setValue(1);
    tab().minFrequency->setValue(1);
    tab().findCollocates();
  }

  // The rows as their cells joined by "|", for the columns asked.
  QStringList rows(const QList<int>& columns = {0}) { return listRows(*tab().list, columns); }

  void doubleClickCollocate(const QString& form) {
    doubleClickRow(*tab().list, static_cast<int>(rows().indexOf(form)));
  }

 private slots:
  void init() { makeFolders(); }
  void cleanup() { app_.reset(); }

  void theListShowsTheCountsAndTheTotals() {
    start("{}");
    QCOMPARE(gui().nb()->tabText(static_cast<int>(Tab::Collocates)), QString("Collocates"));
    QCOMPARE(tab().windowLeft->value(), 5);
    QCOMPARE(tab().windowRight->value(), 5);
    QCOMPARE(tab().minObserved->value(), 2);
    QCOMPARE(tab().sortBy->currentText(), QString("LL"));
    corpusWithTwoTexts();
    findAWithWindowOne();
    QVERIFY(warnings().isEmpty());
    QCOMPARE(gui().currentTab(), Tab::Collocates);
    QCOMPARE(rows({0, 1, 2, 3, 4, 5}),
             QStringList({"x|1|0|1|1|0.6250", "b|2|1|1|3|1.8750", "c|2|1|1|1|0.6250"}));
    QCOMPARE(rows({11}), QStringList({"1.0243", "0.0358", "-"}));
    QCOMPARE(message(),
             QString(" Node tokens (f_n): 3; window positions (S): 5; corpus tokens (N): 8 "));

    // The defaults (O and f_c at least 2) leave b alone.
    tab().minObserved->setValue(2);
    tab().minFrequency->setValue(2);
    tab().findCollocates();
    QCOMPARE(rows(), QStringList({"b"}));
  }

  void theTotalsAreGroupedByThousands() {
    start("{}");
    // "a b" 1,100 times: 1,100 nodes, each with five tokens on either side but the first three
    // (0, 2 and 4 on the left) and the last two (1 and 3 on the right): S = 11,000 - 15.
    std::string text;
    for (int i = 0; i < 1'100; ++i) text += "a b ";
    corpusOfTexts("k.crp3", {{"/t/long", text.c_str()}});
    tab().node->setText("a");
    tab().findCollocates();
    QCOMPARE(
        message(),
        QString(
            " Node tokens (f_n): 1,100; window positions (S): 10,985; corpus tokens (N): 2,200 "));
  }

  void aClickedHeadingOrdersTheListAndAnUndefinedLLStaysLast() {
    start("{}");
    corpusWithTwoTexts();
    findAWithWindowOne();
    struct Click {
      int column;
      QStringList order;
    };
    const Click clicks[] = {
        {11, {"b", "x", "c"}},  // LL again: ascending, "-" still last
        {11, {"x", "b", "c"}},
        {3, {"b", "c", "x"}},  // O_R descending: 1, 1, 1, ties by O, then form
        {4, {"b", "c", "x"}},  // f_c descending: 3, then 1 and 1 by O
        {4, {"c", "x", "b"}},  // f_c ascending; the tie of c and x still by O descending
        {0, {"b", "c", "x"}},  // the form starts ascending
        {0, {"x", "c", "b"}},
        {1, {"b", "c", "x"}},  // O descending
    };
    for (const Click& click : clicks) {
      clickHeading(*tab().list, click.column);
      QCOMPARE(rows(), click.order);
      QCOMPARE(tab().list->header()->sortIndicatorSection(), click.column);
    }
  }

  // The order chosen orders the shown list at once, as a new search with it does.
  void aSortChoiceOrdersTheShownList() {
    start("{}");
    corpusWithTwoTexts();
    findAWithWindowOne();
    struct Choice {
      QString label;
      int column;
      QStringList order;
    };
    const Choice choices[] = {
        {"O", 1, {"b", "c", "x"}},
        {"LL", 11, {"x", "b", "c"}},
        {"MI", 6, {"c", "x", "b"}},
    };
    for (const Choice& choice : choices) {
      chooseItem(*tab().sortBy, choice.label);
      QCOMPARE(rows(), choice.order);
      QCOMPARE(tab().list->header()->sortIndicatorSection(), choice.column);
      QCOMPARE(tab().list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
      tab().findCollocates();
      QCOMPARE(rows(), choice.order);
    }
  }

  void formsGoInTheOrderOfTheWordList() {
    start("{}");
    // Every collocate once, right of the node: the same measures everywhere.
    corpusOfTexts("k.crp3", {{"/t/eins", "a Zug x a apfel x a Birne x a 10 x a 2 x"}});
    tab().node->setText("a");
    tab().windowLeft->setValue(0);
    tab().windowRight->setValue(1);
    tab().minObserved->setValue(1);
    tab().minFrequency->setValue(1);
    tab().findCollocates();
    const QStringList alphabetical{"10", "2", "apfel", "Birne", "Zug"};
    QCOMPARE(rows(), alphabetical);  // the ties of LL
    clickHeading(*tab().list, 0);
    QCOMPARE(rows(), alphabetical);
    clickHeading(*tab().list, 0);
    QCOMPARE(rows(), QStringList(alphabetical.rbegin(), alphabetical.rend()));
  }

  void aDoubleClickedCollocateShowsItsConcordanceLines() {
    start("{}");
    corpusWithTwoTexts();
    findAWithWindowOne();
    doubleClickCollocate("x");
    QVERIFY(warnings().isEmpty());
    QCOMPARE(gui().currentTab(), Tab::Concordance);
    ConcordanceRows& lines = *gui().concordanceTab().concordanceRows;
    QCOMPARE(lines.rowCount(), 1);
    QVERIFY2(lines.rowText(0).contains("b a x b", Qt::CaseInsensitive),
             qPrintable(lines.rowText(0)));
    QVERIFY(gui().concordanceTab().wholeTokens->isChecked());
    QVERIFY(!gui().concordanceTab().konkGrossklein->isChecked());

    QCOMPARE(gui().concordanceTab().suchwort->text(),
             QString("collocate \"x\", node \"a\", window 1 left, 1 right"));

    // b stands in a window of a twice: "a b" in the first text, "b a" in the second.
    gui().showTab(Tab::Collocates);
    doubleClickCollocate("b");
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(gui().concordanceTab().lines().size(), 2u);
  }

  // A node with the collocate twice in its window, nodes in each other's windows, folding and a
  // stop list: every collocate of every list has as many lines as its O. Searching the field's
  // text again remakes them; a search typed after them finds what was typed.
  void everyDoubleClickedCollocateHasAsManyLinesAsItsObservedCount() {
    start("{}");
    corpusOfTexts("k.crp3", {{"/t/eins", "a b a b b a a"}, {"/t/zwei", "A b B a x-b x a"}});
    const QString stopList = writeFile("stop.txt", "x\n");
    tab().node->setText("a");
    tab().minObserved->setValue(1);
    tab().minFrequency->setValue(1);
    ConcordanceTab& concordance = gui().concordanceTab();
    for (const QString& stop : {QString(), stopList}) {
      for (const bool fold : {false, true}) {
        for (int left = 0; left <= 3; ++left) {
          for (int right = 0; right <= 3; ++right) {
            if (left == 0 && right == 0) continue;
            tab().stopListPath->setText(stop);
            tab().fold->setChecked(fold);
            tab().windowLeft->setValue(left);
            tab().windowRight->setValue(right);
            tab().findCollocates();
            const QStringList counted = rows({0, 1});
            QVERIFY(!counted.isEmpty());
            for (const QString& row : counted) {
              const QString form = row.section('|', 0, 0);
              const int observed = row.section('|', 1, 1).toInt();
              gui().showTab(Tab::Collocates);
              doubleClickCollocate(form);
              QVERIFY(warnings().isEmpty());
              QVERIFY2(concordance.concordanceRows->rowCount() == observed,
                       qPrintable(QString("%1 of a, %2|%3%4%5: %6 lines, O %7")
                                      .arg(form)
                                      .arg(left)
                                      .arg(right)
                                      .arg(fold ? " folded" : "")
                                      .arg(stop.isEmpty() ? "" : " stop list")
                                      .arg(concordance.concordanceRows->rowCount())
                                      .arg(observed)));
            }
          }
        }
      }
    }
    // The last lines are those of b within 3|3 of a, folded.
    const int shown = concordance.concordanceRows->rowCount();
    concordance.zeigKonkordanz();
    QCOMPARE(concordance.concordanceRows->rowCount(), shown);
    QVERIFY(concordance.konkGrossklein->isChecked());
    concordance.suchwort->setText("b");
    concordance.zeigKonkordanz();
    // whole tokens ignoring case: not in "x-b"
    QCOMPARE(concordance.concordanceRows->rowCount(), 5);
    QCOMPARE(concordance.suchwort->text(), QString("b"));
  }

  void aNodeThatMatchesNothingEmptiesTheListWithAMessage() {
    start("{}");
    corpusWithTwoTexts();
    findAWithWindowOne();
    QCOMPARE(rows().size(), 3);
    tab().node->setText("zzz");
    tab().findCollocates();
    QVERIFY(warnings().isEmpty());
    QCOMPARE(rows(), QStringList());
    QCOMPARE(message(), QString(" The node matches no token of the corpus "));
  }

  void aNodeThatDoesNotCompileIsNamedWithItsPosition() {
    start("{}");
    corpusWithTwoTexts();
    findAWithWindowOne();
    tab().node->setText("a(");
    tab().findCollocates();
    QCOMPARE(warnings().size(), 1);
    QVERIFY2(warnings().front().contains("at character 3: missing closing parenthesis"),
             qPrintable(warnings().front()));
    QCOMPARE(rows(), QStringList({"x", "b", "c"}));  // the list stays as it was
  }

  void theOptionsThatCannotRunAreRefused() {
    start("{}");
    tab().node->setText("a");
    tab().findCollocates();
    const QStringList noCorpus = warnings();
    corpusWithTwoTexts();
    tab().node->setText("");
    tab().findCollocates();
    tab().node->setText("a");
    tab().windowLeft->setValue(0);
    tab().windowRight->setValue(0);
    tab().findCollocates();
    QCOMPARE(noCorpus,
             QStringList({"You have to create a corpus first (or to open an existing corpus)."}));
    QCOMPARE(warnings(),
             QStringList({"Enter a node: an expression that matches whole tokens.",
                          "The window must take in at least one token, on the left or on the "
                          "right."}));
  }

  void theStopListLeavesOutItsFormsAndABadOneIsNamed() {
    start("{}");
    corpusWithTwoTexts();
    const QString stopList = writeFile("stop.txt", "\xEF\xBB\xBFx\r\nb\n");
    dialogs_.openFileNameAnswers.push_back(stopList);
    tab().chooseStopList();
    QCOMPARE(tab().stopListPath->text(), stopList);
    findAWithWindowOne();
    QCOMPARE(rows(), QStringList({"c"}));

    for (const QString& bad : {filePath("missing.txt"), writeFile("latin1.txt", "caf\xE9\n")}) {
      dialogs_.clear();
      tab().stopListPath->setText(bad);
      tab().findCollocates();
      QCOMPARE(warnings(),
               QStringList({"The stop list " + bad + " cannot be read or is not UTF-8 text."}));
      QCOMPARE(rows(), QStringList({"c"}));  // the list stays as it was
    }
  }

  void theExportAndTheClipboardHoldTheLinesOfTheList() {
    start("{}");
    corpusWithTwoTexts();
    findAWithWindowOne();
    const QString path = filePath("colloc.csv");
    dialogs_.saveFileNameAnswers.push_back(path);
    gui().exportCollocates();
    QVERIFY(warnings().isEmpty());
    const QStringList lines = QString::fromUtf8(readFile(path)).split('\n');
    QCOMPARE(lines.size(), 5);  // the header, three collocates and the end of the last line
    QCOMPARE(lines[0], QString("form\tO\tO_L\tO_R\tf_c\tE\tMI\tMI3\tT\tz\tlogDice\tLL"));
    QVERIFY2(lines[1].startsWith("x\t1\t0\t1\t1\t0.6250\t0.6781\t"), qPrintable(lines[1]));
    QVERIFY2(lines[1].endsWith("\t1.0243"), qPrintable(lines[1]));
    QVERIFY2(lines[3].startsWith("c\t2\t1\t1\t1\t0.6250\t") && lines[3].endsWith("\t-"),
             qPrintable(lines[3]));
    QCOMPARE(lines[4], QString());

    QItemSelectionModel& selection = *tab().list->selectionModel();
    selection.select(tab().list->model()->index(2, 0),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(tab().list->model()->index(0, 0),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    gui().copy2clipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), lines[1] + "\n" + lines[3]);
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::CollocatesTabTest)
#include "CollocatesTabTest.moc"
