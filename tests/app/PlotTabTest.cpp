// The dispersion plot tab under the offscreen platform: the strips for a tiny corpus with the
// concordance's options, the tool tip and the citation of a mark, the errors, and the exports of
// the picture and the figures. Dialogs are answered by RecordingDialogs; corpora and export files
// live in a temporary folder.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include "AppTestSupport.h"
#include "app/plot/PlotTab.h"
#include "app/plot/PlotView.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/PlotLayout.h"
#include "widgets/StatusBar.h"

namespace quillory {

// "the" as a whole word at code points 0, 12 and 24 (the emoji counts as one), "The" at 36.
const char* const kFirst = "the cat and the dog and the \U0001F600 bird. The end";

class PlotTabTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  PlotTab& tab() { return gui().plotTab(); }

  void corpus() {
    corpusOfTexts("k.crp3",
                  {{"/p/a", kFirst}, {"/p/b", "nothing to see"}, {"/p/c", "then the end"}});
  }

  void plot(const QString& expression, bool ignoreCase = false, bool all = false) {
    tab().expression->setText(expression);
    tab().wholeWord->setChecked(true);
    tab().ignoreCase->setChecked(ignoreCase);
    tab().allTexts->setChecked(all);
    gui().makePlot();
  }

  QStringList strips() {
    QStringList shown;
    for (const PlotStrip& strip : tab().view->strips()) {
      QStringList hits;
      for (const std::int64_t hit : strip.hits) hits << QString::number(hit);
      shown << QString::fromStdString(strip.path) + ":" + hits.join(',');
    }
    return shown;
  }

  // Waits until the view has its width, then gives the centre of a mark.
  QPoint mark(std::size_t strip, std::size_t hit) {
    [&] { QTRY_VERIFY(tab().view->width() > 400); }();
    return tab().view->markCentre(strip, hit);
  }

 private slots:
  void init() { makeFolders(); }
  void cleanup() { app_.reset(); }

  void theStripsFollowTheOptions_data() {
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("texts with hits") << false << false << QStringList{"/p/a:0,12,24", "/p/c:5"};
    QTest::newRow("ignoring case") << true << false << QStringList{"/p/a:0,12,24,36", "/p/c:5"};
    QTest::newRow("every text") << false << true << QStringList{"/p/a:0,12,24", "/p/b:", "/p/c:5"};
  }

  void theStripsFollowTheOptions() {
    QFETCH(bool, ignoreCase);
    QFETCH(bool, all);
    QFETCH(QStringList, expected);
    start("{}");
    corpus();
    plot("the", ignoreCase, all);
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(strips(), expected);
    QCOMPARE(gui().currentTab(), Tab::Plot);
    QCOMPARE(message(), QString(" %1 hits ").arg(ignoreCase ? 5 : 4));
  }

  void aMarkNamesItsHitAndLeadsToItsCitation() {
    start(R"({"zitContextL": "2", "zitContextR": "2"})");
    corpus();
    plot("the");
    const QPoint third = mark(0, 2);
    QVERIFY(tab().view->hitAt(third) == std::make_pair(std::size_t{0}, std::size_t{2}));
    QTest::mouseMove(tab().view, third);
    QTRY_COMPARE(QToolTip::text(), QString("/p/a\nHit 3 of 3, at character 24"));
    QTest::mouseClick(tab().view, Qt::LeftButton, {}, third);
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(gui().currentTab(), Tab::Citation);
    const QString citation = gui().citationTab().zitat->toPlainText();
    // The third "the", not the first one that a search for the passage would find.
    QVERIFY2(citation.contains("and the \U0001F600"), qPrintable(citation));
    QVERIFY2(!citation.contains("cat"), qPrintable(citation));
    QVERIFY2(citation.contains("/p/a"), qPrintable(citation));
    gui().citationTab().zitatDatei_oeffnen();
    QCOMPARE(launcher_.started, QStringList{"/p/a"});
    // Between the marks nothing is hit.
    const QPoint between((mark(0, 0).x() + mark(0, 1).x()) / 2, third.y());
    QVERIFY(!tab().view->hitAt(between));
  }

  void wholeTokensMarkTheTokensThatTheListsCount() {
    start("{}");
    corpusOfTexts("k.crp3", {{"/p/a", "the the's end-of-the 'the' then"}});
    plot("the");
    QCOMPARE(tab().view->strips().at(0).hits.size(), std::size_t{4});
    tab().wholeTokens->setChecked(true);
    QVERIFY(!tab().wholeWord->isChecked());
    gui().makePlot();
    // The hit in "'the'" starts after the quotation mark.
    QCOMPARE(tab().view->strips().at(0).hits, (std::vector<std::int64_t>{0, 22}));
    tab().wholeWord->setChecked(true);
    QVERIFY(!tab().wholeTokens->isChecked());
  }

  void anExpressionThatDoesNotCompileGetsTheConcordanceMessage() {
    start("{}");
    corpus();
    plot("the");
    gui().concordanceTab().suchwort->setText("the(");
    gui().concordanceTab().konkGanzewoerter->setChecked(true);
    gui().zeigKonkordanz();
    QCOMPARE(warnings().size(), 1);
    plot("the(");
    QCOMPARE(warnings().size(), 2);
    QCOMPARE(warnings()[1], warnings()[0]);
    QCOMPARE(strips(), QStringList({"/p/a:0,12,24", "/p/c:5"}));  // the plot stays as it was
    QVERIFY(!gui().session().busy());
  }

  void withoutACorpusOrAnExpressionItWarns() {
    start("{}");
    plot("the");
    QCOMPARE(warnings(), QStringList({"You have to create a corpus first (or to open an existing "
                                      "corpus)."}));
    freshCorpus("k.crp3");
    plot("");
    QCOMPARE(warnings(), QStringList({"Type a search expression first."}));
  }

  void theExportsWriteThePictureAndTheFigures() {
    start("{}");
    corpus();
    plot("the");
    const QString png = filePath("plot.png"), svg = filePath("plot.svg"),
                  figures = filePath("plot.tsv");
    dialogs_.saveFileNameAnswers = {png, svg, figures};
    gui().exportPlotPng();
    gui().exportPlotSvg();
    gui().exportPlotFigures();
    QCOMPARE(warnings(), QStringList());
    QVERIFY(readFile(png).startsWith("\x89PNG\r\n"));
    QImage picture;
    QVERIFY(picture.loadFromData(readFile(png), "PNG"));
    // The title in a row of its own above the two strips.
    const PlotGeometry geometry;
    QCOMPARE(picture.height(),
             qRound(PlotLayout(tab().view->strips(), geometry).height() + geometry.rowHeight));
    const QByteArray vector = readFile(svg);
    QVERIFY2(vector.contains("<svg") && vector.contains("/p/c"), vector.constData());
    const QByteArray title = "Search: the (whole words, texts with hits)";
    QVERIFY2(vector.contains("<title>" + title + "</title>"), vector.constData());
    QVERIFY2(vector.count(title) == 2, "the title is drawn above the strips too");
    // Ten tokens in the first text: the emoji is none.
    QCOMPARE(QString::fromUtf8(readFile(figures)),
             QString("/p/a\t10\t3\t300.0000\t0,12,24\n/p/c\t3\t1\t333.3333\t5\n"));
    QCOMPARE(dialogs_.shown.back().text, QString("The dispersion plot has been exported"));
    // A cancelled dialog writes nothing.
    QFile::remove(figures);
    gui().exportPlotFigures();
    QVERIFY(!QFile::exists(figures));
  }

  void copyingTakesTheFiguresOfThePlot() {
    start("{}");
    corpus();
    gui().showTab(Tab::Plot);
    gui().copy2clipboard();
    QCOMPARE(warnings(), QStringList({"Nothing selected!"}));  // no plot yet
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    plot("the");
    dialogs_.clear();
    gui().copy2clipboard();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString("/p/a\t10\t3\t300.0000\t0,12,24\n/p/c\t3\t1\t333.3333\t5"));
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::PlotTabTest)
#include "PlotTabTest.moc"
