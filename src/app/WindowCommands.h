// WindowCommands: the table of the main window's commands, as quillory-cli keeps one of its own:
// each entry names the menu it stands in, the catalogue key of its text, the GUI operation it
// runs and its shortcut. GUI builds its menus, the window-wide shortcuts and the commands of its
// tool bar from it, so that every command the window offers is listed here once; the commands
// themselves are GUI's operations.
#pragma once

#include <QKeySequence>
#include <vector>

namespace quillory {

class GUI;

struct WindowCommand {
  // The catalogue key of the menu it stands in; null for a command of the tool bar alone, or a
  // window-wide shortcut (then it has a shortcut).
  const char* menu;
  // The catalogue key of its text; null for a separator of the menu.
  const char* key;
  // What it runs; null for the submenu of recent corpora, which the GUI fills.
  void (*run)(GUI& gui);
  QKeySequence shortcut;  // empty: none
};

// Every command of the window, menu by menu and in the order of each menu, then the commands
// outside the menus. Made anew on each call, as shortcuts depend on the running application.
std::vector<WindowCommand> windowCommands();

}  // namespace quillory
