// Launcher: hands a file path or a web address to the platform's default application, as "Open
// original file" does. A seam of its own so that tests can record launches instead of starting
// programs.
#pragma once

#include <QString>

namespace quillory {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // Returns false only when the launch could not be started; a failure that the launched program
  // reports itself (a missing file, say) still counts as started.
  virtual bool start(const QString& pathOrAddress) = 0;
};

// Windows: the shell's open action. macOS: "open PATH", waited for. Elsewhere: "xdg-open PATH",
// not waited for. The path is always one argument of its own; no shell sees it.
class SystemLauncher : public Launcher {
 public:
  bool start(const QString& pathOrAddress) override;
};

}  // namespace quillory
