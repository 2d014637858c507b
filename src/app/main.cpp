// Quillory, the desktop program. It takes no command-line arguments.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <iostream>

#include "app/Dialogs.h"
#include "app/Startup.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  quillory::QtDialogs dialogs;
  std::unique_ptr<quillory::Application> app;
  try {
    app = quillory::startApplication(
        QDir::homePath(), quillory::ProgramFiles::beside(QApplication::applicationDirPath()),
        dialogs);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    QMessageBox::critical(nullptr, "Quillory", QString::fromUtf8(error.what()));
    return 1;
  }
  dialogs.setParent(app->window.get());
  return application.exec();
}
