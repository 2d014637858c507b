#include "corpus/IntegrityCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

#include "base/Error.h"
#include "corpus/CorpusSchema.h"
#include "corpus/Database.h"

namespace quillory {
namespace {

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// How many virtual machine steps SQLite makes between two calls of the progress handler.
constexpr int kStepsBetweenReports = 10000;

// Passes the pages read so far on to the progress sink, and turns a stop request into an
// interrupt of the check.
struct PageProgress {
  sqlite3* db;
  Progress* sink;
  std::int64_t pages;
  std::int64_t reported = 0;
  bool stopped = false;

  int report() {
    if (sink->stopRequested()) {
      stopped = true;
      return 1;
    }
    int misses = 0, highwater = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highwater, 0);
    for (const std::int64_t read = std::min<std::int64_t>(misses, pages); reported < read;
         ++reported) {
      sink->step();
    }
    return 0;
  }
};

Connection openForCheck(const std::string& path) {
  sqlite3* db = nullptr;
  // Read and write, so that an interrupted change is rolled back first (the check then sees the
  // last commit, as the store would); SQLite falls back to reading alone for a read-only file.
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  Connection connection(db);
  if (rc != SQLITE_OK) throw DatabaseError(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db, 1);
  distrustSchema(db);
  sqlite3_busy_timeout(db, 1000);
  return connection;
}

std::int64_t pageCount(sqlite3* db) {
  Statement count(db, "PRAGMA page_count");
  count.step();
  return count.columnInt64(0);
}

}  // namespace

IntegrityReport checkIntegrity(const std::string& path, Progress* progress) {
  const Connection connection = openForCheck(path);
  sqlite3* db = connection.get();
  IntegrityReport report;
  try {
    checkCorpusSchema(db, path);
  } catch (const DatabaseError& error) {
    // A schema that cannot even be read is damage the check itself would report.
    if (error.kind() != ErrorKind::CorpusDamaged) throw;
    report.problems.emplace_back(error.what());
    return report;
  }
  PageProgress pages{db, progress, 0};
  if (progress) {
    pages.pages = pageCount(db);
    progress->setMaximum(pages.pages);
    sqlite3_progress_handler(
        db, kStepsBetweenReports,
        [](void* state) { return static_cast<PageProgress*>(state)->report(); }, &pages);
  }
  try {
    Statement check(db, "PRAGMA integrity_check");
    while (check.step()) {
      const std::string finding(check.columnText(0));
      if (finding != "ok") report.problems.push_back(finding);
    }
  } catch (const DatabaseError& error) {
    if (progress) progress->reset();
    if (pages.stopped) throw Error(ErrorKind::Stopped, "The check of the corpus was stopped.");
    if (error.kind() != ErrorKind::CorpusDamaged) throw;
    report.problems.emplace_back(error.what());
    return report;
  }
  if (progress) {
    for (; pages.reported < pages.pages; ++pages.reported) progress->step();
    progress->reset();
  }
  report.sound = report.problems.empty();
  return report;
}

}  // namespace quillory
