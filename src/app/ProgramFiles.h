// ProgramFiles: the data files installed beside the program: the "Images" folder with the icons,
// "History.txt" and "LICENSE". They lie in the folder of the executable, both in the build tree
// (CMake copies them there) and after `cmake --install` (program and data in one folder).
#pragma once

#include <QString>
#include <optional>

namespace quillory {

class ProgramFiles {
 public:
  // The folder of the running executable.
  static ProgramFiles beside(const QString& executableFolder) {
    return ProgramFiles(executableFolder);
  }

  QString folder() const { return folder_; }
  QString image(const QString& name) const;  // folder/Images/name

  // Throws quillory::Error naming the folder when the icons are not all there.
  void checkImages() const;

  // The whole file decoded as UTF-8 with every line end made a line break; none when the file is
  // missing or not valid UTF-8.
  std::optional<QString> readText(const QString& name) const;

  // The icons of the tool bar and the window, all of which the program needs to start.
  static const QStringList& imageNames();

 private:
  explicit ProgramFiles(QString folder) : folder_(std::move(folder)) {}
  QString folder_;
};

}  // namespace quillory
