// Start-up of the desktop program, as far as the main window on the screen: builds the program
// exactly as main() does (startApplication) and, when the window system first exposes the main
// window, prints the wall clock in nanoseconds since the epoch and quits. bench/startup.sh takes
// the clock before starting the process, so the difference covers loading the program too.
//
//   startup_bench HOME PROGRAM_FOLDER
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/Dialogs.h"
#include "app/Startup.h"

namespace {

class FirstExpose : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !seen_) {
      seen_ = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::printf("%lld\n", static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      std::fflush(stdout);
      QApplication::exit(0);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: startup_bench HOME PROGRAM_FOLDER\n";
    return 2;
  }
  QApplication application(argc, argv);
  quillory::QtDialogs dialogs;
  FirstExpose watcher;
  // The filter goes on the application so it also sees the window's first expose event, which
  // reaches the window handle before the widget exists for it in all platform plug-ins.
  application.installEventFilter(&watcher);
  const auto app = quillory::startApplication(QString::fromLocal8Bit(argv[1]),
                                              quillory::ProgramFiles::beside(argv[2]), dialogs);
  return application.exec();
}
