// Long operations on the worker thread, run as the program runs them (the command returns at
// once): the window stays free while one runs, the guard refuses other commands and the close
// button, and Stop or Escape end an add after the text being stored, keeping what was stored.
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <thread>
#include <utility>

#include "AppTestSupport.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "corpus/Korpus.h"

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillory {
namespace {

// A job waits at the gate until the test opens it.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

class LongOperationTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return file.fileName();
  }

 private slots:
  void init() {
    makeFolders();
    start(R"({"Benutzersprache": "en"})");
    gui().worker().setWaitsForEachJob(false);
  }

  void cleanup() { app_.reset(); }

  void theWindowStaysFreeAndTheGuardHoldsWhileAJobRuns() {
    freshCorpus("k.crp3");
    Gate gate;
    std::atomic<bool> ranElsewhere = false;
    const std::thread::id guiThread = std::this_thread::get_id();
    int doneRuns = 0;
    bool busyInDone = false;
    QVERIFY(gui().runLongOperation(
        [&] {
          ranElsewhere = std::this_thread::get_id() != guiThread;
          gate.wait();
        },
        [&](std::exception_ptr failure) {
          QVERIFY(!failure);
          busyInDone = gui().busy();
          ++doneRuns;
        }));

    QVERIFY(gui().busy());
    QVERIFY(gui().status->stopButton->isVisible());
    QCOMPARE(gui().status->stopButton->text(), QString("Stop"));

    // The event loop runs: the window repaints and a menu opens.
    PaintCounter counter;
    app_->window->installEventFilter(&counter);
    app_->window->update();
    QTRY_VERIFY(counter.paints > 0);
    gui().filemenu->popup(app_->window->geometry().center());
    QTRY_VERIFY(gui().filemenu->isVisible());
    gui().filemenu->close();

    // Nothing else may start or end the program meanwhile.
    QVERIFY(!gui().runLongOperation([] {}, [&](std::exception_ptr) { ++doneRuns; }));
    gui().korpus_new();
    gui().datei_hinzu();
    gui().zeigWortfrequenz();
    QVERIFY(dialogs_.asked.empty());
    QVERIFY(dialogs_.shown.empty());
    QVERIFY(!app_->window->close());
    QVERIFY(app_->window->isVisible());

    app_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app_->window.get()));
    QTest::keyClick(app_->window.get(), Qt::Key_Escape);
    QVERIFY(gui().worker().stopRequested());

    gate.open();
    QTRY_VERIFY(!gui().busy());
    QCOMPARE(doneRuns, 1);
    QVERIFY(busyInDone);
    QVERIFY(ranElsewhere);
    QVERIFY(!gui().status->stopButton->isVisible());
    QVERIFY(app_->window->close());
  }

  void stopEndsAnAddAfterTheTextBeingStoredAndCommitsIt() {
    const QString path = freshCorpus("k.crp3");
    const QString eins = writeFile("eins.txt", "Der Hund bellt.");
    const QString zwei = writeFile("zwei.txt", "Die Katze schläft.");
    const QString drei = writeFile("drei.txt", "Der Vogel singt.");
    // The worker waits after the first text until the test has pressed Stop.
    std::binary_semaphore firstStored{0};
    std::binary_semaphore goOn{0};
    bool first = true;  // worker thread only
    gui().worker().setStepHook([&] {
      if (!std::exchange(first, false)) return;
      firstStored.release();
      goOn.acquire();
    });
    dialogs_.openFileNamesAnswers.push_back({eins, zwei, drei});
    gui().datei_hinzu();
    QVERIFY(gui().busy());

    firstStored.acquire();
    QTest::mouseClick(gui().status->stopButton, Qt::LeftButton);
    goOn.release();
    QTRY_VERIFY(!gui().busy());
    gui().worker().setStepHook({});

    QVERIFY(warnings().isEmpty());
    QCOMPARE(listedTexts(), QStringList({eins}));
    QCOMPARE(gui().status->status1->text(), QString(" Stopped: 1 of 3 texts stored "));
    QCOMPARE(gui().status->progress->value(), 0);
    // Committed: another connection sees the text.
    Korpus other;
    other.db_open(path.toStdString());
    QCOMPARE(other.getDbFileNames(), std::vector<std::string>({eins.toStdString()}));
  }

  void aReadOnlyCorpusSaysItCannotBeWritten() {
#if defined(Q_OS_UNIX)
    if (::geteuid() == 0) QSKIP("root writes into read-only files");
    const QString path = freshCorpus("k.crp3");
    const QString eins = writeFile("eins.txt", "Der Hund bellt.");
    gui().korpus_save();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    gui().korpus_open(path);
    dialogs_.clear();
    dialogs_.openFileNamesAnswers.push_back({eins});
    gui().worker().setWaitsForEachJob(true);
    gui().datei_hinzu();
    QCOMPARE(warnings(),
             QStringList({"The corpus cannot be written: the corpus file or its folder is "
                          "read-only."}));
    QVERIFY(listedTexts().isEmpty());
#else
    QSKIP("needs file permissions");
#endif
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::LongOperationTest)
#include "LongOperationTest.moc"
