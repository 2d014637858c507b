// Quillory, the desktop program. "quillory [CORPUS.crp3]" starts it, opening the corpus file when
// one is given; "quillory --version" and "quillory --help" print and end without a window.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <iostream>
#include <string_view>

#include "app/Dialogs.h"
#include "app/Startup.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillory [CORPUS.crp3]\n"
    "       quillory --version\n\n"
    "Starts the Quillory desktop program and opens the corpus file, if one is given.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "quillory " << QUILLORY_VERSION << "\n";
    return 0;
  }
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // QApplication takes its own options (-platform, -style ...) out of argc and argv.
  QApplication application(argc, argv);
  QString corpusFile;
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::cerr << kUsage;
    return 2;
  }
  if (argc == 2) corpusFile = QString::fromLocal8Bit(argv[1]);

  quillory::QtDialogs dialogs;
  std::unique_ptr<quillory::Application> app;
  try {
    app = quillory::startApplication(
        QDir::homePath(), quillory::ProgramFiles::beside(QApplication::applicationDirPath()),
        dialogs, corpusFile);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    QMessageBox::critical(nullptr, "Quillory", QString::fromUtf8(error.what()));
    return 1;
  }
  dialogs.setParent(app->window.get());
  return application.exec();
}
