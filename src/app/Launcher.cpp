/*
 * Picks the launch call at compile time and reduces its outcome to one bool.
 */
#include "app/Launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace quillory {

bool SystemLauncher::start(const QString& pathOrAddress) {
#if defined(Q_OS_WIN)
  // Testing for "://" keeps a path with a drive letter, such as C:/a.txt, from being parsed as an
  // address.
  const QUrl target =
      pathOrAddress.contains("://") ? QUrl(pathOrAddress) : QUrl::fromLocalFile(pathOrAddress);
  return QDesktopServices::openUrl(target);
#elif defined(Q_OS_MACOS)
  const int exitCode = QProcess::execute("open", {pathOrAddress});
  return exitCode != -2;  // -2: "open" could not be started
#else
  return QProcess::startDetached("xdg-open", {pathOrAddress});
#endif
}

}  // namespace quillory
