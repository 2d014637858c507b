// GUI: the main window controller. Built once at start-up on the main window, it owns the menus,
// the tool bar, the status bar, the notebook with its four tabs and at most one open corpus, and
// carries the commands of the interface.
//
// Long operations run inside the command that started them; while one runs (LongOperation below),
// every command that changes the corpus, opens or closes one, or starts another long operation
// returns at once without doing anything (see runsExclusively).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/Catalogue.h"
#include "app/ProgramFiles.h"
#include "app/Settings.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QTabWidget;
class QWidget;

namespace quillory {

class Dialogs;
class Korpus;
class StatusBar;
class ToolBar;

class GUI : public QObject {
  Q_OBJECT

 public:
  // Neither root, settings, catalogue, dialogs nor files are owned; all must outlive the GUI.
  // Throws quillory::Error when an icon cannot be loaded.
  // settingsPath is where optionen_speichern writes the settings.
  GUI(QMainWindow* root, Settings& settings, QString settingsPath, const Catalogue& catalogue,
      Dialogs& dialogs, const ProgramFiles& files);
  ~GUI() override;

  QMainWindow* root;
  std::unique_ptr<Korpus> korpus;
  QWidget* fenster;
  QMenu* filemenu;
  QMenu* recentfilesmenu;
  QString dateikodierung;   // the encoding choice
  QString sprache_aendern;  // the language choice
  StatusBar* status;
  ToolBar* toolbar;
  QTabWidget* nb;

  void busyCursorOn();
  void busyCursorOff();
  void statusAktualisieren();

  // Settings and shutdown.
  void optionen_speichern();
  void sprachwarnung();
  void ende();
  void add_recent(const QString& filename);
  void update_recentfiles_menu();

  // Help and information.
  void regex_hilfe();
  void zeigHistory();
  void zeigLicense();
  void about();

  // True while a long operation runs.
  bool busy() const { return busy_; }
  // Runs `command` unless a long operation is running; returns whether it ran.
  bool runsExclusively(const std::function<void()>& command);

  // The menu entries of the encoding and the language menus, for tests and the screen.
  QActionGroup* encodingChoices() const { return encodingGroup_; }
  QActionGroup* languageChoices() const { return languageGroup_; }

  // Marks the span of a long operation: busy cursor on, guard up; both undone on destruction.
  class LongOperation {
   public:
    explicit LongOperation(GUI& gui);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

   private:
    GUI& gui_;
  };

  static const char* const kRegExpHelpUrl;

 private:
  QString text(const char* key) const { return catalogue_.text(key); }
  void buildMenus();
  void buildToolBar();
  void buildTabs();
  void showProgramFile(const QString& name, const char* titleKey);
  QAction* addCommand(QMenu* menu, const char* key, void (GUI::*command)());

  Settings& settings_;
  QString settingsPath_;
  const Catalogue& catalogue_;
  Dialogs& dialogs_;
  const ProgramFiles& files_;
  QActionGroup* encodingGroup_ = nullptr;
  QActionGroup* languageGroup_ = nullptr;
  bool busy_ = false;
  bool ended_ = false;
};

}  // namespace quillory
