// What the Qt tests of the desktop program share: dialogs answered from a script and recorded,
// a launcher that records instead of starting programs, and a program folder with the icons.
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "app/Dialogs.h"
#include "app/Launcher.h"

namespace quillory {

struct Shown {
  QString kind, title, text;
};

struct Asked {
  QString kind, title, folder, filter;
};

// Message boxes are recorded in `shown`; file choosers in `asked`, each answered by the front of
// its queue, or cancelled when that queue is empty.
class RecordingDialogs : public Dialogs {
 public:
  std::vector<Shown> shown;
  std::vector<Asked> asked;
  std::deque<QStringList> openFileNamesAnswers;
  std::deque<QString> openFileNameAnswers;
  std::deque<QString> saveFileNameAnswers;
  // Runs inside the next warning box only, as a click the event loop delivers while it is open.
  std::function<void()> whileWarning;

  void information(const QString& title, const QString& text) override {
    shown.push_back({"information", title, text});
  }
  void warning(const QString& title, const QString& text) override {
    shown.push_back({"warning", title, text});
    if (whileWarning) std::exchange(whileWarning, nullptr)();
  }
  QStringList openFileNames(const QString& title, const QString& folder,
                            const QString& filter) override {
    asked.push_back({"openFileNames", title, folder, filter});
    return next(openFileNamesAnswers);
  }
  QString openFileName(const QString& title, const QString& folder,
                       const QString& filter) override {
    asked.push_back({"openFileName", title, folder, filter});
    return next(openFileNameAnswers);
  }
  QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                       const QString&) override {
    asked.push_back({"saveFileName", title, folder, filter});
    return next(saveFileNameAnswers);
  }

  void clear() {
    shown.clear();
    asked.clear();
    openFileNamesAnswers.clear();
    openFileNameAnswers.clear();
    saveFileNameAnswers.clear();
    whileWarning = nullptr;
  }

 private:
  template <typename Answer>
  static Answer next(std::deque<Answer>& answers) {
    if (answers.empty()) return Answer();
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class RecordingLauncher : public Launcher {
 public:
  QStringList started;
  bool startable = true;

  bool start(const QString& pathOrAddress) override {
    started << pathOrAddress;
    return startable;
  }
};

// Fills `folder` with the program's icons and LICENSE from the source tree.
inline bool copyProgramFiles(const QString& folder) {
  const QDir source(QUILLORY_SOURCE_DIR);
  if (!QDir().mkpath(QDir(folder).filePath("Images"))) return false;
  for (const QString& name : QDir(source.filePath("Images")).entryList(QDir::Files))
    if (!QFile::copy(source.filePath("Images/" + name), QDir(folder).filePath("Images/" + name)))
      return false;
  return QFile::copy(source.filePath("LICENSE"), QDir(folder).filePath("LICENSE"));
}

}  // namespace quillory
