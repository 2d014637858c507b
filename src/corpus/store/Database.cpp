#include "corpus/store/Database.h"

namespace quillory {
namespace {

[[noreturn]] void fail(sqlite3* db, int rc) {
  // errmsg belongs to the last failed call on the connection; errstr serves when there is none.
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw DatabaseError(db ? sqlite3_extended_errcode(db) : rc, message);
}

struct Reason {
  ErrorKind kind;
  const char* sentence;  // empty: SQLite's own message says it well enough
};

Reason reasonOf(int code) {
  switch (code) {
    case SQLITE_READONLY_ROLLBACK:
      return {ErrorKind::NeedsWriteAccess,
              "The corpus holds an interrupted change that must be rolled back before it can be "
              "read, and that needs write access to the corpus file."};
    case SQLITE_IOERR_DELETE:
      // Rolling back or committing ends by deleting the journal beside the corpus file.
      return {ErrorKind::NeedsWriteAccess,
              "The journal beside the corpus file could not be deleted: the folder of the corpus "
              "must be writable."};
    case SQLITE_READONLY_DIRECTORY:
      return {ErrorKind::CorpusReadOnly,
              "The corpus file lies in a read-only folder: the folder must be writable to change "
              "the corpus."};
    default:
      break;
  }
  switch (code & 0xff) {
    case SQLITE_READONLY:
      return {ErrorKind::CorpusReadOnly, "The corpus file cannot be written."};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {ErrorKind::CorpusLocked,
              "The corpus is locked by another program; try again when it has finished."};
    case SQLITE_CORRUPT:
      return {ErrorKind::CorpusDamaged, "The corpus file is damaged."};
    case SQLITE_NOTADB:
      return {ErrorKind::NotACorpus, "The file is not a corpus file (not an SQLite database)."};
    case SQLITE_FULL:
      return {ErrorKind::General, "The disk is full."};
    case SQLITE_IOERR:
      return {ErrorKind::General, "The disk failed to read or write the corpus file."};
    default:
      return {ErrorKind::General, ""};
  }
}

std::string detailsOf(const std::string& sqliteMessage) {
  return "The corpus database reported an error: " + sqliteMessage + ".";
}

std::string messageOf(const Reason& reason, const std::string& sqliteMessage) {
  const std::string details = detailsOf(sqliteMessage);
  if (*reason.sentence == '\0') return details;
  return std::string(reason.sentence) + " (" + details + ")";
}

// A corpus file may come from anyone: its schema is not trusted (no function with side effects
// runs from a trigger, view or default), and the defensive mode forbids changing the file other
// than through ordinary SQL (writable_schema, direct page writes).
void distrustSchema(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

}  // namespace

DatabaseError::DatabaseError(int code, const std::string& sqliteMessage)
    : Error(reasonOf(code).kind, messageOf(reasonOf(code), sqliteMessage)),
      code_(code),
      sqliteMessage_(sqliteMessage),
      databaseReason_(detailsOf(sqliteMessage)) {}

void throwCorpusDamaged(const std::string& finding) {
  throw Error(ErrorKind::CorpusDamaged, "The corpus is damaged; run check. " + finding);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) fail(db_, rc);
}

void Statement::bind(int index, std::string_view text) {
  check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bindStatic(int index, std::string_view text) {
  check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
}

void Statement::bind(int index, std::int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value));
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, rc);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::columnInt64(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string_view Statement::columnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

void Statement::restart() noexcept { sqlite3_reset(stmt_); }

void Statement::reset() noexcept {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Database::Database(const std::string& path, const OpenOptions& options) {
  int mode = SQLITE_OPEN_READONLY;
  if (options.access == FileAccess::kReadWrite)
    mode = SQLITE_OPEN_READWRITE | (options.createMissing ? SQLITE_OPEN_CREATE : 0);
  const int rc = sqlite3_open_v2(path.c_str(), &db_, mode | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 hands back a handle even on failure, to carry the message.
    const DatabaseError error(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_close(db_);
    throw error;
  }
  sqlite3_extended_result_codes(db_, 1);
  distrustSchema(db_);
  if (options.busyTimeoutMs > 0) sqlite3_busy_timeout(db_, options.busyTimeoutMs);
}

Database::~Database() {
  statements_.clear();  // finalize before closing, or the close would leave a zombie connection
  sqlite3_close(db_);
}

void Database::exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(db_, rc);
}

Statement& Database::statement(const std::string& sql) {
  auto& cached = statements_[sql];
  if (!cached) {
    try {
      cached = std::make_unique<Statement>(db_, sql);
    } catch (...) {
      statements_.erase(sql);
      throw;
    }
  }
  return *cached;
}

bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void Database::beginIfNone() {
  if (!inTransaction()) exec("BEGIN");
}

void Database::commitIfOpen() {
  if (inTransaction()) exec("COMMIT");
}

Savepoint::Savepoint(Database& db) : db_(db) {
  db_.beginIfNone();
  db_.exec("SAVEPOINT store_change");
}

Savepoint::~Savepoint() {
  if (!open_) return;
  // After some failures (a full disk, an I/O error) SQLite has already rolled back the whole
  // transaction and the savepoint is gone; then there is nothing left to take back.
  if (db_.inTransaction()) {
    sqlite3_exec(db_.handle(), "ROLLBACK TO store_change; RELEASE store_change", nullptr, nullptr,
                 nullptr);
  }
}

void Savepoint::release() {
  db_.exec("RELEASE store_change");
  open_ = false;
}

}  // namespace quillory
