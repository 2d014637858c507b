#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "widgets/StatusBar.h"

namespace quillory {

class StatusBarTest : public QObject {
  Q_OBJECT

 private slots:
  void setAndIndicatorShowTheirTextAsGiven() {
    // Declared before the bar so that it is destroyed after it; a parent destroyed first would
    // delete a child that lives on the stack.
    QWidget window;
    StatusBar bar(&window);
    QCOMPARE(bar.status1->text(), QString());
    QCOMPARE(bar.status2->text(), QString());
    bar.set(" Welcome to Quillory");
    bar.indicator(" no corpus ");
    QCOMPARE(bar.status1->text(), QString(" Welcome to Quillory"));
    QCOMPARE(bar.status2->text(), QString(" no corpus "));
    bar.set(" ");
    QCOMPARE(bar.status1->text(), QString(" "));
    bar.set();
    QCOMPARE(bar.status1->text(), QString());
  }

  void progressFillsUnitByUnitAndEndsEmpty() {
    QWidget window;
    StatusBar bar(&window);
    QCOMPARE(bar.progress->value(), 0);
    bar.setMaximum(3);
    for (int i = 1; i <= 3; ++i) {
      bar.advance();
      QCOMPARE(bar.progress->value(), i);
    }
    bar.advance();  // one unit too many stays full
    QCOMPARE(bar.progress->value(), 3);
    bar.clearProgress();
    QCOMPARE(bar.progress->value(), 0);
  }

  void aMaximumOfZeroLeavesAnEmptyDeterminateBar() {
    QWidget window;
    StatusBar bar(&window);
    bar.setMaximum(0);
    QVERIFY(bar.progress->maximum() > bar.progress->minimum());  // not a busy indicator
    QCOMPARE(bar.progress->value(), 0);
    bar.clearProgress();
    QCOMPARE(bar.progress->value(), 0);
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::StatusBarTest)
#include "StatusBarTest.moc"
