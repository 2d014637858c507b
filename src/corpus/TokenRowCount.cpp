#include "corpus/TokenRowCount.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace quillory {
namespace {

// Forms copied out of SQLite's rows: their bytes back to back, and where each one ends. The
// buffers keep their size for the whole read; a form longer than the byte buffer grows it.
struct Batch {
  static constexpr std::size_t kForms = 4096;
  static constexpr std::size_t kBytes = 64 * 1024;

  std::vector<char> bytes = std::vector<char>(kBytes);
  std::vector<std::uint32_t> ends = std::vector<std::uint32_t>(kForms);
  std::size_t forms = 0;

  std::size_t used() const { return forms == 0 ? 0 : ends[forms - 1]; }
  bool full() const { return forms == kForms; }
  // Whether a form of `length` bytes still fits.
  bool fits(std::size_t length) const { return used() + length <= bytes.size(); }
  void add(const char* text, std::size_t length) {
    const std::size_t start = used();
    if (start + length > bytes.size()) bytes.resize(start + length);
    std::memcpy(bytes.data() + start, text, length);
    ends[forms++] = static_cast<std::uint32_t>(start + length);
  }
};

// Counts the batches handed to it on a thread of its own. A small fixed set of batches goes round
// between the reader and the counter, so memory stays bounded whichever side is faster. If
// counting fails, the rest is only handed back, and finish() rethrows the failure.
class BatchCounter {
 public:
  static constexpr std::size_t kInFlight = 4;

  explicit BatchCounter(WordCounts& counts)
      : counts_(counts), free_(kInFlight), thread_([this] { run(); }) {}
  ~BatchCounter() {
    close();
    if (thread_.joinable()) thread_.join();
  }
  BatchCounter(const BatchCounter&) = delete;
  BatchCounter& operator=(const BatchCounter&) = delete;

  // An empty batch to fill; waits until one is free.
  Batch take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    Batch batch = std::move(free_.back());
    free_.pop_back();
    batch.forms = 0;
    return batch;
  }

  // Hands a filled batch over for counting.
  void count(Batch batch) {
    {
      std::lock_guard lock(mutex_);
      full_.push_back(std::move(batch));
    }
    changed_.notify_all();
  }

  // Waits until every batch handed over is counted; throws what counting threw.
  void finish() {
    close();
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

  std::optional<Batch> next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_.empty() || closed_; });
    if (full_.empty()) return std::nullopt;
    Batch batch = std::move(full_.front());
    full_.pop_front();
    return batch;
  }

  void giveBack(Batch batch) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(std::move(batch));
    }
    changed_.notify_all();
  }

  void run() {
    std::vector<std::string_view> forms;
    while (std::optional<Batch> batch = next()) {
      if (!failure_) {
        try {
          forms.clear();
          std::size_t start = 0;
          for (std::size_t i = 0; i < batch->forms; ++i) {
            forms.emplace_back(batch->bytes.data() + start, batch->ends[i] - start);
            start = batch->ends[i];
          }
          counts_.addEach(forms);
        } catch (...) {
          failure_ = std::current_exception();
        }
      }
      giveBack(std::move(*batch));
    }
  }

  WordCounts& counts_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch> free_;
  std::deque<Batch> full_;
  bool closed_ = false;
  std::exception_ptr failure_;  // written by the counting thread only, read after joining it
  std::thread thread_;          // last: starts once everything above is built
};

[[noreturn]] void throwLastError(sqlite3* db) {
  throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace

std::unique_ptr<WordCounts> countTokenRows(Database& database, const std::string& locale) {
  auto counts = std::make_unique<WordCounts>(locale);
  // A statement of its own, read with raw calls: sqlite3_column_text alone tells NULL (a null
  // pointer) from text.
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(database.handle(), "SELECT wort FROM wortliste", -1, &raw, nullptr) !=
      SQLITE_OK) {
    throwLastError(database.handle());
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(raw, sqlite3_finalize);
  std::int64_t nulls = 0;
  {
    BatchCounter counter(*counts);
    Batch batch = counter.take();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
      if (!text) {
        ++nulls;
        continue;
      }
      const auto length = static_cast<std::size_t>(sqlite3_column_bytes(raw, 0));
      if (batch.full() || (!batch.fits(length) && batch.forms > 0)) {
        counter.count(std::move(batch));
        batch = counter.take();
      }
      batch.add(text, length);
    }
    if (rc != SQLITE_DONE) throwLastError(database.handle());
    counter.count(std::move(batch));
    counter.finish();
  }
  if (nulls > 0) counts->addNull(nulls);
  return counts;
}

}  // namespace quillory
