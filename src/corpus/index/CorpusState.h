// CorpusState: which state of a corpus file an index reflects, compared on every use.
//
// SQLite's file change counter (bytes 24 to 27 of the file's header, read from the file itself),
// which every commit in the rollback-journal modes raises, with the count and the largest id of
// the rows of texte and the largest id of wortliste as the connection sees them. The count of
// wortliste is left out: SQLite counts a table by reading every page of it, which on a large
// corpus costs more than the frequency list the index gives. The collation locale is not part
// of it: nothing stored in the index depends on it (forms are ordered by their bytes, and lower
// case is the same in every locale).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>

namespace quillory {

struct CorpusState {
  std::uint32_t changeCounter = 0;
  std::int64_t texts = 0;
  std::int64_t largestText = 0;
  std::int64_t largestRow = 0;
  bool operator==(const CorpusState&) const = default;
};

// The state of the corpus open on db, which must hold a read transaction (so that no other
// connection can commit while the header and the tables are read) and no change of its own.
// None when the state cannot be relied on: the database has no file, its header cannot be read,
// or it is in WAL mode (bytes 18 and 19 of the header), where commits leave the counter as it is.
// Throws DatabaseError when a table cannot be read.
std::optional<CorpusState> readCorpusState(sqlite3* db);

// Holds a read transaction on db while it lives, when it could begin one.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite3* db)
      : db_(db), begun_(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {}
  ~ReadTransaction() {
    if (begun_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  bool begun() const { return begun_; }

 private:
  sqlite3* db_;
  bool begun_;
};

}  // namespace quillory
