/*
 * Gives the tabs their shared texts, warnings, context menus and file exports. An export runs from
 * exportLines through saveExport to an atomic write, and ends in a message of success or a
 * warning.
 */
#include "app/TabServices.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>
#include <filesystem>
#include <string_view>

#include "app/Catalogue.h"
#include "app/Dialogs.h"
#include "base/AtomicFile.h"
#include "settings/Settings.h"

namespace quillory {
namespace {

// Windows paths go through wide characters, so letters outside the 8-bit code page survive;
// elsewhere the name gets the encoding Qt uses for file names.
std::filesystem::path filesystemPath(const QString& path) {
#if defined(Q_OS_WIN)
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace

QString TabServices::text(const char* key) const { return catalogue.text(key); }

void TabServices::warnError(const QString& message) const {
  dialogs.warning(text("Error"), message);
}

QMenu* TabServices::popupMenu(
    const QPoint& globalPos,
    std::initializer_list<std::pair<const char*, std::function<void()>>> entries) const {
  auto* menu = new QMenu(&root);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Each connection keeps its own copy of the command, as popup returns while the menu is still
  // open. An entry with an empty command is shown but not connected.
  for (const auto& [key, command] : entries) {
    QAction* entry = menu->addAction(text(key));
    if (command) QObject::connect(entry, &QAction::triggered, menu, command);
    // Shows the window-wide shortcut of copying; pressing it in the open menu copies too.
    if (std::string_view(key).ends_with("kopieren")) entry->setShortcut(QKeySequence::Copy);
  }
  menu->popup(globalPos);
  return menu;
}

void TabServices::saveExport(const char* suffix, const std::string& content,
                             const char* doneKey) const {
  const QString path = dialogs.saveFileName(
      QString(), QString::fromStdString(settings.get("KorpDir")), QString(), suffix);
  // An empty path means the user cancelled.
  if (path.isEmpty()) return;
  try {
    writeFileAtomically(filesystemPath(path), content);
  } catch (const std::exception&) {
    warnError(text("ErrFileOpen") + "\n\n" + path);
    return;
  }
  dialogs.information("Export", text(doneKey));
}

void TabServices::exportLines(const char* suffix, const std::vector<std::string>& lines,
                              const char* doneKey) const {
  std::string content;
  // The last line is ended too: "a" and "b" become "a\r\nb\r\n" on Windows. No lines give an empty
  // file.
  for (const std::string& line : lines) content.append(line).append(kLineEnd);
  saveExport(suffix, content, doneKey);
}

}  // namespace quillory
