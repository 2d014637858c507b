/*
 * Runs jobs one at a time on a thread of their own and sends what the GUI must learn back as
 * queued calls. run() starts the thread; the job reports through setMaximum() and step(), and its
 * end is posted last, so it arrives after the progress. A joinable thread_ is what marks a job as
 * running.
 */
#include "app/Worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <stdexcept>

#include "widgets/StatusBar.h"

namespace quillory {

Worker::Worker(StatusBar& bar, QObject* parent) : QObject(parent), bar_(bar) {}

Worker::~Worker() {
  if (!running()) return;
  stop_ = true;
  thread_.join();
}

void Worker::run(std::function<void()> job, std::function<void(std::exception_ptr)> done) {
  if (running()) throw std::logic_error("Worker::run while a job runs");
  stop_ = false;
  maximum_ = 0;
  steps_ = 0;
  // Kept in a local, since a `done` that runs inside the loop below may start further jobs and
  // raise the counter.
  const std::uint64_t number = ++jobsStarted_;
  emit started();
  thread_ = std::thread([this, job = std::move(job), done = std::move(done)] {
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    QMetaObject::invokeMethod(
        this,
        [this, done, failure] {
          // Joined before `done`, so that running() is already false and `done` can call run()
          // again.
          thread_.join();
          // Counted before `done`, which may start the next job and wait for it.
          ++jobsEnded_;
          if (done) done(failure);
          emit finished();
        },
        Qt::QueuedConnection);
  });
  if (!waitsForEachJob_) return;
  while (jobsEnded_ < number) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Worker::requestStop() {
  if (running()) stop_ = true;
}

void Worker::setMaximum(std::int64_t units) {
  maximum_ = units;
  QMetaObject::invokeMethod(
      &bar_, [bar = &bar_, units] { bar->setMaximum(units); }, Qt::QueuedConnection);
}

void Worker::step() {
  ++steps_;
  QMetaObject::invokeMethod(
      &bar_, [bar = &bar_] { bar->advance(); }, Qt::QueuedConnection);
  if (stepHook_) stepHook_();
}

void Worker::reset() {
  QMetaObject::invokeMethod(
      &bar_, [bar = &bar_] { bar->clearProgress(); }, Qt::QueuedConnection);
}

}  // namespace quillory
