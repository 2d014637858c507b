// Worker: the thread on which the desktop program runs its long operations, one at a time, and the
// store's Progress while they run.
//
// run() starts a job on a thread of its own and returns at once; when the job has ended, `done`
// runs on the thread that owns the Worker (the GUI thread), from its event loop, with the
// exception the job threw or null; `done` may start the next job. The job alone uses the store (and
// its SQLite connection) from the moment run() is called until `done` starts; the GUI thread keeps
// its hands off meanwhile (the session's guard, see CorpusSession.h) and owns the connection again
// from `done` on.
//
// As the store's Progress it may be called from any thread: each call is handed to the status
// bar's progress bar on the GUI thread, in order and before `done`. stopRequested() turns true
// when requestStop() is called while a job runs, and false again when the next job starts.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "corpus/store/Progress.h"

namespace quillory {

class StatusBar;

class Worker : public QObject, public Progress {
  Q_OBJECT

 public:
  // The status bar is not owned and must outlive the Worker.
  Worker(StatusBar& bar, QObject* parent);
  // Asks a running job to stop and waits for its end; its `done` does not run then.
  ~Worker() override;

  // Starts `job` on the worker thread; a logic error while a job runs.
  void run(std::function<void()> job, std::function<void(std::exception_ptr)> done);
  bool running() const { return thread_.joinable(); }
  // A seam for tests: runs on the worker thread after each step of a job, so that a test can hold
  // a job at a known point (none by default). Set it only while no job runs.
  void setStepHook(std::function<void()> hook) { stepHook_ = std::move(hook); }
  void requestStop();

  // When set, run() returns only after `done` has run, processing the GUI thread's events
  // meanwhile (as a modal dialog does); the job still runs on the worker thread. A job that a
  // `done` starts is waited for within it.
  void setWaitsForEachJob(bool waits) { waitsForEachJob_ = waits; }

  // The units of work of the running (or last) job: its maximum and its steps so far.
  std::int64_t maximum() const { return maximum_; }
  std::int64_t steps() const { return steps_; }

  void setMaximum(std::int64_t units) override;
  void step() override;
  void reset() override;
  bool stopRequested() const override { return stop_; }

 signals:
  void started();
  void finished();

 private:
  StatusBar& bar_;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  std::atomic<std::int64_t> maximum_ = 0;
  std::atomic<std::int64_t> steps_ = 0;
  bool waitsForEachJob_ = false;
  std::function<void()> stepHook_;
  std::uint64_t jobsStarted_ = 0;  // GUI thread only
  std::uint64_t jobsEnded_ = 0;
};

}  // namespace quillory
