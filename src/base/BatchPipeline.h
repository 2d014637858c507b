// BatchPipeline: hands batches of work from the calling thread to a worker thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/MemoryLimit.h"

namespace quillory {

// The calling thread fills batches (take, hand) while the worker thread works through them in
// the order they were handed over, so that the work hides behind the filling. A fixed set of
// `inFlight` batches goes round between the two sides, so memory stays bounded whichever side is
// faster, and a batch keeps whatever it holds (buffers with their capacity) from one round to the
// next: take() returns it as the worker left it.
//
// If work throws, the rest is only handed back, and finish() rethrows the failure. Destroying a
// pipeline without finish() (the filling side failed) lets the worker skip what is still queued.
// Either way the worker thread has ended when finish() returns or throws, or the destructor ends.
// take, hand and finish are called from one thread, the one that built the pipeline.
template <typename Batch>
class BatchPipeline {
 public:
  BatchPipeline(std::size_t inFlight, std::function<void(Batch&)> work)
      : work_(std::move(work)),
        free_(inFlight),
        thread_([this, account = MemoryAccount::current()] {
          const MemoryAccount::Scope scope(account);  // the work counts against the caller's
          run();
        }) {}
  ~BatchPipeline() {
    close(true);
    if (thread_.joinable()) thread_.join();
  }
  BatchPipeline(const BatchPipeline&) = delete;
  BatchPipeline& operator=(const BatchPipeline&) = delete;

  // A batch to fill; waits until one is free.
  Batch take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    Batch batch = std::move(free_.back());
    free_.pop_back();
    return batch;
  }

  // Hands a filled batch over to the worker.
  void hand(Batch batch) { put(full_, std::move(batch)); }

  // Waits until every batch handed over is worked through; throws what work threw.
  void finish() {
    close(false);
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void close(bool skipRest) {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      skipRest_ = skipRest_ || skipRest;
    }
    changed_.notify_all();
  }

  // The next batch to work on, with whether to skip it; none once closed and drained.
  std::optional<std::pair<Batch, bool>> next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_.empty() || closed_; });
    if (full_.empty()) return std::nullopt;
    std::pair<Batch, bool> batch(std::move(full_.front()), skipRest_);
    full_.pop_front();
    return batch;
  }

  // Puts a batch in the queue of full or of free batches, waking whoever waits for one.
  template <typename Queue>
  void put(Queue& queue, Batch batch) {
    {
      std::lock_guard lock(mutex_);
      queue.push_back(std::move(batch));
    }
    changed_.notify_all();
  }

  void run() {
    while (auto batch = next()) {
      if (!failure_ && !batch->second) {
        try {
          work_(batch->first);
        } catch (...) {
          failure_ = std::current_exception();
        }
      }
      put(free_, std::move(batch->first));
    }
  }

  std::function<void(Batch&)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch> free_;
  std::deque<Batch> full_;
  bool closed_ = false;
  bool skipRest_ = false;
  std::exception_ptr failure_;  // written by the worker only, read after joining it
  std::thread thread_;          // last: starts once everything above is built
};

}  // namespace quillory
