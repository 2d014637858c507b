// Database: the store's own thin RAII layer over one SQLite connection.
//
// A Database owns its sqlite3 handle and a cache of prepared statements, one per SQL text, kept
// for the life of the connection. Destroying it finalizes the statements and closes the
// connection; an open transaction is rolled back by SQLite, never committed.
//
// Errors: every SQLite failure is thrown as DatabaseError (a quillory::Error) whose message holds
// sqlite3_errmsg and whose code() is SQLite's extended result code; its kind() follows the code
// (read-only, locked, damaged, not a database), and so does the first sentence of its message,
// which SQLite's own message follows in parentheses.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Error.h"
#include "corpus/store/FileAccess.h"

namespace quillory {

class DatabaseError : public Error {
 public:
  DatabaseError(int code, const std::string& sqliteMessage);
  int code() const { return code_; }  // extended result code, e.g. SQLITE_CONSTRAINT_UNIQUE
  // SQLite's message as it gave it, without a sentence around it.
  const std::string& sqliteMessage() const { return sqliteMessage_; }
  // SQLite's own reason as one sentence ("The corpus database reported an error: ..."), which
  // what() holds too, after the sentence of the error's kind where it has one.
  const std::string& databaseReason() const { return databaseReason_; }

 private:
  int code_;
  std::string sqliteMessage_;
  std::string databaseReason_;
};

// Throws Error (ErrorKind::CorpusDamaged) for an analysis that meets a value the store never
// writes, with `finding` (a sentence) after "The corpus is damaged; run check.".
[[noreturn]] void throwCorpusDamaged(const std::string& finding);

// One prepared statement. Text bound with bindStatic must stay valid until the next reset().
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);  // throws DatabaseError
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(int index, std::string_view text);        // SQLite copies the text
  void bindStatic(int index, std::string_view text);  // SQLite keeps the pointer
  void bind(int index, std::int64_t value);

  // Runs to the next row: true when a row is ready, false when the statement is done.
  bool step();

  bool isNull(int column) const;
  std::int64_t columnInt64(int column) const;
  std::string_view columnText(int column) const;  // valid until the next step or reset

  // Makes the statement ready to run again, keeping its bindings; never throws.
  void restart() noexcept;
  // Makes the statement ready to run again and drops its bindings; never throws.
  void reset() noexcept;

 private:
  void check(int rc) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A statement from the cache, in use until the Query goes out of scope, which resets it (so no
// finished or abandoned SELECT keeps a read lock).
class Query {
 public:
  explicit Query(Statement& statement) : statement_(statement) {}
  ~Query() { statement_.reset(); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Statement* operator->() const { return &statement_; }

 private:
  Statement& statement_;
};

// How a Database opens its file.
struct OpenOptions {
  FileAccess access = FileAccess::kReadWrite;
  // With kReadWrite, whether a missing file is created (otherwise opening it fails).
  bool createMissing = true;
  // How long a statement waits for a lock another connection holds before it fails; 0 fails at
  // once.
  int busyTimeoutMs = 0;
};

class Database {
 public:
  // Opens the file at path as options say. Throws DatabaseError. Every connection has extended
  // result codes and distrusts the file, which may come from anyone: no function with side
  // effects runs from its schema (a trigger, view or default), and SQL cannot change the file
  // other than through ordinary statements (defensive mode). SQLite opens lazily: a file that is
  // not a database is found out by the first read. The connection takes no lock of its own on
  // each call (SQLITE_OPEN_NOMUTEX): it must never be used by two threads at once.
  explicit Database(const std::string& path, const OpenOptions& options = {});
  // Opens the file at path for reading and writing (creating it when missing) or for reading only.
  Database(const std::string& path, FileAccess access) : Database(path, OpenOptions{access}) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const { return db_; }

  // Runs SQL without results (one or more statements). Throws DatabaseError.
  void exec(const char* sql);

  // The cached prepared statement for sql, prepared on first use. The reference stays valid for
  // the life of the Database; wrap it in a Query while using it.
  Statement& statement(const std::string& sql);

  // The transaction rule of the store: BEGIN before the first change when no transaction is open,
  // COMMIT only when asked.
  bool inTransaction() const;
  void beginIfNone();
  void commitIfOpen();

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
};

// Runs one change as a unit inside the open transaction: SAVEPOINT on construction, release()
// keeps the change, destruction without release() rolls back to the savepoint and releases it.
// Begins the outer transaction first, so that releasing never commits.
class Savepoint {
 public:
  explicit Savepoint(Database& db);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;

  void release();

 private:
  Database& db_;
  bool open_ = true;
};

}  // namespace quillory
