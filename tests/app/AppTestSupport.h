// What the Qt tests of the desktop program share: dialogs answered from a script and recorded,
// a launcher that records instead of starting programs, a program folder with the icons,
// AppFixture, the folders and the running program of one test case, and the reading and clicking
// of result lists.
#pragma once

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <semaphore>
#include <utility>
#include <vector>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/Launcher.h"
#include "app/Startup.h"
#include "app/Worker.h"
#include "app/concordance/CitationTab.h"
#include "app/concordance/ConcordanceTab.h"
#include "app/corpus/CorpusTab.h"
#include "app/forms/FormsTab.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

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
  std::deque<QString> openFolderNameAnswers;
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
  QString openFolderName(const QString& title, const QString& folder) override {
    asked.push_back({"openFolderName", title, folder, QString()});
    return next(openFolderNameAnswers);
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
    openFolderNameAnswers.clear();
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

// The rows of a list, top to bottom, each as the texts of `columns` (every column when empty)
// joined by `separator`.
inline QStringList listRows(const QTreeView& list, const QList<int>& columns = {0},
                            const QString& separator = "|") {
  const QAbstractItemModel& model = *list.model();
  QStringList shown;
  for (int row = 0; row < model.rowCount(); ++row) {
    QStringList cells;
    if (columns.isEmpty()) {
      for (int column = 0; column < model.columnCount(); ++column)
        cells << model.index(row, column).data().toString();
    }
    for (int column : columns) cells << model.index(row, column).data().toString();
    shown << cells.join(separator);
  }
  return shown;
}

// Clicks the middle of a column's heading.
inline void clickHeading(QTreeView& list, int column) {
  QHeaderView* header = list.header();
  QTest::mouseClick(
      header->viewport(), Qt::LeftButton, {},
      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
             header->height() / 2));
}

// What the window system sends for a double click on a row: a click, then the second press.
inline void doubleClickRow(QTreeView& list, int row) {
  const QPoint where = list.visualRect(list.model()->index(row, 0)).center();
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, where);
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, where);
}

// Makes the item with the text `label` current; fails the running test when there is none.
inline void chooseItem(QComboBox& box, const QString& label) {
  const int index = box.findText(label);
  QVERIFY2(index >= 0, qPrintable(label));
  box.setCurrentIndex(index);
}

// Has Qt's model tester check each list model of the program's window (its own classes, not Qt's)
// after every change for as long as the model lives; a broken rule of item models fails the
// running test.
inline void checkListModels(const QMainWindow& window) {
  for (QAbstractItemModel* model : window.findChildren<QAbstractItemModel*>())
    if (QByteArray(model->metaObject()->className()).startsWith("quillory::"))
      new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                   model);
}

// Holds the next job of a worker at its first progress step until release(), so that a test can
// press Stop while the job is known to run. The hold outlives this object as long as the worker
// keeps the hook; destroying it releases a job still held.
class FirstStepHold {
 public:
  explicit FirstStepHold(Worker& worker) : state_(std::make_shared<State>()) {
    worker.setStepHook([state = state_] {
      if (state->passed.exchange(true)) return;
      state->reached.release();
      state->goOn.acquire();
    });
  }
  FirstStepHold(const FirstStepHold&) = delete;
  FirstStepHold& operator=(const FirstStepHold&) = delete;
  ~FirstStepHold() { release(); }

  // Whether the job came to its first step within a minute.
  bool reached() { return state_->reached.try_acquire_for(std::chrono::minutes(1)); }
  void release() {
    if (!std::exchange(released_, true)) state_->goOn.release();
  }

 private:
  struct State {
    std::atomic<bool> passed = false;
    std::binary_semaphore reached{0};
    std::binary_semaphore goOn{0};
  };
  std::shared_ptr<State> state_;
  bool released_ = false;
};

// The folders and the program of one test case, for a test class to inherit beside QObject: a
// home folder holding the settings file, a program folder with the icons and LICENSE, a folder
// for corpora and other files, dialogs answered and recorded by `Recording` (RecordingDialogs or
// a subclass) and a recording launcher. The helpers that check something fail the running test
// through QVERIFY and return early; the caller sees that as QTest::currentTestFailed().
template <typename Recording = RecordingDialogs>
class AppFixture {
 protected:
  std::unique_ptr<QTemporaryDir> home_;
  std::unique_ptr<QTemporaryDir> program_;
  std::unique_ptr<QTemporaryDir> files_;
  Recording dialogs_;
  RecordingLauncher launcher_;
  std::unique_ptr<Application> app_;  // the program started by start(); null before

  // New, empty folders (the program folder with its files), no dialogs recorded, a new launcher.
  void makeFolders() {
    home_ = std::make_unique<QTemporaryDir>();
    program_ = std::make_unique<QTemporaryDir>();
    files_ = std::make_unique<QTemporaryDir>();
    QVERIFY(copyProgramFiles(program_->path()));
    dialogs_.clear();
    launcher_ = RecordingLauncher();
  }

  QString settingsPath() const { return home_->filePath(".Quillory.ini"); }

  void writeSettings(const QByteArray& json) {
    QFile file(settingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(json) == json.size());
  }

  // A program started on the folders, given `corpusFile` on its command line; the caller owns it.
  // Its list models are checked (checkListModels).
  std::unique_ptr<Application> launch(const QString& corpusFile = QString()) {
    std::unique_ptr<Application> app = startApplication(
        home_->path(), ProgramFiles::beside(program_->path()), dialogs_, corpusFile);
    checkListModels(*app->window);
    return app;
  }

  // Ends the running program, then starts app_ on a settings file holding `settings` (a JSON
  // object), with no dialogs recorded and sources opened through launcher_. A command that starts
  // a long operation returns when it has ended (it still runs on the worker thread), so that a
  // test can look at its outcome at once; LongOperationTest runs them as the program does.
  void start(const QByteArray& settings) {
    app_.reset();
    writeSettings(settings);
    dialogs_.clear();
    app_ = launch();
    app_->gui->setLauncher(launcher_);
    app_->gui->session().worker().setWaitsForEachJob(true);
  }

  GUI& gui() { return *app_->gui; }
  QString message() { return gui().status()->status1->text(); }
  QString filePath(const QString& name) const { return files_->filePath(name); }

  // Writes a file of the files folder; returns its path, empty when it cannot be written.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return file.fileName();
  }

  // The contents of a file; empty when it cannot be read.
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The texts of the warning boxes shown so far, in order.
  QStringList warnings() const {
    QStringList texts;
    for (const Shown& box : dialogs_.shown)
      if (box.kind == "warning") texts << box.text;
    return texts;
  }

  // Creates a corpus through "New corpus", answering its dialog with files/name; returns the path.
  QString newCorpus(const QString& name) {
    const QString path = filePath(name);
    dialogs_.saveFileNameAnswers.push_back(path);
    gui().korpus_new();
    return path;
  }

  // newCorpus, then forgets the dialogs that creating it recorded.
  QString freshCorpus(const QString& name) {
    const QString path = newCorpus(name);
    dialogs_.clear();
    return path;
  }

  // freshCorpus holding the texts (path and text each), saved.
  void corpusOfTexts(const QString& name,
                     std::initializer_list<std::pair<const char*, const char*>> texts) {
    freshCorpus(name);
    QVERIFY(gui().session().korpus() != nullptr);
    for (const auto& [path, text] : texts) gui().session().korpus()->file_add(path, text);
    gui().session().korpus()->db_save();
  }

  // The paths in the corpus tab's list of texts, top to bottom.
  QStringList listedTexts() {
    QStringList paths;
    for (int i = 0; i < gui().corpusTab().datliste->topLevelItemCount(); ++i)
      paths << gui().corpusTab().datliste->topLevelItem(i)->text(0);
    return paths;
  }
};

}  // namespace quillory
