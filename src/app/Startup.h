// The start-up of the desktop program, split from main() so that tests can run it against a
// home folder and a program folder of their own.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "app/Catalogue.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/ProgramFiles.h"
#include "settings/Settings.h"

namespace quillory {

// Everything that lives from start-up to shutdown, in the order it is built.
struct Application {
  QString home;
  ProgramFiles files;
  Settings settings;
  bool firstRun;
  Catalogue catalogue;
  std::unique_ptr<QMainWindow> window;
  std::unique_ptr<GUI> gui;
};

// Reads the settings of `home`, chooses the catalogue, dresses the main window, builds the GUI
// and, on a first run, writes the settings file and greets the user through `dialogs`. A
// non-empty `corpusFile` is then opened as "Open corpus" opens it; a file that cannot be opened
// (missing, not a corpus) gives that command's warning and is not an error: the program runs
// without a corpus. Throws quillory::Error when the icons are missing.
std::unique_ptr<Application> startApplication(const QString& home, const ProgramFiles& files,
                                              Dialogs& dialogs,
                                              const QString& corpusFile = QString());

// The fixed greeting of the first run, not taken from the catalogue.
extern const char* const kGreetingTitle;
extern const char* const kGreeting;

}  // namespace quillory
