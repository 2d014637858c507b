#include "corpus/index/CorpusState.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "corpus/store/Database.h"

namespace quillory {
namespace {

constexpr int kHeaderBytes = 100;
constexpr int kWalVersion = 2;

// The one number sql gives.
std::int64_t numberOf(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
  if (sqlite3_step(raw) != SQLITE_ROW)
    throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  return sqlite3_column_int64(raw, 0);
}

// count(*) and max(id) of a table, each by a statement of its own: together, they would read every
// row, while each alone is one of SQLite's shortcuts (a count of the table's pages, a step to its
// last row).
std::pair<std::int64_t, std::int64_t> countAndLargest(sqlite3* db, const std::string& table) {
  return {numberOf(db, ("SELECT count(*) FROM " + table).c_str()),
          numberOf(db, ("SELECT max(id) FROM " + table).c_str())};
}

}  // namespace

std::optional<CorpusState> readCorpusState(sqlite3* db) {
  const char* path = sqlite3_db_filename(db, "main");
  if (!path || !*path) return std::nullopt;
  // The read lock first: while it is held, no other connection can commit.
  const auto [texts, largestText] = countAndLargest(db, "texte");
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  unsigned char header[kHeaderBytes];
  const ssize_t got = pread(descriptor, header, sizeof header, 0);
  close(descriptor);
  if (got != kHeaderBytes) return std::nullopt;
  if (header[18] == kWalVersion || header[19] == kWalVersion) return std::nullopt;
  CorpusState state;
  state.changeCounter = (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
                        (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
  state.texts = texts;
  state.largestText = largestText;
  state.largestRow = numberOf(db, "SELECT max(id) FROM wortliste");
  return state;
}

}  // namespace quillory
