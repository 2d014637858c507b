/*
 * Brings the program up in a fixed order: icons, settings, catalogue, look, window, GUI, and then
 * the first-run greeting and the corpus file. Each step uses what the earlier ones made, and all
 * of it is kept in one Application on the heap. The window is already visible when the greeting or
 * a warning about the corpus file is given.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

namespace quillory {

const char* const kGreetingTitle = "Quillory language";
const char* const kGreeting =
    "Welcome to Quillory! \n\nYou can change the language of the Quillory interface (Menu > "
    "Language) \n\nAvailable Languages are: English, German, Dutch, French, Italian, Portuguese, "
    "Spanish, Galician, Catalan, Finnish, Polish, Czech, and Turkish";

namespace {

// The light look on every platform, and the fonts of the platform rules.
void dressApplication() {
  // The style is set first because the palette is then taken from the style in force.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setPalette(QApplication::style()->standardPalette());
#if defined(Q_OS_MACOS)
  qApp->setStyleSheet(
      "QMessageBox QLabel { font: 14pt \"Sans\"; } QPlainTextEdit, QTextEdit { font: 14pt "
      "\"Sans\"; } QTreeView, QTableView { font: 12pt \"Menlo\"; }");
#elif !defined(Q_OS_WIN)
  qApp->setStyleSheet(
      "QMessageBox QLabel { font: 9pt \"Sans\"; } QPlainTextEdit, QTextEdit { font: 10pt "
      "\"Sans\"; } QTreeView, QTableView { font: 9pt \"Mono\"; }");
#endif
}

// "WIDTHxHEIGHT+X+Y"; anything else leaves the window where the window system puts it.
void applyGeometry(QMainWindow& window, const QString& geometry) {
  // "1000x800+10+-5" gives a window of 1000 by 800 at x 10, y -5. The signs after each plus allow
  // positions left of or above the main screen.
  static const QRegularExpression form(R"(^(\d+)x(\d+)\+(-?\d+)\+(-?\d+)$)");
  const QRegularExpressionMatch match = form.match(geometry);
  if (!match.hasMatch()) {
    window.resize(1000, 800);
    return;
  }
  window.setGeometry(match.captured(3).toInt(), match.captured(4).toInt(),
                     match.captured(1).toInt(), match.captured(2).toInt());
}

}  // namespace

std::unique_ptr<Application> startApplication(const QString& home, const ProgramFiles& files,
                                              Dialogs& dialogs, const QString& corpusFile) {
  // Runs before anything is read or built, so missing icons end the start without a window or a
  // settings file.
  files.checkImages();
  Settings::Loaded loaded = Settings::load(settingsFile(home.toStdString()), home.toStdString());
  // Copied out now, because the settings are moved into the Application in the next statement,
  // where the catalogue still needs the language.
  const std::string language = loaded.settings.get("Benutzersprache");
  // The initialisers follow the member order of Application, so a new member has to be added at
  // the same place in both. Window and GUI start as null and are filled below; on destruction the
  // GUI goes first, then the window, then the catalogue and settings.
  auto app = std::unique_ptr<Application>(new Application{home, files, std::move(loaded.settings),
                                                          !loaded.fileExisted, Catalogue(language),
                                                          nullptr, nullptr});

  dressApplication();
  app->window = std::make_unique<QMainWindow>();
  QMainWindow& window = *app->window;
  window.setWindowTitle(app->catalogue.text("Titel_lang"));
  window.setMinimumSize(800, 600);
  applyGeometry(window, QString::fromStdString(app->settings.get("fenster")));
  QApplication::setWindowIcon(QIcon(files.image("Quillory.gif")));
#if defined(Q_OS_WIN)
  // On Windows this replaces the icon set just before.
  QApplication::setWindowIcon(QIcon(files.image("Quillory.ico")));
#endif

  app->gui = std::make_unique<GUI>(
      &window, app->settings, QString::fromStdString(settingsFile(home.toStdString()).string()),
      app->catalogue, dialogs, app->files);
  window.show();
  if (app->firstRun) {
    // Saving comes before the greeting, so the settings are written by the time the user reads it.
    app->gui->optionen_speichern();
    dialogs.information(kGreetingTitle, kGreeting);
  }
  if (!corpusFile.isEmpty()) {
    // "Open corpus" only ever sees files that exist; a missing one gets its warning here.
    if (QFileInfo(corpusFile).isFile())
      app->gui->korpus_open(corpusFile);
    else
      dialogs.warning(app->catalogue.text("Error"), app->catalogue.text("ErrKorpOpen"));
  }
  return app;
}

}  // namespace quillory
