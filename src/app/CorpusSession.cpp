/*
 * Keeps the GUI thread and the worker from using the corpus at the same time by means of one flag,
 * busy_. Long operations raise it, and runsExclusively and runLongOperation refuse to start while
 * it is up. A job runs on the worker; its end comes back through a wrapper that restores the
 * window, calls the caller's done, lowers the flag and emits the signals in that order. Announced
 * commits wait in commitUnsettled_ until settle finds nothing running.
 */
#include "app/CorpusSession.h"

#include <QApplication>
#include <QPushButton>
#include <utility>

#include "app/Catalogue.h"
#include "app/Dialogs.h"
#include "app/ErrorTexts.h"
#include "app/Worker.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/store/Database.h"
#include "widgets/StatusBar.h"

namespace quillory {

CorpusSession::CorpusSession(StatusBar& status, const Catalogue& catalogue, Dialogs& dialogs,
                             QObject* parent)
    : QObject(parent),
      status_(status),
      catalogue_(catalogue),
      dialogs_(dialogs),
      worker_(std::make_unique<Worker>(status, nullptr)) {}

// Ends the worker before any member is destroyed, so a running job still finds the corpus and its
// token index.
CorpusSession::~CorpusSession() { worker_.reset(); }

void CorpusSession::setKorpus(std::unique_ptr<Korpus> store) {
  korpus_ = std::move(store);
  tokenIndexes_.clear();
}

bool CorpusSession::runsExclusively(const std::function<void()>& command) {
  if (busy_) return false;
  command();
  // If the command started a long operation, this does nothing and the wrapper in runLongOperation
  // settles later.
  settle();
  return true;
}

void CorpusSession::settle() {
  if (busy_ || !commitUnsettled_) return;
  // Lowered before the signal, so that a slot may announce a new commit without losing it.
  commitUnsettled_ = false;
  emit corpusSettled();
}

bool CorpusSession::runLongOperation(std::function<void()> job,
                                     std::function<void(std::exception_ptr)> done) {
  if (busy_) return false;
  busy_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  status_.stopButton->show();
  worker_->run(std::move(job), [this, done = std::move(done)](std::exception_ptr failure) {
    status_.stopButton->hide();
    status_.clearProgress();
    QApplication::restoreOverrideCursor();
    // The flag is still up here, so commands called from done through runsExclusively are refused;
    // slots of the signals below may start new work.
    done(failure);
    busy_ = false;
    emit longOperationEnded();
    settle();
  });
  return true;
}

bool CorpusSession::runAnalysis(
    std::function<void(Korpus& korpus, TokenIndexCache& indexes, Progress& progress)> job,
    std::function<void(std::exception_ptr)> done) {
  return runLongOperation([this, job = std::move(job)] { job(*korpus_, tokenIndexes_, *worker_); },
                          std::move(done));
}

QString CorpusSession::failureMessage(const QString& what, std::exception_ptr failure) const {
  QString reason;
  try {
    // Rethrown to sort it by type; the first matching handler wins, so the special ones stand
    // before the general.
    if (failure) std::rethrow_exception(failure);
  } catch (const DatabaseError& error) {
    // The text of its kind in the user's language, SQLite's words on a line of their own.
    const char* key = errorKindKey(error.kind());
    reason = key ? catalogue_.text(key) + "\n" + QString::fromStdString(error.databaseReason())
                 : QString::fromStdString(error.what());
  } catch (const Error& error) {
    const char* key = errorKindKey(error.kind());
    reason = key ? catalogue_.text(key) : QString::fromStdString(error.what());
  } catch (const std::exception& error) {
    if (what.isEmpty()) reason = QString::fromStdString(error.what());
  }
  if (what.isEmpty()) return reason;
  return reason.isEmpty() ? what : what + "\n\n" + reason;
}

bool CorpusSession::showsFailureOfAnalysis(std::exception_ptr failure) {
  if (!failure) return false;
  if (isStop(failure)) {
    status_.set(catalogue_.text("StatusStoppedAnalysis"));
    return true;
  }
  status_.set();
  dialogs_.warning(catalogue_.text("Error"), failureMessage(QString(), failure));
  return true;
}

void CorpusSession::busyCursorOn() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();
}

void CorpusSession::busyCursorOff() {
  QApplication::restoreOverrideCursor();
  QApplication::processEvents();
}

CorpusSession::LongOperation::LongOperation(CorpusSession& session) : session_(session) {
  // Raised before busyCursorOn, which processes events: a command triggered by one of them must
  // find the guard up. The destructor keeps the reverse order for the same reason.
  session_.busy_ = true;
  busyCursorOn();
}

CorpusSession::LongOperation::~LongOperation() {
  busyCursorOff();
  session_.busy_ = false;
}

}  // namespace quillory
