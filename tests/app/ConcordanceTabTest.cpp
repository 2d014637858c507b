// The concordance tab, its query builder, the citation tab and the concordance exports under the
// offscreen platform. Dialogs are answered by RecordingDialogs, sources are opened by a
// RecordingLauncher; corpora and export files live in a temporary folder.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeView>

#include "AppTestSupport.h"
#include "app/Startup.h"
#include "app/concordance/ConcordanceRows.h"
#include "app/concordance/QueryEditor.h"
#include "app/forms/FormsTab.h"
#include "corpus/Korpus.h"
#include "widgets/KwicLine.h"
#include "widgets/KwicLineDelegate.h"
#include "widgets/NumberStepBox.h"
#include "widgets/StatusBar.h"

namespace quillory {

// Also records the default extension each save dialog was given; clear() forgets them too.
class ExportDialogs : public RecordingDialogs {
 public:
  // One entry per save dialog, added in the order of asking, so the size of this list also tells
  // how many exports got as far as their dialog.
  QStringList suffixes;
  // The suffix is noted before the base class gives its queued answer, so a dialog that is
  // cancelled still counts as asked.
  QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                       const QString& defaultSuffix) override {
    suffixes << defaultSuffix;
    return RecordingDialogs::saveFileName(title, folder, filter, defaultSuffix);
  }
  void clear() {
    RecordingDialogs::clear();
    suffixes.clear();
  }
};

// QObject has to be the first base, since moc expects it there. The fixture brings the temporary
// folder, the application, the recorded dialogs and the launcher. init() starts a new application
// with empty settings before each test, and a test that needs settings of its own calls start()
// again.
class ConcordanceTabTest : public QObject, AppFixture<ExportDialogs> {
  Q_OBJECT

 private:
  // Reads the rows through rowText(), the form in which they are copied: markers included, white
  // space shown as spaces and a short left context padded. The cells that the list draws are not
  // padded, see rowsAreKwicLinesWithTheHitsInOneColumn.
  QStringList rows() {
    QStringList texts;
    for (int row = 0; row < gui().concordanceTab().concordanceRows->rowCount(); ++row)
      texts << gui().concordanceTab().concordanceRows->rowText(row);
    return texts;
  }

  // Puts a text straight into the open corpus and saves it, past the commands that read source
  // files. The path is therefore a mere label and need not exist on disk. A corpus must be open,
  // as korpus() is dereferenced at once.
  void store(const QString& pfad, const QString& text) {
    gui().session().korpus()->file_add(pfad.toStdString(), text.toStdString());
    gui().session().korpus()->db_save();
  }

  // Searches as a user would, with whatever widths, check boxes and order the tab has at that
  // moment. Tests set those first.
  void search(const QString& term) {
    gui().concordanceTab().suchwort->setText(term);
    gui().zeigKonkordanz();
  }

  // Finds a sort button by its visible label on the concordance page. Callers use the result
  // unchecked, so the label given must match exactly, or they dereference a null pointer.
  QRadioButton* sortChoice(const QString& label) {
    for (QRadioButton* choice : gui().nb()->widget(2)->findChildren<QRadioButton*>())
      if (choice->text() == label) return choice;
    return nullptr;
  }

  // Looks only below the widget given, so that a button with the same label on another page is not
  // taken by mistake. The same rule holds as for sortChoice(): no match gives a null pointer.
  QPushButton* button(QWidget* in, const QString& label) {
    for (QPushButton* candidate : in->findChildren<QPushButton*>())
      if (candidate->text() == label) return candidate;
    return nullptr;
  }

  // QMenu::actions() lists separators too, with an empty text, so comparing this list with the
  // expected labels also shows that no separator was added.
  static QStringList entries(QMenu* menu) {
    QStringList labels;
    for (QAction* entry : menu->actions()) labels << entry->text();
    return labels;
  }

  // The point in the citation view's viewport over the character at `position`.
  QPoint pointAtCharacter(int position) {
    // cursorRect() gives the thin caret box in front of the character, in viewport coordinates.
    // Three pixels to the right of it the point lies on the character itself instead of on the
    // edge to the one before.
    QTextCursor cursor(gui().citationTab().zitat->document());
    cursor.setPosition(position);
    const QRect before = gui().citationTab().zitat->cursorRect(cursor);
    return QPoint(before.x() + 3, before.center().y());
  }

  // Where the list draws the cells of a row, in its viewport.
  KwicPlacement placementOfRow(int row) {
    // Builds the same KwicLine as the list does, from the cells, fonts, direction and shared
    // columns of lineDrawing, and places it in the box of the row. The tests learn in this way
    // where the hit and its contexts lie. That something is really painted there is checked
    // separately with inkInList().
    const ConcordanceTab& tab = gui().concordanceTab();
    const QModelIndex index = tab.concordanceRows->index(row);
    const QFont font = tab.konkliste->font();
    const KwicLine line(tab.lineDrawing->cells(index), font, tab.lineDrawing->hitFont(font),
                        tab.lineDrawing->direction());
    return line.place(KwicLineDelegate::lineBox(tab.konkliste->visualRect(index)),
                      tab.lineDrawing->columns());
  }

  // The dark pixels that the list shows in a rectangle of its viewport.
  int inkInList(const QRect& where) {
    QWidget* viewport = gui().concordanceTab().konkliste->viewport();
    // The viewport is rendered into an image, so the count rests on what is painted and not on
    // what the model holds.
    const QImage shown = viewport->grab().toImage();
    const QColor text = viewport->palette().color(QPalette::Text);
    int ink = 0;
    // Without the cut to the image, a rectangle reaching out of view would ask for pixels that do
    // not exist. What lies outside counts as no ink, and an empty intersection skips both loops.
    // QRect's bottom() and right() name the last pixel inside, hence the <= below.
    const QRect inside = where.intersected(shown.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        if (std::abs(qGray(shown.pixel(x, y)) - qGray(text.rgb())) < 64) ++ink;
    return ink;
  }

  // A failing QVERIFY returns from this helper and not from the test that called it, which then
  // goes on to its own checks.
  void doubleClickRow(int row) {
    QTreeView* list = gui().concordanceTab().konkliste;
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    // The box is taken after the window is exposed, because the list has its final layout and size
    // only then.
    const QRect box = list->visualRect(gui().concordanceTab().concordanceRows->index(row));
    // QTest's double click brings no first click of its own: the press sets the focus row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, box.center());
  }

 private slots:
  // Qt Test runs this before each test function and again before each data row, so rows of one
  // table share no window, corpus or recorded dialog.
  void init() {
    makeFolders();
    start("{}");
  }

  // Runs after a failed test as well, so a window left open by an early return does not reach into
  // the next test.
  void cleanup() { app_.reset(); }

  void theTabsStartWithTheirSettingsAndHints() {
    // "abc" is deliberately no number: the box shows a stored width as it is, and a search copes
    // with it later, see widthsThatAreNoNumbersMeanFiftyOnBothSides.
    start(R"({"konkContextL": "30", "konkContextR": "abc"})");
    QCOMPARE(gui().nb()->tabText(2), QString("Concordance"));
    QCOMPARE(gui().nb()->tabText(3), QString("Citation"));
    QCOMPARE(gui().nb()->widget(2)->objectName(), QString("conctab"));
    QCOMPARE(gui().nb()->widget(3)->objectName(), QString("zitattab"));
    QCOMPARE(gui().concordanceTab().konkContextL->text(), QString("30"));
    QCOMPARE(gui().concordanceTab().konkContextR->text(), QString("abc"));
    QVERIFY(!gui().concordanceTab().konkGanzewoerter->isChecked());
    QVERIFY(!gui().concordanceTab().konkGrossklein->isChecked());
    QVERIFY(gui().concordanceTab().markKonk->isChecked());
    // No order is given in the settings above, so this is the default; the button and
    // sortModusKonk have to agree on it.
    QVERIFY(sortChoice("alphabetically")->isChecked());
    QCOMPARE(gui().concordanceTab().sortModusKonk, QString("alpha"));
    QCOMPARE(gui()
                 .concordanceTab()
                 .concordanceRows->headerData(0, Qt::Horizontal, Qt::DisplayRole)
                 .toString(),
             QString("Concordance"));
    QCOMPARE(gui().citationTab().zitat->toPlainText(), app_->catalogue.text("ZTInit"));

    // The widths as typed reach the settings file.
    gui().concordanceTab().konkContextL->setText("70");
    gui().concordanceTab().konkContextR->setText("x1");
    gui().optionen_speichern();
    const QByteArray written = readFile(settingsPath());
    QVERIFY(written.contains("\"konkContextL\": \"70\""));
    QVERIFY(written.contains("\"konkContextR\": \"x1\""));
  }

  // Each row gives the text in the box, the steps taken and the text afterwards.
  void widthBoxesStepByTenWithinTheirBounds_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("after");
    QTest::newRow("up") << "50" << 1 << "60";
    QTest::newRow("down") << "50" << -1 << "40";
    // A step adds ten to the number typed and does not snap to a multiple of ten: 55 becomes 65,
    // not 60.
    QTest::newRow("between steps") << "55" << 1 << "65";
    QTest::newRow("stops at the top") << "100" << 1 << "100";
    QTest::newRow("stops at the bottom") << "10" << -1 << "10";
    // The step is taken first and the result then brought into the bounds: 500 - 10 = 490, which
    // ends at 100.
    QTest::newRow("far above") << "500" << -1 << "100";
    // Text that is no number is not counted as zero or as the bottom plus a step: one step up from
    // "abc" gives 10, not 20.
    QTest::newRow("no number goes to the bottom") << "abc" << 1 << "10";
    QTest::newRow("empty goes to the bottom") << "" << -1 << "10";
  }

  void widthBoxesStepByTenWithinTheirBounds() {
    QFETCH(QString, shown);
    QFETCH(int, steps);
    QFETCH(QString, after);
    // The bounds are 10 and 100 and the step is 10. The starting text goes in unchanged even if it
    // lies outside them, as "500" does; they apply only once the box is stepped.
    NumberStepBox box(10, 100, 10, 4, shown, nullptr);
    QCOMPARE(box.text(), shown);  // any text is kept as typed
    box.stepBy(steps);
    QCOMPARE(box.text(), after);
  }

  void searchingWithoutACorpusWarnsOnly() {
    search("Haus");
    QCOMPARE(warnings(), QStringList({app_->catalogue.text("ErrNoKorp")}));
    // The page in front stays the first one: a search that is refused does not bring up the
    // concordance tab.
    QCOMPARE(gui().nb()->currentIndex(), 0);
    QVERIFY(rows().isEmpty());
  }

  void aSearchShowsMarkedLinesAndTheirCount() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "Das Haus\nam See. Ein haus.");
    store("/t/b.txt", "Die Straße.");
    gui().concordanceTab().konkContextL->setText("4");
    gui().concordanceTab().konkContextR->setText("4");
    // The case box is still off, so the pattern finds "haus" and "Straße" but not the "Haus" in
    // the first sentence. That makes two hits out of three possible ones.
    search("haus|Straße");
    QCOMPARE(gui().nb()->currentIndex(), 2);
    QCOMPARE(message(), QString(" 2 hits "));
    // Sorted by the hit; the hit in capitals (ß as SS), line feeds as spaces.
    QCOMPARE(rows(), QStringList({"Ein HAUS.", "Die STRASSE."}));
    QCOMPARE(gui().concordanceTab().suchwort->text(), QString("haus|Straße"));
    // This check and the two after it show that the operation was ended: the wait cursor is gone,
    // the session accepts new work and the progress bar is back at its start.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!gui().session().busy());
    QCOMPARE(gui().status()->progress->value(), 0);

    // With the case box on, "haus" also finds "Haus", and with marking off both hits keep their
    // own letters. The four characters to the right of the first hit are the line feed, "am" and a
    // space, shown as " am ".
    gui().concordanceTab().konkGrossklein->setChecked(true);
    gui().concordanceTab().markKonk->setChecked(false);
    search("haus");
    QCOMPARE(rows(), QStringList({"Das Haus am ", "Ein haus."}));

    // The pointer entering the list counts the tab's lines.
    gui().nb()->setCurrentIndex(2);
    // Another text is put there first, so the count seen afterwards can only come from the Enter
    // event.
    gui().status()->set("anderes");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(gui().concordanceTab().konkliste, &enter);
    QCOMPARE(message(), QString(" 2 hits "));
  }

  void markersFromTheSettingsSurroundTheHit() {
    start(R"({"konkMarkL": "[", "konkMarkR": "]"})");
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus\tund\r\nmehr");
    gui().concordanceTab().konkContextL->setText("4");
    // Six characters follow the hit: the tab, "und", the carriage return and the line feed. The
    // last two become a space each, which is why the expected row ends with two.
    gui().concordanceTab().konkContextR->setText("6");
    search("Haus");
    // Every white-space character shows as one space.
    QCOMPARE(rows(), QStringList({"ein [HAUS] und  "}));
  }

  void aLineWiderThanTheListScrollsInsteadOfBeingCut() {
    freshCorpus("k.crp3");
    const QString side(100, 'w');
    store("/t/a.txt", side + " X " + side);
    // Each context of 100 characters is the space next to X and 99 letters, so the row has 201
    // characters, far more than the window can show at once.
    gui().concordanceTab().konkContextL->setText("100");
    gui().concordanceTab().konkContextR->setText("100");
    search("X");
    QTreeView* list = gui().concordanceTab().konkliste;
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    const int lineWidth = list->fontMetrics().horizontalAdvance(rows().front());
    QVERIFY(lineWidth > list->viewport()->width());
    QVERIFY(list->header()->sectionSize(0) >= lineWidth);
    // The scroll range is exactly what the column has more than the viewport, so the end of the
    // line can be reached and there is no empty space behind it.
    QCOMPARE(list->horizontalScrollBar()->maximum(),
             list->header()->sectionSize(0) - list->viewport()->width());
  }

  void theLinesReadInTheDirectionChosen_data() {
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("mirrored");
    const QString lesson = QString::fromUtf8("الدرس");
    // In the automatic setting the direction follows the script of the hit. The same two texts,
    // one Arabic and one English, are in the corpus in each row, so only the search term makes the
    // difference to the next row.
    QTest::newRow("automatic, arabic hit") << QByteArray("auto") << lesson << "auto" << true;
    QTest::newRow("automatic, latin hit") << QByteArray("auto") << "lesson"
                                          << "auto" << false;
    QTest::newRow("left to right") << QByteArray("ltr") << lesson << "ltr" << false;
    QTest::newRow("right to left") << QByteArray("rtl") << "lesson"
                                   << "rtl" << true;
    // A value that is none of the three known ones falls back to the automatic choice, and the box
    // shows that choice as well.
    QTest::newRow("unknown as automatic") << QByteArray("up") << lesson << "auto" << true;
  }

  // Every line is drawn with the hit in one column, the context before on the side the line reads
  // from; the choice comes from the settings and goes back to them.
  void theLinesReadInTheDirectionChosen() {
    QFETCH(QByteArray, setting);
    QFETCH(QString, term);
    QFETCH(QString, choice);
    QFETCH(bool, mirrored);
    start(R"({"concordanceDirection": ")" + setting + R"("})");
    freshCorpus("k.crp3");
    // The boy wrote the lesson at home. The girl read the lesson with her mother.
    store("/t/a.txt", QString::fromUtf8("كتب الولد الدرس في البيت. قرأت البنت الدرس مع أمها."));
    store("/t/b.txt", "The boy wrote the lesson at home, and the long lesson was done.");
    // With 20 characters to the left, the first English hit has only the 18 of "The boy wrote the
    // " before it, while the second one fills all 20. The Arabic text likewise has 10 and 20.
    gui().concordanceTab().konkContextL->setText("20");
    gui().concordanceTab().konkContextR->setText("20");
    ConcordanceTab& tab = gui().concordanceTab();
    QCOMPARE(tab.lineDirection->currentData().toString(), choice);
    search(term);
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    QCOMPARE(tab.concordanceRows->rowCount(), 2);
    QCOMPARE(tab.lineDrawing->direction(), mirrored ? Qt::RightToLeft : Qt::LeftToRight);
    // Checks the two rows for one direction. It is called for the direction from the settings and
    // again for the opposite one. A failing check leaves only this lambda, so the test goes on
    // after it.
    const auto expectLines = [&](bool rightToLeft) {
      const KwicPlacement first = placementOfRow(0);
      const KwicPlacement second = placementOfRow(1);
      QVERIFY(first.before.width() > 0 && second.before.width() > 0);
      // The contexts before the hits must differ in width. Were they equal, the hits would stand
      // in one column even if each line simply began at the edge of the list.
      QVERIFY(first.before.width() != second.before.width());
      if (rightToLeft) {
        // In a mirrored line the hits share their right edge, and the context before starts
        // exactly there and runs on to the right. The rectangles have floating point edges, where
        // right() is left plus width, so touching parts compare equal.
        QCOMPARE(first.hit.right(), second.hit.right());
        QCOMPARE(first.before.left(), first.hit.right());
        QVERIFY(first.after.right() <= first.hit.left());
      } else {
        QCOMPARE(first.hit.left(), second.hit.left());
        // The mirror image of the case above: the hits share their left edge and the context
        // before ends at it. The context after is only required not to overlap the hit.
        QCOMPARE(first.before.right(), first.hit.left());
        QVERIFY(first.after.left() >= first.hit.right());
      }
      // The places computed so far say nothing about painting, so the hit and the context before
      // it are also looked for in the pixels.
      QVERIFY(inkInList(first.hit.toAlignedRect()) > 0);
      QVERIFY(inkInList(first.before.toAlignedRect()) > 0);
    };
    expectLines(mirrored);

    // Another choice draws the lines anew at once, without a search.
    const QString other = mirrored ? "ltr" : "rtl";
    // A search would replace this text with its count of hits. That it is still there after the
    // change shows that the lines were only drawn anew.
    gui().status()->set("unchanged");
    tab.lineDirection->setCurrentIndex(tab.lineDirection->findData(other));
    QCOMPARE(message(), QString("unchanged"));
    QCOMPARE(tab.lineDrawing->direction(), mirrored ? Qt::LeftToRight : Qt::RightToLeft);
    expectLines(!mirrored);
    gui().optionen_speichern();
    QVERIFY(
        readFile(settingsPath()).contains("\"concordanceDirection\": \"" + other.toUtf8() + "\""));
  }

  // However the lines are drawn, copying and the exports keep the characters in their order.
  void mirroredLinesAreCopiedAndExportedInTheirOrder() {
    start(R"({"concordanceDirection": "rtl", "konkMarkL": "[", "konkMarkR": "]"})");
    freshCorpus("k.crp3");
    // Hebrew: the child read a book at home; then a mixed Arabic and English line.
    store("/t/a.txt", QString::fromUtf8("הילד קרא ספר בבית"));
    store("/t/b.txt", QString::fromUtf8("قال the teacher ספר today"));
    // The first line has 9 characters before its hit and gets 7 spaces of padding to reach 16. The
    // second has exactly 16, "قال the teacher " with its last space, and gets none.
    gui().concordanceTab().konkContextL->setText("16");
    gui().concordanceTab().konkContextR->setText("6");
    search(QString::fromUtf8("ספר"));
    QCOMPARE(gui().concordanceTab().lineDrawing->direction(), Qt::RightToLeft);
    const QStringList logical = {QString::fromUtf8("הילד קרא [ספר] בבית"),
                                 QString::fromUtf8("قال the teacher [ספר] today")};
    const QStringList copied = {QString(7, ' ') + logical[0], logical[1]};  // padded, as shown
    QCOMPARE(rows(), copied);
    // Rows are selected through the selection model, without clicks, so the copied text does not
    // depend on where a mirrored line is drawn.
    QItemSelectionModel* selection = gui().concordanceTab().konkliste->selectionModel();
    selection->select(gui().concordanceTab().concordanceRows->index(0),
                      QItemSelectionModel::Select);
    selection->select(gui().concordanceTab().concordanceRows->index(1),
                      QItemSelectionModel::Select);
    QCOMPARE(gui().concordanceTab().concordanceSelectionText(), copied.join('\n'));
    const QString csv = filePath("k.csv");
    dialogs_.saveFileNameAnswers.push_back(csv);
    gui().exportConc2csv();
    // The table has the logical lines without the padding, each followed by a tab and the path of
    // its source.
    QCOMPARE(QString::fromUtf8(readFile(csv)),
             logical[0] + "\t/t/a.txt\n" + logical[1] + "\t/t/b.txt\n");
  }

  // Contexts of 100,000 characters are drawn cut next to the hit, which is in view at once.
  void aHugeContextIsDrawnWithItsHitInView_data() {
    QTest::addColumn<QByteArray>("setting");
    QTest::newRow("left to right") << QByteArray("ltr");
    QTest::newRow("right to left") << QByteArray("rtl");
  }

  // The length is reached by adding whole phrases of 11 characters, which gives 100,001 on each
  // side. Both contexts can therefore be filled completely.
  void aHugeContextIsDrawnWithItsHitInView() {
    QFETCH(QByteArray, setting);
    start(R"({"concordanceDirection": ")" + setting + R"("})");
    freshCorpus("k.crp3");
    QString side;
    while (side.size() < 100'000) side += "wide words ";
    store("/t/a.txt", side + "X" + side);
    // The bounds of the width box apply to its steps, not to typed text, so a value this large
    // reaches the search.
    gui().concordanceTab().konkContextL->setText("100000");
    gui().concordanceTab().konkContextR->setText("100000");
    search("X");
    // The tab keeps the whole context although the drawing cuts it. The text is plain ASCII, so
    // the size in bytes equals the number of characters.
    QCOMPARE(std::string_view(gui().concordanceTab().lines()[0].links()).size(), size_t(100'000));
    QTreeView* list = gui().concordanceTab().konkliste;
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    const QRect row = list->visualRect(gui().concordanceTab().concordanceRows->index(0));
    QVERIFY(inkInList(QRect(0, row.top(), list->viewport()->width(), row.height())) > 0);
    // The hit has to lie between the edges of the viewport without any scrolling by the test, for
    // both directions.
    const KwicPlacement at = placementOfRow(0);
    QVERIFY(at.hit.width() > 0);
    QVERIFY(at.hit.left() >= 0);
    QVERIFY(at.hit.right() <= list->viewport()->width());
    QVERIFY(inkInList(at.hit.toAlignedRect()) > 0);
  }

  // Tabs and line breaks take one column each, and a short left context is padded in the text
  // of a row, so that the hits stand in one column when it is copied; the tab's lines keep
  // their white space.
  void rowsAreKwicLinesWithTheHitsInOneColumn() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "X\tb c Z ab\t\tX\ncd\n\nef");
    // Before the first X there is nothing, so its row gets ten spaces. Before the second there are
    // "b c Z ab" and two tabs, exactly ten characters, so its row gets none.
    gui().concordanceTab().konkContextL->setText("10");
    gui().concordanceTab().konkContextR->setText("10");
    gui().concordanceTab().markKonk->setChecked(false);
    search("X");
    QCOMPARE(rows(), QStringList({QString(10, ' ') + "X b c Z ab ", "b c Z ab  X cd  ef"}));
    // The display turns tabs into spaces, but the stored line has to keep them, as the exact bytes
    // are compared here.
    QCOMPARE(std::string(gui().concordanceTab().lines()[1].links()), std::string("b c Z ab\t\t"));
    // The cells the list draws are not padded: the hits stand in one column by their drawing.
    ConcordanceRows& shown = *gui().concordanceTab().concordanceRows;
    QCOMPARE(shown.index(0).data(ConcordanceRows::BeforeRole).toString(), QString());
    QCOMPARE(shown.index(1).data(ConcordanceRows::BeforeRole).toString(), QString("b c Z ab  "));
    QCOMPARE(shown.index(1).data(ConcordanceRows::AfterRole).toString(), QString(" cd  ef"));
    // The length is measured without the padding: the context in row 0 is empty, so row 1 has the
    // longest one. With padding counted, both would be ten long and row 0 would win as the first.
    QCOMPARE(shown.longestRows().before, 1);
  }

  void aNewListStartsAtItsFirstRow() {
    freshCorpus("k.crp3");
    QString text;
    // Three hundred hits make the list longer than its viewport; without that the scroll bar could
    // not leave zero and the test would show nothing.
    for (int i = 0; i < 300; ++i) text += QString("w%1 X ").arg(i);
    store("/t/a.txt", text);
    search("X");
    QTreeView* list = gui().concordanceTab().konkliste;
    list->scrollToBottom();
    QVERIFY(list->verticalScrollBar()->value() > 0);
    // "w1" is also part of w10 to w19 and w100 to w199, so this search finds 111 lines and the new
    // list is a long one as well.
    search("w1");
    QCOMPARE(list->verticalScrollBar()->value(), 0);

    // The list of word forms is held to the same rule: filling it again brings back its first row.
    gui().zeigWortfrequenz();
    QTreeView* forms = gui().formsTab().freqliste;
    forms->scrollToBottom();
    QVERIFY(forms->verticalScrollBar()->value() > 0);
    gui().zeigWortfrequenz();
    QCOMPARE(forms->verticalScrollBar()->value(), 0);
  }

  // The longest cells are found as the list draws them: a marked hit in capitals may grow ("ß"
  // becomes "SS"), a character beyond U+FFFF takes two units, and of cells as long the first
  // counts.
  void theLongestCellsAreMeasuredAsShown() {
    ConcordanceRows rows("", nullptr);
    // A list without rows has no longest cell, which is told by -1 and not by row 0.
    QCOMPARE(rows.longestRows().before, -1);
    QCOMPARE(rows.longestRows().hit, -1);
    QCOMPARE(rows.longestRows().after, -1);
    // Unmarked, row 2 has the longest context before with four UTF-16 units from two characters,
    // against three in "abc". The hits in rows 0 and 3 have five units each, and the contexts
    // after in rows 1 and 3 have three each; in both cases the earlier row counts.
    const std::vector<ConcLine> lines = {{"abc", "abcde", "", "p", 1},
                                         {"", "\u00DF\u00DF\u00DF", "xyz", "p", 1},
                                         {"\U0001D518\U0001D518", "x", "", "p", 1},
                                         {"", "vwxyz", "uvw", "p", 1}};
    rows.setLines(lines, false, "<", ">");
    QCOMPARE(rows.longestRows().before, 2);
    QCOMPARE(rows.longestRows().hit, 0);
    QCOMPARE(rows.longestRows().after, 1);
    // Marking changes the winner among the hits: in capitals row 1 becomes "<SSSSSS>" with 8
    // units, while "<ABCDE>" in row 0 has 7. The longest rows therefore have to be found anew
    // whenever the marking changes.
    rows.setLines(lines, true, "<", ">");
    QCOMPARE(rows.longestRows().hit, 1);
    QCOMPARE(rows.index(1).data(ConcordanceRows::HitRole).toString(), QString("<SSSSSS>"));
  }

  void widthsThatAreNoNumbersMeanFiftyOnBothSides() {
    freshCorpus("k.crp3");
    const QString before(60, 'a');
    store("/t/a.txt", before + " X " + before);
    // One unusable width is enough to drop both: the 5 on the right would be valid, yet 50 is used
    // there too. Each side then shows the space next to X and 49 of the 60 letters.
    gui().concordanceTab().konkContextL->setText("abc");
    gui().concordanceTab().konkContextR->setText("5");
    search("X");
    QCOMPARE(rows(), QStringList({QString(49, 'a') + " X " + QString(49, 'a')}));
  }

  void refreshRepeatsTheSearchWithTheNewOrder() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "b Hund c. a Hund d. c Hund a.");
    gui().concordanceTab().konkContextL->setText("2");
    gui().concordanceTab().konkContextR->setText("2");
    search("Hund");
    // The click changes the stored order; the list is compared only after Refresh has run the
    // search with it.
    sortChoice("sort context right")->click();
    QCOMPARE(gui().concordanceTab().sortModusKonk, QString("rechts"));
    button(gui().nb()->widget(2), "Refresh")->click();
    // Sorted by what follows the hit: "a", "c", "d". The left contexts then stand as c, b, a, so
    // this order cannot be mistaken for the one sorted by the left side below.
    QCOMPARE(rows(), QStringList({"c HUND a", "b HUND c", "a HUND d"}));
    sortChoice("sort context left")->click();
    button(gui().nb()->widget(2), "Refresh")->click();
    QCOMPARE(rows(), QStringList({"a HUND d", "b HUND c", "c HUND a"}));
  }

  void theReturnKeyInTheSearchFieldSearches() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus");
    gui().concordanceTab().suchwort->setText("Haus");
    QTest::keyClick(gui().concordanceTab().suchwort, Qt::Key_Return);
    QCOMPARE(rows().size(), 1);
  }

  void anEmptySearchFieldOnlyEmptiesTheList() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus");
    search("Haus");
    // Another page is put in front, so that a switch to the concordance tab by the empty search
    // would be noticed.
    gui().nb()->setCurrentIndex(0);
    search("");
    QVERIFY(rows().isEmpty());
    QCOMPARE(gui().nb()->currentIndex(), 0);
    QVERIFY(dialogs_.shown.empty());
  }

  void aWordFormSearchesWholeTokens() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "aaaa aa aa's");
    gui().concordanceTab().suchwort->setText("anderes");
    // Whole words are switched on beforehand to show that searching for a form switches them off.
    // The other text in the search field has to give way to the form in the same manner.
    gui().concordanceTab().konkGanzewoerter->setChecked(true);
    gui().nb()->setCurrentIndex(1);
    // Of the three tokens only the middle one is equal to the form: "aaaa" is longer, and "aa's"
    // counts as one token with its ending.
    gui().concordanceTab().searchForm("aa");
    QVERIFY(gui().concordanceTab().wholeTokens->isChecked());
    QVERIFY2(!gui().concordanceTab().konkGanzewoerter->isChecked(), "the two exclude each other");
    QCOMPARE(gui().concordanceTab().suchwort->text(), QString("aa"));
    QCOMPARE(rows(), QStringList({QString(45, ' ') + "aaaa AA aa's"}));  // padded to the width 50
    QCOMPARE(gui().nb()->currentIndex(), 2);
    // Refreshing keeps the whole tokens; the typed search with whole words finds "aa's" too.
    gui().concordanceTab().zeigKonkordanz();
    QCOMPARE(rows().size(), 1);
    gui().concordanceTab().konkGanzewoerter->setChecked(true);
    QVERIFY(!gui().concordanceTab().wholeTokens->isChecked());
    gui().concordanceTab().zeigKonkordanz();
    QCOMPARE(rows().size(), 2);

    // No focused form: the list is emptied, whole tokens are switched on, nothing else happens.
    gui().concordanceTab().wholeTokens->setChecked(false);
    gui().nb()->setCurrentIndex(1);
    gui().concordanceTab().searchForm(QString());
    QVERIFY(rows().isEmpty());
    QVERIFY(gui().concordanceTab().wholeTokens->isChecked());
    QCOMPARE(gui().nb()->currentIndex(), 1);
    QCOMPARE(gui().concordanceTab().suchwort->text(), QString("aa"));
  }

  void aFoldedWordFormFindsTheTokensItWasFoldedFrom() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "\u0130stanbul istanbul ISTANBUL");
    gui().concordanceTab().konkGrossklein->setChecked(true);  // as a folded list sets it
    gui().nb()->setCurrentIndex(1);
    gui().concordanceTab().searchForm("i\u0307stanbul");
    QCOMPARE(rows().size(), 1);
    QVERIFY2(rows()[0].contains("\u0130STANBUL"), qPrintable(rows()[0]));
  }

  void aFailingSearchWarnsAndEndsTheOperation() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus");
    search("Haus");
    gui().nb()->setCurrentIndex(0);
    // The bracket is not closed, so the expression does not compile. The first page was brought to
    // the front before, to show that a failed search does not switch pages.
    search("(Haus");
    QCOMPARE(warnings().size(), 1);
    QVERIFY(!warnings().front().isEmpty());
    // Both the rows shown and the lines behind them are checked: had only one of them been
    // replaced, a row would lead to the citation of another line.
    QCOMPARE(rows().size(), 1);  // the lines of "Haus" stay
    QCOMPARE(gui().concordanceTab().lines().size(), std::size_t{1});
    QCOMPARE(gui().nb()->currentIndex(), 0);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!gui().session().busy());
    QCOMPARE(gui().status()->progress->value(), 0);
    // No count of hits is left in the status bar, as the earlier search's " 1 hits " would
    // describe a search that is over.
    QCOMPARE(message(), QString());
  }

  void theMemoryLimitOfTheSettingsHoldsTheConcordance() {
    // The text has only 80,000 characters, but a search for "a" gives 40,000 lines. With contexts
    // of 50 on each side these come to about four million characters, far beyond one MiB.
    QString text;
    for (int i = 0; i < 40000; ++i) text += "a ";
    start(R"({"memoryLimitMiB": "1"})");
    const QString path = freshCorpus("k.crp3");
    store("/t/a", text);
    search("a");
    QCOMPARE(warnings(), QStringList({gui().text("ErrMemory")}));
    QCOMPARE(gui().concordanceTab().concordanceRows->rowCount(), 0);
    QVERIFY(!gui().session().busy());

    // The same corpus and the same search pass with a higher limit, which shows that the limit
    // caused the warning and not the text. The path is kept from above because the new application
    // starts without an open corpus.
    start(R"({"memoryLimitMiB": "64"})");
    gui().korpus_open(path);
    search("a");
    QVERIFY(warnings().isEmpty());
    QCOMPARE(gui().concordanceTab().concordanceRows->rowCount(), 40000);
  }

  void theCorpusListRefreshEmptiesTheConcordance() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus");
    search("Haus");
    // The rows go away together with the refresh of the corpus list, because they could stem from
    // texts the corpus no longer has.
    gui().zeigDateiliste();
    QVERIFY(rows().isEmpty());
  }

  void theCommandsThatReadResultsWaitForALongOperation() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus");
    search("Haus");
    // Each command is given something it could work on: a current row for the citation, and below
    // two terms for the query builder. Otherwise they could do nothing for lack of input, and the
    // test would pass without a reason.
    gui().concordanceTab().konkliste->setCurrentIndex(
        gui().concordanceTab().concordanceRows->index(0));
    gui().QueryDialog();
    gui().concordanceTab().qd->qAusdruck1->setText("ein");
    gui().concordanceTab().qd->qAusdruck2->setText("Haus");
    // An empty RTF source makes datei_hinzu() warn. The warning is raised in the middle of the
    // operation, and that is the moment in which whileWarning runs.
    const QString source = filePath("kaputt.rtf");
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    dialogs_.openFileNamesAnswers.push_back({source});
    QString searchField, citation;
    QStringList rowsInside;
    // Stays at -1 if the warning never comes, so the comparison with 0 below fails instead of
    // passing without the commands having been tried.
    int exportsAsked = -1;
    // The lambda only gathers what it sees, and the checks follow after the operation. A failing
    // check in here would return from the lambda alone.
    dialogs_.whileWarning = [&] {
      search("ein");
      gui().query_machen();
      gui().zeigZitat();
      gui().exportConc2csv();
      gui().exportConc2txt();
      searchField = gui().concordanceTab().suchwort->text();
      rowsInside = rows();
      citation = gui().citationTab().zitat->toPlainText();
      exportsAsked = static_cast<int>(dialogs_.suffixes.size());
    };
    gui().datei_hinzu();
    QCOMPARE(searchField, QString("ein"));  // set by the test, not by a search
    QCOMPARE(rowsInside, QStringList({QString(46, ' ') + "ein HAUS"}));
    QCOMPARE(citation, app_->catalogue.text("ZTInit"));
    QCOMPARE(exportsAsked, 0);
    QVERIFY(rows().isEmpty());  // the refresh after adding
  }

  // A star in a term becomes \w* and a question mark \w. The two boxes give the least and greatest
  // number of words in between, and \W+ separates the terms. With 0 in both boxes the group for
  // the words in between is left out.
  void queryExpressions_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("expression");
    QTest::newRow("adjacent") << "Haus*"
                              << "Garten"
                              << "0"
                              << "0"
                              << R"(Haus\w*\W+Garten)";
    QTest::newRow("one or two between") << "Haus*"
                                        << "Garten"
                                        << "1"
                                        << "2"
                                        << R"(Haus\w*(\W+\w+){1,2}\W+Garten)";
    // An empty box leaves its side of the braces empty: {,} if neither is filled, {0,} if only the
    // lower bound is. It is not read as 0, which would leave out the group.
    QTest::newRow("untouched boxes") << "Haus"
                                     << "Garten"
                                     << ""
                                     << ""
                                     << R"(Haus(\W+\w+){,}\W+Garten)";
    QTest::newRow("only one bound zero") << "a"
                                         << "b"
                                         << "0"
                                         << ""
                                         << R"(a(\W+\w+){0,}\W+b)";
    // Brackets and the bar are passed on unescaped, so a term may hold regular expression syntax.
    // An empty second term leaves the separator \W+ at the end.
    QTest::newRow("question marks and syntax stay") << "H?u(s|x)"
                                                    << ""
                                                    << "0"
                                                    << "0"
                                                    << R"(H\wu(s|x)\W+)";
    // The two signs are replaced one by one: "?" gives \w and "*" gives \w*, together \w\w*, a
    // word of at least one character.
    QTest::newRow("a star after a question mark") << "?*"
                                                  << "b"
                                                  << "0"
                                                  << "0"
                                                  << R"(\w\w*\W+b)";
  }

  void queryExpressions() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, expression);
    QCOMPARE(queryExpression(first, second, min, max), expression);
  }

  void theQueryBuilderSearchesWholeWordsIgnoringCase() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "Das HAUS mit dem schönen Garten. Ein Haus und Garten. Hausgarten");
    gui().nb()->setCurrentIndex(1);
    gui().QueryDialog();
    QueryEditor* const editor = gui().concordanceTab().qd;
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->windowTitle(), QString("Quillory QueryEditor"));
    QCOMPARE(editor->qAbstandMin->text(), QString());
    // Asking again while the editor is open must bring back the same one; a second editor would
    // leave the first without a pointer to it in the tab.
    gui().QueryDialog();
    QCOMPARE(gui().concordanceTab().qd.data(), editor);
    QCOMPARE(app_->window->findChildren<QueryEditor*>().size(), 1);

    editor->qAusdruck1->setText("haus");
    editor->qAusdruck2->setText("garten");
    // The Return key in a term field starts the search just as the start button does further
    // below.
    QTest::keyClick(editor->qAusdruck2, Qt::Key_Return);
    QCOMPARE(gui().concordanceTab().suchwort->text(), QString(R"(haus(\W+\w+){,}\W+garten)"));
    QVERIFY(gui().concordanceTab().konkGanzewoerter->isChecked());
    QVERIFY(gui().concordanceTab().konkGrossklein->isChecked());
    // "Hausgarten" gives no hit, since \W+ asks for at least one character between the terms that
    // belongs to no word.
    QCOMPARE(rows().size(), 2);
    QCOMPARE(gui().nb()->currentIndex(), 2);
    QVERIFY(editor->isVisible());  // it stays open after a search
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // The bounds are the wrong way round and give {3,1}, which no regular expression can have.
    editor->qAbstandMin->setText("3");
    editor->qAbstandMax->setText("1");
    editor->startButton->click();
    QCOMPARE(warnings().size(), 1);
    QCOMPARE(rows().size(), 2);  // an expression that does not compile keeps the list
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void theQueryBuilderNeedsATerm() {
    freshCorpus("k.crp3");
    gui().concordanceTab().suchwort->setText("vorher");
    gui().QueryDialog();
    // With both bounds at 0 and no terms, only the separator \W+ would be left as an expression.
    // The editor has to warn before it touches the search field or the check boxes.
    gui().concordanceTab().qd->qAbstandMin->setText("0");
    gui().concordanceTab().qd->qAbstandMax->setText("0");
    gui().concordanceTab().qd->startButton->click();
    QCOMPARE(warnings(), QStringList({"No search term defined."}));
    QCOMPARE(gui().concordanceTab().suchwort->text(), QString("vorher"));
    QVERIFY(!gui().concordanceTab().konkGanzewoerter->isChecked());
    QVERIFY(!gui().concordanceTab().konkGrossklein->isChecked());

    gui().concordanceTab().qd->closeButton->click();
    // The editor is not destroyed within the click but later from the event loop. QTRY_VERIFY
    // keeps that loop running until the guarded pointer has become null.
    QTRY_VERIFY(gui().concordanceTab().qd.isNull());
  }

  void aDoubleClickShowsTheCitation() {
    start(R"({"zitContextL": "6", "zitContextR": "6"})");
    freshCorpus("k.crp3");
    store("/t/a.txt", "eins zwei drei vier fünf sechs sieben");
    gui().concordanceTab().konkContextL->setText("2");
    gui().concordanceTab().konkContextR->setText("2");
    search("vier");
    doubleClickRow(0);

    QCOMPARE(gui().nb()->currentIndex(), 3);
    // The concordance line is "i vier f", two characters on each side of the hit. The passage
    // around it starts before "zwei" and ends after "sechs", so the words at its ends are whole.
    const QString expected =
        "\n/t/a.txt\n(Double click to open file)\n\n- - - - -\n\n zwei drei vier fünf sechs";
    QCOMPARE(gui().citationTab().zitat->toPlainText(), expected);
    // The path is blue, the concordance line red, everything else without a colour.
    QTextCursor cursor(gui().citationTab().zitat->document());
    // charFormat() tells the format of the character before the cursor, so the cursor goes one
    // place beyond the character in question.
    const auto colourAt = [&](int position) {
      cursor.setPosition(position + 1);
      return cursor.charFormat().foreground().color();
    };
    // Character 0 is the line feed at the start. The path has eight characters and takes the
    // places 1 to 8, so its two ends are checked.
    QCOMPARE(colourAt(1), QColor(Qt::blue));
    QCOMPARE(colourAt(8), QColor(Qt::blue));
    // The line is eight characters long, so the red must reach from passage to passage + 7 and end
    // on both sides right there.
    const int passage = static_cast<int>(expected.indexOf("i vier f"));
    QCOMPARE(colourAt(passage), QColor(Qt::red));
    QCOMPARE(colourAt(passage + 7), QColor(Qt::red));
    QVERIFY(colourAt(passage - 1) != QColor(Qt::red));
    QVERIFY(colourAt(passage + 8) != QColor(Qt::red));
    QVERIFY(colourAt(passage + 8) != QColor(Qt::blue));

    // Only the path opens the source.
    QTest::mouseDClick(gui().citationTab().zitat->viewport(), Qt::LeftButton, {},
                       pointAtCharacter(passage + 2));
    QVERIFY(launcher_.started.isEmpty());
    QTest::mouseDClick(gui().citationTab().zitat->viewport(), Qt::LeftButton, {},
                       pointAtCharacter(3));
    QCOMPARE(launcher_.started, QStringList({"/t/a.txt"}));
  }

  void aDoubleClickInAnEmptyListEmptiesTheCitation() {
    freshCorpus("k.crp3");
    gui().nb()->setCurrentIndex(2);
    // There is no row under the pointer, so there is nothing to cite: even the hint the citation
    // tab starts with is removed, and the page does not change.
    QTest::mouseDClick(gui().concordanceTab().konkliste->viewport(), Qt::LeftButton, {},
                       QPoint(20, 20));
    QCOMPARE(gui().citationTab().zitat->toPlainText(), QString());
    QCOMPARE(gui().nb()->currentIndex(), 2);
  }

  void openingASourceThatCannotStartWarnsWithThePath() {
    // The launcher still records what it was asked to open but reports that it failed to start,
    // which leads to the warning.
    launcher_.startable = false;
    gui().zitatDatei_oeffnen();  // no corpus: the empty path
    QCOMPARE(launcher_.started, QStringList({""}));
    const QString noProgram = "Error on opening file!\nNo program to open it was found.\n\n";
    QCOMPARE(warnings(), QStringList({noProgram}));

    freshCorpus("k.crp3");
    // A source may also be a web address. It is handed to the launcher and shown in the warning
    // exactly as it was stored.
    store("https://example.org/", "eine Seite im Netz");
    search("Seite");
    gui().concordanceTab().konkliste->setCurrentIndex(
        gui().concordanceTab().concordanceRows->index(0));
    gui().zeigZitat();
    // Drops the warning of the first attempt, so that the comparison below sees the second one
    // alone.
    dialogs_.clear();
    gui().zitatDatei_oeffnen();
    QCOMPARE(launcher_.started.back(), QString("https://example.org/"));
    QCOMPARE(warnings(), QStringList({noProgram + "https://example.org/"}));

    // A change of the corpus forgets the source of the citation shown.
    store("/t/b.txt", "noch eine Seite");
    gui().zeigDateiliste();
    gui().zitatDatei_oeffnen();
    QCOMPARE(launcher_.started.back(), QString());
  }

  void theContextMenusRunTheirCommands() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus");
    search("Haus");
    gui().concordanceTab().konkliste->setCurrentIndex(
        gui().concordanceTab().concordanceRows->index(0));
    // The call returns while the menu is still open, so the test can read its entries and trigger
    // them itself.
    QMenu* menu = gui().KonkTabPopup(QPoint(10, 10));
    QCOMPARE(entries(menu), QStringList({"Copy", "Show more context"}));
    menu->actions().at(1)->trigger();
    QCOMPARE(gui().nb()->currentIndex(), 3);
    QVERIFY(gui().citationTab().zitat->toPlainText().endsWith("ein Haus"));
    // An open popup takes the mouse and keyboard input, so each menu is closed before the next one
    // is opened.
    menu->close();

    menu = gui().ZitatTabPopup(QPoint(10, 10));
    QCOMPARE(entries(menu), QStringList({"Copy", "Open file"}));
    menu->actions().at(1)->trigger();
    QCOMPARE(launcher_.started, QStringList({"/t/a.txt"}));
    menu->close();
  }

  void aContextClickOnTheListKeepsFocusAndSelection() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus, ein Hof");
    search("H");
    QTreeView* list = gui().concordanceTab().konkliste;
    // Row 1 is made current and the right click then goes to row 0. An item view would by itself
    // make the pressed row the current one, which would change what "Copy" and "Show more context"
    // work on.
    list->setCurrentIndex(gui().concordanceTab().concordanceRows->index(1));
    const QRect first = list->visualRect(gui().concordanceTab().concordanceRows->index(0));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, first.center());
    QCOMPARE(list->currentIndex().row(), 1);
    QCOMPARE(gui().concordanceTab().concordanceSelectionText(), rows().at(1));
    // The click opened the menu, so no call returned it; it is found as the visible one among the
    // menus of the window.
    QMenu* shown = nullptr;
    for (QMenu* menu : app_->window->findChildren<QMenu*>())
      if (menu->isVisible()) shown = menu;
    QVERIFY(shown != nullptr);
    QCOMPARE(entries(shown), QStringList({"Copy", "Show more context"}));
    shown->close();
  }

  void aContextClickOnTheCitationOpensItsMenuAndKeepsTheSelection() {
    gui().nb()->setCurrentIndex(3);
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    QTextCursor cursor(gui().citationTab().zitat->document());
    // The anchor at 1 and the cursor at 7 enclose the characters 1 to 6, the same six that mid(1,
    // 6) takes from the hint.
    cursor.setPosition(1);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    gui().citationTab().zitat->setTextCursor(cursor);
    const QString selected = gui().citationTab().citationSelectionText();
    QCOMPARE(selected, app_->catalogue.text("ZTInit").mid(1, 6));
    // Character 20 lies outside the selection, where a click that moved the cursor would have
    // dropped it.
    QTest::mouseClick(gui().citationTab().zitat->viewport(), Qt::RightButton, {},
                      pointAtCharacter(20));
    QCOMPARE(gui().citationTab().citationSelectionText(), selected);
    QMenu* shown = nullptr;
    for (QMenu* menu : app_->window->findChildren<QMenu*>())
      if (menu->isVisible()) shown = menu;
    QVERIFY(shown != nullptr);
    QCOMPARE(entries(shown), QStringList({"Copy", "Open file"}));
    shown->close();
  }

  void theSelectionsAsTheyAreCopied() {
    freshCorpus("k.crp3");
    store("/t/a.txt", "ein Haus, ein Hof,\nein Heim");
    gui().concordanceTab().konkContextL->setText("4");
    gui().concordanceTab().konkContextR->setText("1");
    search("H\\w+");
    QCOMPARE(rows(), QStringList({"ein HAUS,", "ein HEIM", "ein HOF,"}));
    QCOMPARE(gui().concordanceTab().concordanceSelectionText(), QString());
    QItemSelectionModel* selection = gui().concordanceTab().konkliste->selectionModel();
    // The rows are selected last one first, yet the copied text has them in the order of the list.
    selection->select(gui().concordanceTab().concordanceRows->index(2),
                      QItemSelectionModel::Select);
    selection->select(gui().concordanceTab().concordanceRows->index(0),
                      QItemSelectionModel::Select);
    QCOMPARE(gui().concordanceTab().concordanceSelectionText(), QString("ein HAUS,\nein HOF,"));

    gui().concordanceTab().konkliste->setCurrentIndex(
        gui().concordanceTab().concordanceRows->index(2));
    gui().zeigZitat();
    QCOMPARE(gui().citationTab().citationSelectionText(), QString());
    QTextCursor cursor = gui().citationTab().zitat->document()->find("Hof");
    // find() leaves the word found selected with the anchor at its start, so moving the cursor to
    // the end extends the selection from "Hof" to the end of the passage.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    gui().citationTab().zitat->setTextCursor(cursor);
    // Inside a document Qt separates paragraphs with U+2029. The text to be copied has to have an
    // ordinary line feed there.
    QCOMPARE(gui().citationTab().citationSelectionText(), QString("Hof,\nein Heim"));
  }

  void theConcordanceExports() {
    start(R"({"konkMarkL": "<", "konkMarkR": ">"})");
    freshCorpus("k.crp3");
    store("/t/b.txt", "Das  Haus\tsteht\nhier.");
    store("/t/a.txt", "Ein Haus.");
    // Without marking the hit is exported in its own letters, but the markers from the settings
    // still surround it.
    gui().concordanceTab().markKonk->setChecked(false);
    search("Haus");

    const QString csv = filePath("k.csv");
    dialogs_.saveFileNameAnswers.push_back(csv);
    gui().exportConc2csv();
    // In the table a run of white space shrinks to one space: the two before "Haus" become one,
    // and the tab and the line feed become one each. Each line ends with a line feed.
    QCOMPARE(readFile(csv),
             QByteArray("Das <Haus> steht hier.\t/t/b.txt\nEin <Haus>.\t/t/a.txt\n"));
    QCOMPARE(dialogs_.asked.back().folder, files_->path());
    QCOMPARE(dialogs_.asked.back().title, QString());
    QCOMPARE(dialogs_.suffixes, QStringList({"csv"}));
    QCOMPARE(dialogs_.shown.back().kind, QString("information"));
    QCOMPARE(dialogs_.shown.back().title, QString("Export"));
    QCOMPARE(dialogs_.shown.back().text, QString("Concordance list has been exported"));

    const QString txt = filePath("k.txt");
    dialogs_.saveFileNameAnswers.push_back(txt);
    gui().exportConc2txt();
    // The version is a string literal that the compiler joins to the name. Only then does the
    // catalogue text, a QString, take part in the sum.
    const QString header = "Quillory " QUILLORY_VERSION "\n" + app_->catalogue.text("Copyright") +
                           "\n(You should use a non-proportional font (like Courier New))\n\n";
    // Unlike the table, the text export puts line feeds between the lines only, so there is none
    // after the last.
    QCOMPARE(QString::fromUtf8(readFile(txt)), header + "Das <Haus> steht hier.\nEin <Haus>.");
    QCOMPARE(dialogs_.suffixes.back(), QString("txt"));

    // An empty result: an empty table and the header alone.
    search("nirgends");
    // Both answers name the files written above. That the old lines are gone afterwards shows that
    // an export replaces the whole content.
    dialogs_.saveFileNameAnswers.push_back(csv);
    dialogs_.saveFileNameAnswers.push_back(txt);
    gui().exportConc2csv();
    gui().exportConc2txt();
    QCOMPARE(readFile(csv), QByteArray());
    QCOMPARE(QString::fromUtf8(readFile(txt)), header);
    QVERIFY(warnings().isEmpty());
  }

  void exportsThatCannotRun_data() {
    QTest::addColumn<bool>("text");
    QTest::newRow("csv") << false;
    QTest::newRow("txt") << true;
  }

  void exportsThatCannotRun() {
    QFETCH(bool, text);
    // The same steps are run for both exports, chosen by the data row, so the two have to agree in
    // the order of their checks.
    const auto run = [&] { text ? gui().exportConc2txt() : gui().exportConc2csv(); };
    run();  // no corpus
    QCOMPARE(warnings(), QStringList({app_->catalogue.text("ErrNoKorp")}));
    // The corpus is checked before the dialog, so nobody is asked for a name that could not be
    // used.
    QVERIFY(dialogs_.asked.empty());

    freshCorpus("k.crp3");
    // No answer is queued, which the recorded dialog treats as cancelled. Nothing may be reported
    // then and no file may be created.
    run();  // cancelled
    QCOMPARE(dialogs_.asked.size(), size_t(1));
    QVERIFY(dialogs_.shown.empty());
    QVERIFY(QDir(files_->path()).entryList({"*.csv", "*.txt"}).isEmpty());

    // The folder "fehlt" is never made, so the file cannot be opened for writing. The warning
    // names the path, and the export does not create the folder.
    const QString unwritable = filePath("fehlt/k.out");
    dialogs_.saveFileNameAnswers.push_back(unwritable);
    run();
    QCOMPARE(warnings(), QStringList({"Error on opening file!\n\n" + unwritable}));
    QVERIFY(!QFile::exists(unwritable));
  }

  void theExportMenuRunsTheConcordanceExports() {
    QStringList labels;
    // Goes through the real menu bar and triggers the entries. Without a corpus both exports
    // refuse with the same warning, which is enough to show that an entry is connected to a
    // command.
    for (QAction* menu : app_->window->menuBar()->actions())
      if (menu->text() == "Export")
        for (QAction* entry : menu->menu()->actions())
          if (entry->text().startsWith("Concordance")) {
            // Cleared for each entry, so that a warning left by the one before cannot stand in for
            // a missing one.
            dialogs_.clear();
            entry->trigger();
            labels << entry->text();
            QCOMPARE(warnings(), QStringList({app_->catalogue.text("ErrNoKorp")}));
          }
    // Comparing the labels also proves that the loops found something: without a match the checks
    // inside them would not have run at all.
    QCOMPARE(labels, QStringList({"Concordance list > CSV file", "Concordance list > TXT file"}));
  }
};

}  // namespace quillory

// Supplies main() with a QApplication and runs the private slots as tests, apart from init(),
// cleanup() and the _data functions, which serve the others. The moc output is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(quillory::ConcordanceTabTest)
#include "ConcordanceTabTest.moc"
