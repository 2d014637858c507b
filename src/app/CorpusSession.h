// CorpusSession: the open corpus of the desktop program and the rules of its long operations.
// The window (GUI) owns one; the tabs and the corpus commands reach the open corpus only
// through it.
//
// Who uses the open corpus (the Korpus and its SQLite connection) when: the GUI thread, except
// from the start of a long operation until its `done` starts; then the worker thread alone.
//
// Long operations (adding texts, merging, crawling, the analyses) run one at a time on the worker
// thread (runLongOperation); the window keeps repainting, and asking the worker to stop (the Stop
// button beside the progress bar, Escape) asks the operation to stop. While one runs, every
// command that changes the corpus, opens or closes one, reads the store or starts another long
// operation returns at once without doing anything (see runsExclusively).
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "corpus/analysis/TokenIndex.h"

namespace quillory {

class Catalogue;
class Dialogs;
class Korpus;
class Progress;
class StatusBar;
class Worker;

class CorpusSession : public QObject {
  Q_OBJECT

 public:
  // Neither the status bar, the catalogue nor the dialogs are owned; all must outlive the session.
  // The worker reports its progress to the status bar, whose Stop button it shows while a long
  // operation runs.
  CorpusSession(StatusBar& status, const Catalogue& catalogue, Dialogs& dialogs,
                QObject* parent = nullptr);
  // Asks a running job to stop and waits for its end (its `done` does not run), then drops the
  // open corpus, closing its connection without a commit.
  ~CorpusSession() override;

  // The open corpus; null when none is open. Used as the header says: on the GUI thread, except
  // during a long operation, whose job alone uses it then.
  Korpus* korpus() const { return korpus_.get(); }
  // Makes `store` (null: none) the open corpus; the one open before goes without a commit, and the
  // token index of it with it.
  void setKorpus(std::unique_ptr<Korpus> store);

  // The token index of the open corpus for the analyses on the worker; only a long operation's
  // job uses it, and setKorpus empties it.
  TokenIndexCache& tokenIndexes() { return tokenIndexes_; }
  // What long operations report their progress to, and learn through that they should stop; the
  // open corpus reports to it.
  Worker& worker() { return *worker_; }

  // Runs `job` on the worker thread as a long operation: the guard is up, the busy cursor on, the
  // Stop button shown, until `done` has run on the GUI thread with what the job threw (null when
  // nothing); the progress bar is empty when `done` starts, also after a job that stopped or
  // failed part-way. `job` may use the open corpus and its token index; nothing else of the
  // session. `done` must not throw. Emits longOperationEnded after `done` (then corpusSettled as
  // announceCommit says). Returns false, running nothing, while another long operation runs.
  bool runLongOperation(std::function<void()> job, std::function<void(std::exception_ptr)> done);
  // A long operation on the open corpus, which must be open: runLongOperation, with `job` given
  // the corpus, its token index cache and the worker as the Progress to report to and ask whether
  // to stop; nothing else of the session.
  bool runAnalysis(
      std::function<void(Korpus& korpus, TokenIndexCache& indexes, Progress& progress)> job,
      std::function<void(std::exception_ptr)> done);
  // True while a long operation runs (on the worker, or on the GUI thread: LongOperation).
  bool busy() const { return busy_; }
  // Runs `command` unless a long operation is running; returns whether it ran. Emits
  // corpusSettled after it as announceCommit says.
  bool runsExclusively(const std::function<void()>& command);

  // The text of a warning box on a failure: `what`, then (after an empty line) the reason: the
  // catalogue's text for the kind of a quillory::Error (for one of the corpus database followed
  // by SQLite's reason on a line of its own), else its English what(). A failure that is no
  // quillory::Error adds no reason. With `what` empty, the reason alone.
  QString failureMessage(const QString& what, std::exception_ptr failure) const;
  // What the `done` of an analysis does first: with no failure returns false; else shows a stop
  // in the status bar (the list keeps the previous result) or the failure in a warning box, and
  // returns true.
  bool showsFailureOfAnalysis(std::exception_ptr failure);

  // Shows the busy cursor on every window of the program, and has the window system draw it
  // before returning; busyCursorOff shows the cursor of before, the same way.
  static void busyCursorOn();
  static void busyCursorOff();

  // Marks the span of a long operation on the GUI thread: busy cursor on, guard up; both undone
  // on destruction.
  class LongOperation {
   public:
    explicit LongOperation(CorpusSession& session);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

   private:
    CorpusSession& session_;
  };

  // Says that the open corpus was replaced or its texts changed (emits corpusChanged), and so
  // announceCommit.
  void announceChange() {
    emit corpusChanged();
    announceCommit();
  }
  // Says that the open corpus may have a committed state its index does not know yet (a commit,
  // a corpus opened or created): once the command that says so (run by runsExclusively) or the
  // long operation whose `done` says so has ended, and no long operation runs, emits
  // corpusSettled, once for any number of announcements.
  void announceCommit() { commitUnsettled_ = true; }

 signals:
  // The open corpus was replaced (opened, created, closed) or its texts changed. Every tab with a
  // list of results (word forms, concordance, collocates, n-grams, keywords, the plot) empties it,
  // so that nothing shown, exported or copied belongs to another corpus or to older texts.
  void corpusChanged();
  // A long operation on the worker has ended and its `done` has run; none runs now.
  void longOperationEnded();
  // What announceCommit announced has happened, and nothing runs: a slot may start a long
  // operation (after longOperationEnded, when a long operation has ended).
  void corpusSettled();

 private:
  void settle();  // emits corpusSettled when announceCommit asks for it and nothing runs

  StatusBar& status_;
  const Catalogue& catalogue_;
  Dialogs& dialogs_;
  std::unique_ptr<Korpus> korpus_;
  TokenIndexCache tokenIndexes_;
  bool busy_ = false;
  bool commitUnsettled_ = false;    // announceCommit, not yet followed by corpusSettled
  std::unique_ptr<Worker> worker_;  // last: goes first, as a running job uses the corpus
};

}  // namespace quillory
