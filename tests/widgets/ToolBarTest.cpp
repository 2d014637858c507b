/*
 * Checks a tool bar's buttons: the help text they put in the status bar, the delayed tip and the
 * click actions. Pointer tests send made-up enter and leave events straight to a button, then read
 * the status label and balloonhelp(), which is null while no tip is open. The tests share one icon
 * file, written before the first of them runs.
 */
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "base/Error.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolBar.h"
#include "widgets/ToolTip.h"

namespace quillory {

class ToolBarTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString icon_;

  static void enter(QWidget* button, QPoint global) {
    // The last point is the global position, from which the tip is placed. sendEvent delivers at
    // once, so results can be checked on the next line.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(global));
    QApplication::sendEvent(button, &event);
  }
  static void leave(QWidget* button) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(button, &event);
  }

 private slots:
  // Qt Test runs this slot once before the test functions. The icon must exist by then, because
  // add() throws on one it cannot load.
  void initTestCase() {
    icon_ = dir_.filePath("tool.png");
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    QVERIFY(pixmap.save(icon_));
  }

  void helpTextShowsWhileThePointerIsOnATool() {
    QWidget window;
    StatusBar status(&window);
    ToolBar bar(&window, &status);
    bar.add(
        "new", "New corpus", icon_, [] {}, "Create a new corpus");
    status.set("an older message");
    enter(bar.button("new"), QPoint(200, 100));
    QCOMPARE(status.status1->text(), QString("Create a new corpus"));
    leave(bar.button("new"));
    QCOMPARE(status.status1->text(), QString());  // the older message is not restored
    // Waits 200 ms beyond the delay, so a timer still running after the leave would have opened
    // its tip by now.
    QTest::qWait(ToolBar::kTipDelayMs + 200);
    QVERIFY2(bar.balloonhelp() == nullptr, "leaving within 500 ms opens no tip");
  }

  void restingOpensTheTipBesideTheEntryPointAndLeavingClosesIt() {
    QWidget window;
    StatusBar status(&window);
    ToolBar bar(&window, &status);
    bar.add(
        "open", "Open corpus", icon_, [] {}, "Open an existing corpus");
    enter(bar.button("open"), QPoint(200, 100));
    QVERIFY(bar.balloonhelp() == nullptr);
    // The tip opens from a timer, so the event loop has to run; the macro keeps it running until
    // the tip appears or 2000 ms pass.
    QTRY_VERIFY_WITH_TIMEOUT(bar.balloonhelp() != nullptr, 2000);
    QCOMPARE(bar.balloonhelp()->text(), QString("Open corpus"));
    // The tip sits 20 pixels left of and 20 below the entry point: (200, 100) gives (180, 120).
    QCOMPARE(bar.balloonhelp()->pos(), QPoint(180, 120));
    QVERIFY(bar.balloonhelp()->windowFlags() & Qt::FramelessWindowHint);
    leave(bar.button("open"));
    QVERIFY(bar.balloonhelp() == nullptr);
  }

  void movingToTheNextToolRestartsHelpAndTimer() {
    QWidget window;
    StatusBar status(&window);
    ToolBar bar(&window, &status);
    bar.add(
        "a", "Tool A", icon_, [] {}, "help A");
    bar.add(
        "b", "Tool B", icon_, [] {}, "help B");
    enter(bar.button("a"), QPoint(10, 10));
    QTRY_VERIFY_WITH_TIMEOUT(bar.balloonhelp() != nullptr, 2000);
    leave(bar.button("a"));
    enter(bar.button("b"), QPoint(40, 10));
    // Tool A's tip is gone and B's has yet to wait out its own delay, while B's help text is shown
    // at once.
    QVERIFY(bar.balloonhelp() == nullptr);
    QCOMPARE(status.status1->text(), QString("help B"));
    QTRY_VERIFY_WITH_TIMEOUT(bar.balloonhelp() != nullptr, 2000);
    QCOMPARE(bar.balloonhelp()->text(), QString("Tool B"));
  }

  void withoutAStatusBarOrHelpTextTheMessageAreaIsUntouched() {
    QWidget window;
    StatusBar status(&window);
    // Built without a status bar; entering and leaving a tool must still work and open the tip.
    ToolBar bare(&window);
    bare.add("x", "Tool X", icon_, [] {});
    enter(bare.button("x"), QPoint(0, 0));
    QTRY_VERIFY_WITH_TIMEOUT(bare.balloonhelp() != nullptr, 2000);
    leave(bare.button("x"));

    ToolBar bar(&window, &status);
    bar.add("y", "Tool Y", icon_, [] {});
    status.set("kept");
    // Tool y has no help text, so entering it must not clear the message already there.
    enter(bar.button("y"), QPoint(0, 0));
    QCOMPARE(status.status1->text(), QString("kept"));
  }

  void disabledToolsIgnoreClicks() {
    QWidget window;
    ToolBar bar(&window);
    int clicks = 0;
    bar.add("run", "Run", icon_, [&clicks] { ++clicks; });
    QTest::mouseClick(bar.button("run"), Qt::LeftButton);
    QCOMPARE(clicks, 1);
    bar.set_enabled("run", 0);
    QTest::mouseClick(bar.button("run"), Qt::LeftButton);
    QCOMPARE(clicks, 1);
    // Any nonzero value enables, not just 1.
    bar.set_enabled("run", 7);
    QTest::mouseClick(bar.button("run"), Qt::LeftButton);
    QCOMPARE(clicks, 2);
    // An unknown name throws here, whereas button() returns null for one.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, bar.set_enabled("never added", 1));
  }

  void anIconThatCannotBeLoadedAddsNothing() {
    QWidget window;
    ToolBar bar(&window);
    QVERIFY_THROWS_EXCEPTION(Error, bar.add("bad", "Bad", dir_.filePath("missing.gif"), [] {}));
    QVERIFY(bar.button("bad") == nullptr);
    // The failed add() must not leave a half-made button among the bar's children either.
    QCOMPARE(bar.findChildren<QPushButton*>().size(), 0);
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::ToolBarTest)
#include "ToolBarTest.moc"
