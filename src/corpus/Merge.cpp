// Korpus::db_import: merging another corpus file, or a legacy corpus file, into the open corpus.
#include <sqlite3.h>

#include <exception>
#include <filesystem>
#include <memory>

#include "base/Error.h"
#include "base/RegularFile.h"
#include "corpus/Database.h"
#include "corpus/Korpus.h"
#include "corpus/LegacyCorpus.h"

namespace quillory {
namespace {

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using ReadOnlyConnection = std::unique_ptr<sqlite3, CloseConnection>;

// A plain connection for reading another corpus file: none of the store's collations, functions
// or settings, and no way to change the file.
ReadOnlyConnection openReadOnly(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  ReadOnlyConnection connection(db);
  if (rc != SQLITE_OK) throw DatabaseError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return connection;
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error);
}

}  // namespace

void Korpus::db_import(const std::string& filename) {
  std::error_code missing;
  if (!std::filesystem::exists(filename, missing)) return;
  connection();  // throws when no corpus is open; nothing to commit then

  std::exception_ptr failure;
  try {
    // Reading the open corpus while adding to it would read its own new rows back; refused.
    if (dbFile && sameFile(filename, *dbFile))
      throw Error("The corpus \"" + filename + "\" cannot be merged into itself.");
    // A named pipe or a device (also behind a link) would block SQLite or feed the legacy reader
    // without end.
    RegularFile{filename};
    std::string asDatabase;
    try {
      // Statements are declared after the connection, so they are finalized before it closes.
      const ReadOnlyConnection other = openReadOnly(filename);
      {
        Statement count(other.get(), "SELECT count(*) FROM texte");
        count.step();
        if (master) master->setMaximum(count.columnInt64(0));
      }
      Statement rows(other.get(), "SELECT pfad, txt FROM texte");
      while (rows.step()) {
        std::string pfad(rows.columnText(0));
        std::string txt(rows.columnText(1));
        file_add(pfad, std::move(txt));
        if (master) master->step();
      }
    } catch (const std::exception& error) {
      asDatabase = error.what();
    }
    if (!asDatabase.empty()) {
      try {
        const LegacyCorpus legacy = LegacyCorpus::fromFile(filename);
        if (master) master->setMaximum(static_cast<std::int64_t>(legacy.size()));
        for (std::size_t i = 0; i < legacy.size(); ++i) {
          const LegacyText entry = legacy.entry(i);
          file_add(std::string(entry.path), std::string(entry.text));
          if (master) master->step();
        }
      } catch (const std::exception& error) {
        throw Error("The file \"" + filename + "\" could not be merged. As a corpus: " +
                    asDatabase + " As a legacy corpus file: " + error.what());
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    connection().commitIfOpen();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (master) master->reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace quillory
