// TabServices: what the window gives its tabs besides the open corpus (CorpusSession): the
// catalogue, the dialogs, the settings, the status bar, the main window as the parent of their
// windows and menus, and the few commands of the window that a tab calls. The GUI makes it before
// the tabs and it outlives them; every reference must outlive it. The commands are set by the GUI
// and must not be empty.
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/Tab.h"

class QMenu;
class QPoint;
class QWidget;

namespace quillory {

// The line end of the text files the program writes: the platform's.
#if defined(Q_OS_WIN)
inline constexpr const char* kLineEnd = "\r\n";
#else
inline constexpr const char* kLineEnd = "\n";
#endif

class Catalogue;
class Dialogs;
class Settings;
class StatusBar;

struct TabServices {
  const Catalogue& catalogue;
  Dialogs& dialogs;
  Settings& settings;
  StatusBar& status;
  QWidget& root;  // the main window

  // Makes a tab of the notebook current.
  std::function<void(Tab)> showTab;
  // The window's status refresh for the current tab (GUI::statusAktualisieren).
  std::function<void()> statusAktualisieren;
  // The window's Copy: the current tab's selection to the clipboard (GUI::copy2clipboard).
  std::function<void()> copy2clipboard;
  // Hands the source of a text (a file path or a web address) to its default application; when
  // no program can be started for it, warns that none was found, naming the path.
  std::function<void(const QString&)> openSource;

  QString text(const char* key) const;
  void warnError(const QString& message) const;  // a warning box titled "Error"
  // A context menu at globalPos with one entry per catalogue key and command, in order; it is
  // owned by the main window and deletes itself when closed. An entry whose key ends in
  // "kopieren" shows the window-wide shortcut of copying.
  QMenu* popupMenu(
      const QPoint& globalPos,
      std::initializer_list<std::pair<const char*, std::function<void()>>> entries) const;
  // Writes content atomically to a file the user names (suffix: its default extension, the
  // folder of the corpora offered), then tells that it is done with the catalogue text doneKey;
  // warns when it cannot be written (an old file then stays as it was). Does nothing when the
  // user cancels.
  void saveExport(const char* suffix, const std::string& content, const char* doneKey) const;
  // saveExport of `lines`, each ended by the platform's line end.
  void exportLines(const char* suffix, const std::vector<std::string>& lines,
                   const char* doneKey) const;
};

}  // namespace quillory
