// The longest pause of the main window while the desktop program adds texts: builds the program
// as main() does, creates a corpus, and runs the add command on the files named on the command
// line (or in a list file), while a timer asks the main window for a repaint every 10 ms and an
// event filter notes the time of every paint event the window's widgets get. Prints the number of
// paints, the longest time between two of them and the whole time of the add, in milliseconds.
//
//   repaint_pause_bench HOME PROGRAM_FOLDER CORPUS LIST_FILE
//
// LIST_FILE holds one path of a text to add per line. Run it under a window system (Xvfb).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iostream>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/Startup.h"

namespace {

// Answers the corpus chooser with the corpus path and the file chooser with the list; boxes are
// printed to stderr.
class ScriptedDialogs : public quillory::Dialogs {
 public:
  QString corpus;
  QStringList files;

  void information(const QString&, const QString&) override {}
  void warning(const QString& title, const QString& text) override {
    std::cerr << title.toStdString() << ": " << text.toStdString() << "\n";
  }
  QStringList openFileNames(const QString&, const QString&, const QString&) override {
    return files;
  }
  QString openFolderName(const QString&, const QString&) override { return {}; }
  QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
    return corpus;
  }
};

class PaintClock : public QObject {
 public:
  QElapsedTimer clock;
  qint64 last = -1;
  qint64 longest = 0;
  long paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      const qint64 now = clock.elapsed();
      if (last >= 0) longest = std::max(longest, now - last);
      last = now;
      ++paints;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: repaint_pause_bench HOME PROGRAM_FOLDER CORPUS LIST_FILE\n";
    return 2;
  }
  QApplication application(argc, argv);
  ScriptedDialogs dialogs;
  dialogs.corpus = QString::fromLocal8Bit(argv[3]);
  QFile list(QString::fromLocal8Bit(argv[4]));
  if (!list.open(QIODevice::ReadOnly)) {
    std::cerr << "cannot read " << argv[4] << "\n";
    return 2;
  }
  for (const QByteArray& line : list.readAll().split('\n'))
    if (!line.isEmpty()) dialogs.files << QString::fromLocal8Bit(line);

  const auto app = quillory::startApplication(QString::fromLocal8Bit(argv[1]),
                                              quillory::ProgramFiles::beside(argv[2]), dialogs);
  app->gui->korpus_new();
  QApplication::processEvents();

  PaintClock paints;
  application.installEventFilter(&paints);
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, app->window.get(), [&app] { app->window->update(); });
  ticker.start(10);
  paints.clock.start();
  app->gui->datei_hinzu();
  // Where the add runs in the background, the command returns at once: wait for its end.
  while (app->gui->session().busy()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const qint64 whole = paints.clock.elapsed();
  ticker.stop();
  std::printf("paints %ld, longest pause %lld ms, add %lld ms\n", paints.paints,
              static_cast<long long>(paints.longest), static_cast<long long>(whole));
  app->gui->ende();
  return 0;
}
