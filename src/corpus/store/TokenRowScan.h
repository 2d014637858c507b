// TokenRowScan: one read of the token rows (wortliste) of a corpus in id order, shared by the
// analyses that read every row, on two threads at once where it can.
//
// A large corpus is read in two halves at the same time: the rows up to the middle id on the
// corpus's own connection, the rest on a read-only connection of their own. Both connections
// hold a read transaction from the start, so that no other process can change the file in the
// meantime and both read the same corpus. The caller reads each half into a consumer of its own
// and then joins the two, the later half after the earlier one.
//
// One reader reads every row when the corpus is small, has no file (in memory), has a
// transaction of its own open (whose changes another connection would not see), or when the
// file cannot be opened and locked for reading a second time (another process is about to write
// it).
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/store/Progress.h"

namespace quillory {

// The progress of a read on one or two threads: the thread that reports steps progress for its
// own batches of rows and for those the other thread counted; both learn that they should stop.
class ReadSteps {
 public:
  explicit ReadSteps(Progress* progress) : progress_(progress) {}

  // A batch of rows was read, on the reporting thread or the other one. Throws Error with
  // ErrorKind::Stopped when progress asks to stop or, on the other thread, when the reporting
  // one has failed.
  void batchRead(bool reporting);
  // Throws Error with ErrorKind::Stopped when progress asks to stop.
  void stopIfAsked() const;

 private:
  friend class TokenRowScan;
  Progress* progress_;
  std::atomic<std::int64_t> counted_ = 0;
  std::atomic<bool> givenUp_ = false;
};

// The rules every token row keeps, for the readers of the rows: its form is valid UTF-8 and its
// text exists (looked up only when the text changes from one row to the next, so that a read of
// all rows pays little for it). Made from the texts of db as they are in the read transaction.
class TokenRowRules {
 public:
  explicit TokenRowRules(sqlite3* db);  // throws DatabaseError when the texts cannot be read
  // Each throws Error with ErrorKind::CorpusDamaged for a row that breaks its rule. A reader
  // checks the text of every row and each distinct form once, which costs far less than the form
  // of every row.
  void checkText(std::int64_t text);
  static void checkForm(std::string_view form);

 private:
  std::vector<std::int64_t> texts_;  // in order
  std::int64_t lastText_ = 0;
  bool known_ = false;
};

// Token rows (wort, txt_id) copied out of SQLite: their forms back to back, where each one ends,
// and its text.
struct TokenRowBatch {
  static constexpr std::size_t kRows = 4096;
  std::vector<char> bytes = std::vector<char>(64 * 1024);
  std::vector<std::uint32_t> ends = std::vector<std::uint32_t>(kRows);
  std::vector<std::int64_t> texts = std::vector<std::int64_t>(kRows);
  std::size_t rows = 0;

  std::size_t used() const { return rows == 0 ? 0 : ends[rows - 1]; }
  bool full() const { return rows == kRows; }
  bool fits(std::size_t length) const { return used() + length <= bytes.size(); }
  void add(const char* text, std::size_t length, std::int64_t textId);
};

// Reads the rows (wort, txt_id) of `rows`, a statement of db, and hands them in batches, in order,
// to consume on a second thread (BatchPipeline), which has ended when this returns or throws. A
// row without a form counts as the empty form. Reports each batch to steps (reporting as for
// ReadSteps::batchRead); throws what consume throws, DatabaseError when the read fails, Error
// with ErrorKind::Stopped when asked to stop, and Error with ErrorKind::CorpusDamaged for a row
// whose text does not exist in db. The forms are handed on unchecked: consume checks each
// distinct form once (TokenRowRules::checkForm), which costs far less than every row's.
void readRowBatches(sqlite3* db, sqlite3_stmt* rows, ReadSteps& steps, bool reporting,
                    const std::function<void(const TokenRowBatch&)>& consume);

class TokenRowScan {
 public:
  // Reads the given columns of wortliste (e.g. "wort, txt_id") of db, which must stay open while
  // the scan lives; progress may be null. Takes a read transaction on db unless one is open;
  // throws quillory::Error when the database fails.
  TokenRowScan(sqlite3* db, std::string columns, Progress* progress);
  ~TokenRowScan();
  TokenRowScan(const TokenRowScan&) = delete;
  TokenRowScan& operator=(const TokenRowScan&) = delete;

  // The highest row id (0 for no rows): about the number of rows, exactly so unless texts were
  // removed.
  std::int64_t largestRowId() const { return largestRowId_; }
  ReadSteps& steps() { return steps_; }

  // Reads the rows of `rows`, a statement of `db`, into a consumer; reporting tells whether this
  // reader reports progress (ReadSteps::batchRead). Throws what reading throws.
  using Reader = std::function<void(sqlite3* db, sqlite3_stmt* rows, bool reporting)>;

  // Whether two readers can read the rows at once; the second connection is open and holds its
  // read lock from then on.
  bool splits();
  // After splits(): calls first for the rows up to the middle id on the calling thread and second
  // for the rest on a thread of its own, at the same time, which charges the memory account of the
  // calling thread (MemoryLimit.h). When either throws, the other one is stopped, and the first
  // failure is thrown once both have ended.
  void readInHalves(const Reader& first, const Reader& second);
  // Calls read for every row, on the calling thread; orderedByText reads them by text and then id
  // instead of by id alone.
  void readAll(const Reader& read, bool orderedByText = false);

 private:
  struct Connection;
  sqlite3* db_;
  std::string columns_;
  ReadSteps steps_;
  bool transaction_ = false;
  std::int64_t largestRowId_ = 0;
  std::unique_ptr<Connection> second_;
};

}  // namespace quillory
