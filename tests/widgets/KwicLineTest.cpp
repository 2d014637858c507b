// The drawing of concordance lines as three cells: where each cell stands in either direction,
// the direction of a list chosen by its hits, the hit column shared by the lines, the marked hit,
// and lines with very long contexts. Cells are drawn into images and their ink is looked at.
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>

#include "widgets/KwicLine.h"
#include "widgets/KwicLineDelegate.h"

namespace quillory {

namespace {

// The model roles under which the delegate finds the three parts of a line; the same three are
// passed to its constructor.
constexpr int kBefore = Qt::UserRole + 1;
constexpr int kHit = Qt::UserRole + 2;
constexpr int kAfter = Qt::UserRole + 3;

// A size in pixels rather than points keeps the measured widths independent of the screen's
// resolution.
QFont testFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(14);
  return font;
}

QFont boldFont() {
  QFont font = testFont();
  font.setBold(true);
  return font;
}

// A white image of the box's size, for drawing a line into.
QImage blank(const QRectF& box) {
  // A new QImage has undefined pixels, so it must be filled before its ink can be counted.
  QImage image(box.toAlignedRect().size() + QSize(1, 1), QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The dark pixels of the image in a rectangle.
int inkIn(const QImage& image, const QRect& where) {
  int ink = 0;
  // The clipping keeps pixel() from being asked for a point outside the image. QRect's right and
  // bottom are the last pixels inside, hence the <= in the loops; grey values of 128 and above,
  // such as faint glyph edges, are not counted.
  const QRect inside = where.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ++ink;
  return ink;
}

QImage drawn(const KwicLine& line, const QRectF& box, const KwicColumns& columns) {
  QImage image = blank(box);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  line.draw(painter, box, columns);
  return image;
}

// A rectangle one pixel wider on each side, as antialiased glyphs spill over.
QRect around(const QRectF& cell) { return cell.toAlignedRect().adjusted(-1, 0, 1, 0); }

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name without the ending then runs once per row, reading the row with QFETCH.
class KwicLineTest : public QObject {
  Q_OBJECT

 private slots:
  void eachCellStandsOnItsSideOfTheHit_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("latin") << "the old "
                           << "house"
                           << " by the sea" << false;
    // كتب الولد الدرس في البيت: the boy wrote the lesson at home.
    QTest::newRow("arabic") << QString::fromUtf8("كتبَ الولدُ ") << QString::fromUtf8("الدرس")
                            << QString::fromUtf8(" في البيت") << true;
    // הילד קרא ספר בבית: the child read a book at home.
    QTest::newRow("hebrew") << QString::fromUtf8("הילד קרא ") << QString::fromUtf8("ספר")
                            << QString::fromUtf8(" בבית") << true;
    // In this row and the next the contexts run against the line's direction, which shows that the
    // cells are placed by the direction passed in and not by the letters they hold.
    QTest::newRow("mixed, mirrored")
        << QString::fromUtf8("she said hello then ") << QString::fromUtf8("مرحبا")
        << QString::fromUtf8(" to the class") << true;
    QTest::newRow("arabic, left to right")
        << QString::fromUtf8("كتب الولد ") << QString::fromUtf8("الدرس")
        << QString::fromUtf8(" في البيت") << false;
  }

  void eachCellStandsOnItsSideOfTheHit() {
    QFETCH(QString, before);
    QFETCH(QString, hit);
    QFETCH(QString, after);
    QFETCH(bool, mirrored);
    const Qt::LayoutDirection direction = mirrored ? Qt::RightToLeft : Qt::LeftToRight;
    // The box begins at 10 and not at 0, so that a place counted from the wrong origin is noticed.
    const QRectF box(10, 0, 600, 24);
    const KwicColumns columns{250, 300};
    const KwicLine line({before, hit, after}, testFont(), boldFont(), direction);
    const KwicPlacement at = line.place(box, columns);
    // The edge where the hit begins in reading direction. With the box from 10 to 610 and 250 for
    // the context before, it is 260 from left to right and 360 when mirrored.
    const qreal column = mirrored ? box.right() - columns.before : box.left() + columns.before;
    QVERIFY(at.before.width() > 0 && at.hit.width() > 0 && at.after.width() > 0);
    if (mirrored) {
      // Mirrored, the hit ends at the column and grows to the left, the context before starts
      // there and runs right, and the context after ends where the hit begins.
      QCOMPARE(at.hit.right(), column);
      QCOMPARE(at.before.left(), column);
      QCOMPARE(at.after.right(), at.hit.left());
    } else {
      QCOMPARE(at.hit.left(), column);
      QCOMPARE(at.before.right(), column);
      QCOMPARE(at.after.left(), at.hit.right());
    }
    QCOMPARE(at.hit.width(), line.hitWidth());

    // Drawn one at a time, each cell's ink lies at its place and nowhere else; the context after
    // alone is drawn with its hit column moved by the hit's width, to stand where it stood.
    const KwicColumns afterTheHit{columns.before + line.hitWidth(), columns.hitAndAfter};
    const std::vector<std::tuple<KwicCells, KwicColumns, QRectF>> alone = {
        {{before, "", ""}, columns, at.before},
        {{"", hit, ""}, columns, at.hit},
        {{"", "", after}, afterTheHit, at.after}};
    for (const auto& [cells, shift, where] : alone) {
      const QImage image = drawn(KwicLine(cells, testFont(), boldFont(), direction), box, shift);
      const int inside = inkIn(image, around(where));
      // Without this check a cell that draws nothing would pass the comparison below, as 0 equals
      // 0.
      QVERIFY(inside > 0);
      QCOMPARE(inkIn(image, image.rect()), inside);
    }
  }

  void aListReadsInTheDirectionOfMostOfItsHits_data() {
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("arabic") << QStringList{QString::fromUtf8("الدرس"), QString::fromUtf8("درس")}
                            << true;
    QTest::newRow("hebrew") << QStringList{QString::fromUtf8("ספר")} << true;
    QTest::newRow("latin") << QStringList{"house", "Haus"} << false;
    // Digits have no direction of their own, so the Arabic word after them decides for the hit.
    QTest::newRow("digits, then arabic") << QStringList{QString::fromUtf8("2024 سنة")} << true;
    // Each hit counts once, however long it is: here two against one.
    QTest::newRow("most latin") << QStringList{"book", "Buch", QString::fromUtf8("كتاب")} << false;
    QTest::newRow("most arabic") << QStringList{"book", QString::fromUtf8("كتاب"),
                                                QString::fromUtf8("كتب")}
                                 << true;
    // A tie falls to left to right, as does an empty list.
    QTest::newRow("as many") << QStringList{"book", QString::fromUtf8("ספר")} << false;
    QTest::newRow("none") << QStringList{} << false;
  }

  void aListReadsInTheDirectionOfMostOfItsHits() {
    QFETCH(QStringList, hits);
    QFETCH(bool, rightToLeft);
    QCOMPARE(directionOfHits({hits.begin(), hits.end()}),
             rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  }

  void theHitsOfAllLinesShareOneColumn_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("left to right") << false;
    QTest::newRow("right to left") << true;
  }

  void theHitsOfAllLinesShareOneColumn() {
    QFETCH(bool, mirrored);
    const Qt::LayoutDirection direction = mirrored ? Qt::RightToLeft : Qt::LeftToRight;
    // Contexts of different lengths, and a last line with none at all, whose hit must still stand
    // in the shared column.
    const std::vector<KwicCells> lines = {
        {QString::fromUtf8("ذهب الطالب إلى "), QString::fromUtf8("المدرسة"), " صباحا"},
        {QString::fromUtf8("في "), QString::fromUtf8("المدرسة"), QString::fromUtf8(" كتب كثيرة")},
        {"", QString::fromUtf8("مدرسة"), ""}};
    // The columns are measured over all lines at once and then given to each line's place;
    // measured line by line, the hits would not align.
    const KwicColumns columns = measureColumns(lines, testFont(), boldFont(), direction);
    const QRectF box(0, 0, columns.total(), 24);
    std::vector<KwicPlacement> placed;
    qreal widestBefore = 0;
    for (const KwicCells& cells : lines) {
      const KwicLine line(cells, testFont(), boldFont(), direction);
      widestBefore = std::max(widestBefore, line.beforeWidth());
      placed.push_back(line.place(box, columns));
      // Every line fits the columns: nothing is cut off.
      QCOMPARE(placed.back().before.width(), line.beforeWidth());
      QCOMPARE(placed.back().after.width(), line.afterWidth());
    }
    // The column is exactly as wide as the widest context before, with no margin added. The test
    // finds that width itself from the single lines.
    QCOMPARE(columns.before, widestBefore);
    for (const KwicPlacement& at : placed) {
      if (mirrored)
        QCOMPARE(at.hit.right(), box.right() - widestBefore);
      else
        QCOMPARE(at.hit.left(), widestBefore);
    }
  }

  void aMarkedHitIsDrawnBold() {
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), "in the ", kBefore);
    model.setData(model.index(0, 0), "HOUSE", kHit);
    model.setData(model.index(0, 0), " we live", kAfter);
    KwicLineDelegate delegate(kBefore, kHit, kAfter, nullptr);
    QStyleOptionViewItem option;
    option.font = testFont();
    option.rect = QRect(0, 0, 400, 24);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    // Paints the row through the delegate and returns the ink of the hit and of the context
    // before. The separate KwicLine is not drawn; it only tells where the delegate's cells lie, so
    // it must use the same cells, fonts and columns.
    const auto hitInk = [&](bool marked) {
      delegate.setHitMarked(marked);
      // Measured anew after the mark is set, because a bold hit is wider than a plain one and the
      // columns depend on its width.
      delegate.setColumns(delegate.measureRows(model, {0}, testFont()));
      const KwicLine line(delegate.cells(model.index(0, 0)), testFont(),
                          delegate.hitFont(testFont()), Qt::LeftToRight);
      QImage image = blank(option.rect);
      QPainter painter(&image);
      delegate.paint(&painter, option, model.index(0, 0));
      // Painting has to be finished before the pixels are read.
      painter.end();
      const KwicPlacement at =
          line.place(KwicLineDelegate::lineBox(option.rect), delegate.columns());
      return std::pair{inkIn(image, around(at.hit)), inkIn(image, around(at.before))};
    };
    const auto [plainHit, plainBefore] = hitInk(false);
    const auto [markedHit, markedBefore] = hitInk(true);
    QVERIFY(plainHit > 0);
    // Bold strokes are thicker. The factor asks for a clear gain, more than 120 dark pixels where
    // the plain hit has 100, so that a slight difference in drawing does not pass for bold.
    QVERIFY(markedHit > plainHit * 1.2);
    QCOMPARE(markedBefore, plainBefore);  // the contexts stay as they were
  }

  void longContextsAreCutNextToTheHit_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::newRow("left to right") << false;
    QTest::newRow("right to left") << true;
  }

  void longContextsAreCutNextToTheHit() {
    QFETCH(bool, mirrored);
    const Qt::LayoutDirection direction = mirrored ? Qt::RightToLeft : Qt::LeftToRight;
    // The words nearest the hit differ from the filler, so a cut at the wrong end would show in
    // the text. The contexts are 99,999 and 100,000 characters long.
    const QString before = QString(99'990, 'a') + "near left";
    const QString after = "near right" + QString(99'990, 'b');
    const KwicLine line({before, "hit", after}, testFont(), boldFont(), direction);
    // The context before keeps its end and the context after its beginning, each with the ellipsis
    // on the side away from the hit.
    QCOMPARE(line.beforeText(), QString::fromUtf8("…") + before.right(kShownContext));
    QCOMPARE(line.afterText(), after.left(kShownContext) + QString::fromUtf8("…"));

    const KwicColumns columns =
        measureColumns({{before, "hit", after}}, testFont(), boldFont(), direction);
    // Allows 20 pixels a character for two shown contexts, ample for a 14 pixel font. The bound
    // depends on kShownContext and not on the length of the text.
    QVERIFY(columns.total() < 2 * kShownContext * 20);
    // Drawn in a box of the columns' width, the hit is where its column says and has its ink.
    const QRectF box(0, 0, columns.total(), 24);
    const KwicPlacement at = line.place(box, columns);
    QCOMPARE(mirrored ? box.right() - at.hit.right() : at.hit.left(), columns.before);
    // Only the hit is drawn here, so ink at its place cannot come from a long context running over
    // it.
    const QImage image =
        drawn(KwicLine({"", "hit", ""}, testFont(), boldFont(), direction), box, columns);
    QVERIFY(inkIn(image, around(at.hit)) > 0);
    QVERIFY(inkIn(drawn(line, box, columns), around(at.before)) > 0);
  }

  void aCutKeepsMarksWithTheirLettersAndPairsWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Cut at 3 units: كَتَبَ (k, a, t, a, b, a) and a letter beyond U+FFFF.
    const QString vowelled = QString::fromUtf8("كَتَبَ");
    // The last three units are a mark, b and a mark. The first belongs to the t that was cut off,
    // so it is dropped and two units remain. From the front, k, a and t are followed by the mark
    // of t, which is taken along, making four.
    QTest::newRow("marks") << vowelled << QString::fromUtf8("…بَ") << QString::fromUtf8("كَتَ…");
    const QString wide = QString::fromUtf8("xy\U0001D518\U0001D518");
    // Each wide letter is a surrogate pair of two units. The last three units begin with half a
    // pair, which is dropped; the first three end with half a pair, which is completed. So the
    // shown text may be shorter than the limit before the hit and longer after it.
    QTest::newRow("pairs") << wide << QString::fromUtf8("…\U0001D518")
                           << QString::fromUtf8("xy\U0001D518…");
    // Exactly three units fit the limit, so nothing is cut and no ellipsis is added.
    QTest::newRow("short") << QString("abc") << QString("abc") << QString("abc");
  }

  void aCutKeepsMarksWithTheirLettersAndPairsWhole() {
    QFETCH(QString, text);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(shownBefore(text, 3), before);
    QCOMPARE(shownAfter(text, 3), after);
  }
};

}  // namespace quillory

// Supplies the main function and the application object that fonts and text drawing need. The moc
// file is included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(quillory::KwicLineTest)
#include "KwicLineTest.moc"
