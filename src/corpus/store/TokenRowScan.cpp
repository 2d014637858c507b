/*
 * Reads the token rows through SQLite and passes them on in batches, looking up the text of each
 * row on the way. A TokenRowScan fixes the highest row id inside a read transaction, then runs a
 * caller's Reader over one statement, or over two statements on two connections. readInHalves
 * needs an earlier splits() that returned true; readAll does not. The two reading threads share
 * only the atomics of ReadSteps, through which batches are counted and a failure of the reporting
 * reader reaches the other.
 */
#include "corpus/store/TokenRowScan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

#include "base/BatchPipeline.h"
#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "base/Utf8.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

// Below this many rows one reader reads them all.
constexpr std::int64_t kRowsWorthTwoReaders = 1 << 16;

[[noreturn]] void throwLastError(sqlite3* db) {
  throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

constexpr const char* kTheAnalysis = "The analysis";

using StatementPtr = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// Null, with nothing thrown, when the statement cannot be prepared and throwing is false.
StatementPtr prepare(sqlite3* db, const std::string& sql, bool throwing = true) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    // After a failed prepare raw is null, so this does nothing and leaves the error on db for
    // throwLastError.
    sqlite3_finalize(raw);
    if (throwing) throwLastError(db);
    return StatementPtr(nullptr, sqlite3_finalize);
  }
  return StatementPtr(raw, sqlite3_finalize);
}

// The ids of the texts of db, in order.
std::vector<std::int64_t> textIds(sqlite3* db) {
  // The order matters: checkText finds ids in this list by binary search.
  const StatementPtr texts = prepare(db, "SELECT id FROM texte ORDER BY id");
  std::vector<std::int64_t> ids;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(texts.get())) == SQLITE_ROW)
    ids.push_back(sqlite3_column_int64(texts.get(), 0));
  if (rc != SQLITE_DONE) throwLastError(db);
  return ids;
}

}  // namespace

TokenRowRules::TokenRowRules(sqlite3* db) : texts_(textIds(db)) {}

void TokenRowRules::checkForm(std::string_view form) {
  if (!utf8::isValid(form)) throwCorpusDamaged("A token row holds a form that is not UTF-8.");
}

void TokenRowRules::checkText(std::int64_t text) {
  // known_ covers the first row: lastText_ starts at 0, and a first row naming text 0 must still
  // be looked up.
  if (known_ && text == lastText_) return;
  if (!std::binary_search(texts_.begin(), texts_.end(), text)) {
    throwCorpusDamaged("A token row names the text " + std::to_string(text) +
                       ", which does not exist.");
  }
  known_ = true;
  lastText_ = text;
}

void ReadSteps::batchRead(bool reporting) {
  // Asked before the null check of progress_, so a reader without progress also gives up when the
  // reporting one has failed.
  if (!reporting && givenUp_.load(std::memory_order_relaxed)) throw stopped(kTheAnalysis);
  if (!progress_) return;
  throwIfStopRequested(progress_, kTheAnalysis);
  if (!reporting) {
    counted_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // The exchange takes the other thread's count and clears it in one operation, so no batch is
  // lost or reported twice. With 3 batches counted there, this makes 4 steps, the last one for the
  // caller's own batch.
  for (std::int64_t n = counted_.exchange(0, std::memory_order_relaxed) + 1; n > 0; --n)
    progress_->step();
}

void ReadSteps::stopIfAsked() const { throwIfStopRequested(progress_, kTheAnalysis); }

// The caller must have ruled out full(). After the forms "ab" and "cde" ends holds 2 and 5, and
// the next form starts at 5.
void TokenRowBatch::add(const char* text, std::size_t length, std::int64_t textId) {
  const std::size_t start = used();
  if (start + length > bytes.size()) bytes.resize(start + length);
  // A row without a form arrives as a null pointer with length 0, which memcpy must not be given.
  if (length > 0) std::memcpy(bytes.data() + start, text, length);
  ends[rows] = static_cast<std::uint32_t>(start + length);
  texts[rows++] = textId;
}

void readRowBatches(sqlite3* db, sqlite3_stmt* rows, ReadSteps& steps, bool reporting,
                    const std::function<void(const TokenRowBatch&)>& consume) {
  constexpr std::size_t kInFlight = 4;
  BatchPipeline<TokenRowBatch> pipeline(kInFlight,
                                        [&consume](const TokenRowBatch& full) { consume(full); });
  const auto takeEmpty = [&pipeline] {
    TokenRowBatch empty = pipeline.take();
    // This is enough to empty a batch: used() is then 0, and add writes over the old contents.
    empty.rows = 0;
    return empty;
  };
  steps.stopIfAsked();
  TokenRowRules rules(db);
  TokenRowBatch batch = takeEmpty();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    // The pointer holds only until the next step, hence the copy in add. The length is asked for
    // after the text, so that it counts the UTF-8 bytes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
    const auto length = text ? static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)) : 0;
    const std::int64_t textId = sqlite3_column_int64(rows, 1);
    rules.checkText(textId);
    // A form too long for an empty batch is not handed round but makes add enlarge the buffer:
    // 70000 bytes go into an empty batch of 65536 by resizing it.
    if (batch.full() || (!batch.fits(length) && batch.rows > 0)) {
      pipeline.hand(std::move(batch));
      steps.batchRead(reporting);
      batch = takeEmpty();
    }
    batch.add(text, length, textId);
  }
  if (rc != SQLITE_DONE) throwLastError(db);
  // The last batch is handed on without a step: 10000 short forms make batches of 4096, 4096 and
  // 1808 rows but two steps. With no rows it is empty, so consume must accept 0 rows.
  pipeline.hand(std::move(batch));
  pipeline.finish();
}

// A read-only connection of its own to the corpus file, in a read transaction.
struct TokenRowScan::Connection {
  explicit Connection(const char* path) : database(path, FileAccess::kReadOnly) {}
  ~Connection() { sqlite3_exec(database.handle(), "COMMIT", nullptr, nullptr, nullptr); }
  Database database;
  sqlite3* const db = database.handle();
};

TokenRowScan::TokenRowScan(sqlite3* db, std::string columns, Progress* progress)
    : db_(db), columns_(std::move(columns)), steps_(progress) {
  // True only for a transaction begun here; one that the caller had open is left for the caller to
  // end.
  transaction_ = sqlite3_get_autocommit(db) != 0 &&
                 sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  try {
    // BEGIN alone takes no lock; this first read does. For an empty table max(id) is NULL, which
    // is read as 0.
    const StatementPtr highest = prepare(db, "SELECT max(id) FROM wortliste");
    if (sqlite3_step(highest.get()) != SQLITE_ROW) throwLastError(db);
    largestRowId_ = sqlite3_column_int64(highest.get(), 0);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the transaction is ended here.
    if (transaction_) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    throw;
  }
}

TokenRowScan::~TokenRowScan() {
  second_.reset();
  if (transaction_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

bool TokenRowScan::splits() {
  if (second_) return true;
  if (!transaction_ || largestRowId_ < kRowsWorthTwoReaders) return false;
  const char* path = sqlite3_db_filename(db_, "main");
  if (!path || !*path) return false;
  std::unique_ptr<Connection> second;
  try {
    second = std::make_unique<Connection>(path);
  } catch (const DatabaseError&) {
    return false;
  }
  if (sqlite3_exec(second->db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  // Takes the read lock now, before any row is read: it may be refused, then one reader reads all.
  const StatementPtr highest = prepare(second->db, "SELECT max(id) FROM wortliste", false);
  // A different highest id means that this connection sees other rows than the first one, so the
  // halves would not belong together.
  if (!highest || sqlite3_step(highest.get()) != SQLITE_ROW ||
      sqlite3_column_int64(highest.get(), 0) != largestRowId_)
    return false;
  second_ = std::move(second);
  return true;
}

void TokenRowScan::readInHalves(const Reader& first, const Reader& second) {
  if (!second_) throw Error("The token rows cannot be read in two halves.");
  // The halves split the ids, not the row count: with 100001 the first takes ids up to 50000 and
  // the second those from 50001. Gaps in the ids make them uneven.
  const std::int64_t seam = largestRowId_ / 2;
  const std::string select = "SELECT " + columns_ + " FROM wortliste WHERE id ";
  // Both statements are prepared before the thread starts, so a failure here leaves no thread to
  // join.
  const StatementPtr firstRows = prepare(db_, select + "<= ?");
  const StatementPtr secondRows = prepare(second_->db, select + "> ?");
  sqlite3_bind_int64(firstRows.get(), 1, seam);
  sqlite3_bind_int64(secondRows.get(), 1, seam);
  std::exception_ptr secondFailure;
  std::thread secondReader([&, account = MemoryAccount::current()] {
    const MemoryAccount::Scope scope(account);  // the rows count against the caller's memory
    try {
      second(second_->db, secondRows.get(), false);
    } catch (...) {
      // An exception leaving the thread's function would end the program. The pointer is read only
      // after join, so it needs no lock.
      secondFailure = std::current_exception();
    }
  });
  try {
    first(db_, firstRows.get(), true);
  } catch (...) {
    // The second reader notices this at its next batchRead. It must be joined before the throw,
    // because it uses locals of this function and destroying a joinable thread ends the program.
    steps_.givenUp_.store(true, std::memory_order_relaxed);
    secondReader.join();
    throw;
  }
  secondReader.join();
  if (secondFailure) std::rethrow_exception(secondFailure);
}

void TokenRowScan::readAll(const Reader& read, bool orderedByText) {
  const StatementPtr rows = prepare(db_, "SELECT " + columns_ + " FROM wortliste" +
                                             (orderedByText ? " ORDER BY txt_id, id" : ""));
  read(db_, rows.get(), true);
}

}  // namespace quillory
