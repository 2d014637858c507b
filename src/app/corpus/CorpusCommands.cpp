// The commands of the GUI that create, open and save corpora and add, replace and remove texts,
// and the corpus list refresh.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/Worker.h"
#include "app/corpus/CorpusTab.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/intake/AddSources.h"
#include "textimport/FolderSources.h"
#include "widgets/NumberText.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

const char* const kAddFileFilter =
    "Supported (*.html *.htm *.odt *.docx *.pdf *.txt *.md);;All (*)";

// For a file this is the folder that holds it: "/a/b.txt" gives "/a". For a folder it would be the
// parent, which is why addFolder stores its choice directly.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// A store that reports to `progress`, holding analyses to the memory limit of the settings when
// they set one (else the store's default).
std::unique_ptr<Korpus> makeStore(Progress* progress, const Settings& settings) {
  auto store = std::make_unique<Korpus>(progress);
  if (const std::optional<std::uint64_t> limit = settings.memoryLimit())
    store->memoryLimit = *limit;
  return store;
}

}  // namespace

QString GUI::folderSetting(const char* key) const {
  return QString::fromStdString(settings_.get(key));
}

// Needs an open corpus. Reading the list may throw; the path then does not reach the recent files,
// and the caller's handler drops the corpus.
void GUI::showOpenedCorpus(const QString& path) {
  const QString name = QString::fromStdString(korpus()->getDbName());
  status_->set(name);
  root_->setWindowTitle(text("Titel") + " - " + name);
  zeigDateiliste();
  add_recent(path);
}

// The corpus goes first, so that zeigDateiliste takes its branch without a corpus and reads
// nothing from the store.
void GUI::dropCorpus() {
  session_->setKorpus(nullptr);
  root_->setWindowTitle(text("Titel"));
  zeigDateiliste();  // cannot fail without a corpus
  statusAktualisieren();
}

// Cancelling the dialog leaves the open corpus alone. Once a path is chosen the old corpus is
// closed, and any failure after that ends with no corpus open.
void GUI::korpus_new() {
  session_->runsExclusively([this] {
    const QString path =
        dialogs_.saveFileName(text("KorpusNew2"), folderSetting("KorpDir"), QString(), "crp3");
    if (path.isEmpty()) return;
    try {
      // Closed and released before the file is removed, since the user may have chosen the very
      // file that is open.
      if (korpus()) korpus()->db_close();
      session_->setKorpus(nullptr);
      if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Error("The file \"" + path.toStdString() + "\" could not be replaced.");
      settings_.set("KorpDir", folderOf(path).toStdString());
      session_->setKorpus(makeStore(&session_->worker(), settings_));
      korpus()->db_new(path.toStdString());
      showOpenedCorpus(path);
      dialogs_.information(text("CodePage"),
                           catalogue_.format("KodierungInfo", {dateikodierung_.toStdString()}));
    } catch (const std::exception&) {
      dropCorpus();
      warnError(text("ErrKorpNew"));
    }
  });
}

// An empty f asks the user for the file. A cancelled dialog or a path that does not exist returns
// without a message and keeps the open corpus.
void GUI::korpus_open(const QString& f) {
  session_->runsExclusively([this, f] {
    const QString path =
        f.isEmpty() ? dialogs_.openFileName(text("KorpusOpen"), folderSetting("KorpDir"), QString())
                    : f;
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    try {
      if (korpus()) korpus()->db_close();
      // The new store replaces the old one before db_open is tried, so a failed opening does not
      // bring the previous corpus back: dropCorpus leaves the window without one.
      session_->setKorpus(makeStore(&session_->worker(), settings_));
      korpus()->db_open(path.toStdString());
      // Remembered only after the corpus has opened, so a failed attempt does not change where the
      // next dialog starts.
      settings_.set("KorpDir", folderOf(path).toStdString());
      showOpenedCorpus(path);
    } catch (const std::exception&) {
      dropCorpus();
      warnError(text("ErrKorpOpen"));
    }
  });
}

void GUI::korpus_save() {
  session_->runsExclusively([this] {
    // Comes before the test for a corpus, so the options are saved without one too.
    optionen_speichern();
    if (!korpus()) return;
    try {
      korpus()->db_save();
      // Reached only when db_save has returned without throwing, so nobody is told of a commit
      // that failed.
      session_->announceCommit();
    } catch (const std::exception& error) {
      warnError(QString::fromStdString(error.what()));
    }
  });
}

void GUI::datei_hinzu() {
  session_->runsExclusively([this] {
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    statusAktualisieren();
    const QStringList chosen =
        dialogs_.openFileNames(text("DateiHinzu2"), folderSetting("FileDir"), kAddFileFilter);
    if (!chosen.isEmpty()) settings_.set("FileDir", folderOf(chosen.front()).toStdString());
    FolderSources files;
    for (const QString& file : chosen) files.files.push_back(file.toStdString());
    // The names are already known, so the function only hands back its copy of them; false leaves
    // out the folder message at the end.
    addTexts([files] { return files; }, false);
  });
}

void GUI::addFolder() {
  session_->runsExclusively([this] {
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    statusAktualisieren();
    const QString folder = dialogs_.openFolderName(text("AddFolder2"), folderSetting("FileDir"));
    if (folder.isEmpty()) return;
    settings_.set("FileDir", folder.toStdString());
    // The folder is read inside the job, on the worker, so a large one does not block the window.
    // An exception while reading it reaches the end of the operation as its failure.
    addTexts([folder = folder.toStdString()] { return folderSources(folder); }, true);
  });
}

// Runs sources and the adding on the worker, then reports on the GUI thread: first each source
// that failed, then a failure of the whole operation, then the texts taken back, and last the new
// list and the status.
void GUI::addTexts(std::function<FolderSources()> sources, bool fromFolder) {
  // What the worker found, read by `done` on the GUI thread after the job has ended.
  struct Outcome {
    AddedSources added;
    qsizetype total = 0;
    std::size_t otherTypes = 0;
  };
  auto outcome = std::make_shared<Outcome>();
  // Copied here, so that the worker does not read a field of the window while the GUI thread may
  // change it.
  const std::string encoding = dateikodierung_.toStdString();
  session_->runLongOperation(
      [this, sources, encoding, outcome] {
        FolderSources found = sources();
        // Counted before the names are moved into the options below, which leaves the vector
        // without them.
        outcome->total = static_cast<qsizetype>(found.files.size());
        outcome->otherTypes = found.otherTypes;
        AddSourcesOptions options;
        options.sources = std::move(found.files);
        options.encoding = encoding;
        options.progress = &session_->worker();
        options.endAtFailureOfTheCorpus = true;
        outcome->added = addSources(*korpus(), options);
        // The addition returns its failures in the result instead of throwing them. Rethrowing
        // only after outcome is filled makes the operation end as failed while the lists of failed
        // and taken back sources still reach the report. If both are set, the one that ended the
        // addition is reported.
        if (outcome->added.endedBy) std::rethrow_exception(outcome->added.endedBy);
        if (outcome->added.commitFailure) std::rethrow_exception(outcome->added.commitFailure);
      },
      [this, fromFolder, outcome](std::exception_ptr failure) {
        const AddedSources& added = outcome->added;
        for (const FailedSource& failed : added.failed)
          warnError(session_->failureMessage(
              text("ErrFileOpen") + "\n\n" + QString::fromStdString(failed.source), failed.reason));
        // After the failure that took them back (a source's, shown above, or the commit's).
        const auto nameTakenBack = [this, &added] {
          if (added.takenBack.empty()) return;
          QStringList names;
          for (const TakenBackSource& taken : added.takenBack)
            names << QString::fromStdString(taken.source);
          warnError(text("ErrTakenBack") + "\n\n" + names.join("\n"));
        };
        if (failure) {
          warnError(session_->failureMessage(QString(), failure));
          nameTakenBack();
          try {
            // A second error is swallowed here, as the user has just been warned of the first and
            // this is only an attempt to show the current state.
            zeigDateiliste();  // what the corpus holds now
          } catch (const std::exception&) {
          }
          return;
        }
        nameTakenBack();
        try {
          // Texts may have been stored even after a stop, so the list is read again in either
          // case. Here an error is shown, since nothing else has told the user of it.
          zeigDateiliste();
        } catch (const std::exception& error) {
          warnError(QString::fromStdString(error.what()));
        }
        const auto stored = static_cast<qsizetype>(added.stored.size());
        // After a stop the message sets the stored texts against all that were found: 3 stored out
        // of 10 gives the values 3 and 10. A finished addition of single files sets no message.
        if (added.stopped) {
          status_->set(catalogue_.format("StatusStopped", {stored, outcome->total}));
        } else if (fromFolder) {
          status_->set(catalogue_.format("StatusFolderAdded",
                                         {stored, static_cast<qsizetype>(outcome->otherTypes)}));
        }
      });
}

void GUI::datei_entfernen() {
  session_->runsExclusively([this] {
    const QStringList selected = corpusTab_->selectedPaths();
    if (selected.isEmpty() || !korpus()) {
      warnError(text("ErrSelect"));
      return;
    }
    try {
      {
        // The block ends the long operation before the list is read again, also when a removal
        // throws. One save follows all the removals, so they are not committed text by text here.
        CorpusSession::LongOperation operation(*session_);
        for (const QString& pfad : selected) korpus()->file_del(pfad.toStdString());
        korpus()->db_save();
      }
      zeigDateiliste();
    } catch (const std::exception&) {
      warnError(session_->failureMessage(QString(), std::current_exception()));
      try {
        zeigDateiliste();  // the texts removed before the failure are gone from the list too
      } catch (const std::exception&) {
      }
    }
  });
}

void GUI::datei_speichern() {
  session_->runsExclusively([this] {
    // Without an edited text there is nothing to save, and the command ends without a message,
    // even when no corpus is open.
    const std::optional<CorpusTab::EditedText> edited = corpusTab_->editedText();
    if (!edited) return;
    if (!korpus()) {
      warnError(text("ErrNoKorp"));
      return;
    }
    try {
      // Stored under the path of the edited text, with a line end added after its last line, and
      // committed at once by the save below.
      korpus()->file_add(edited->path.toStdString(), (edited->text + "\n").toStdString(),
                         dateikodierung_.toStdString());
      korpus()->db_save();
      zeigDateiliste();
    } catch (const std::exception&) {
      warnError(text("ErrFileOpen") + "\n\n" + edited->path);
    }
  });
}

// Announces the change before reading, then rebuilds the list and the indicator from the store.
// Callers with an open corpus must expect it to throw.
void GUI::zeigDateiliste() {
  session_->announceChange();
  // Emptied first, so that a failure while reading the names cannot leave those of an earlier
  // state on show.
  corpusTab_->showTexts({});
  if (korpus()) {
    const std::vector<std::string> paths = korpus()->getDbFileNames();
    corpusTab_->showTexts(paths);
    // The size may be absent; the indicator then shows 0.
    const auto size = korpus()->getDbSize();
    status_->indicator(catalogue_.format(
        "StatusFiles", {groupedByThousands(paths.size()).toStdString(),
                        groupedByThousands(size ? size->first : 0).toStdString()}));
  } else {
    status_->indicator(text("StatusNoKorp"));
  }
  showTab(Tab::Corpus);
}

}  // namespace quillory
