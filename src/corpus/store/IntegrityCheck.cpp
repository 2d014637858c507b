#include "corpus/store/IntegrityCheck.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Error.h"
#include "corpus/store/CorpusSchema.h"
#include "corpus/store/Database.h"
#include "corpus/store/TokenRowCheck.h"

namespace quillory {
namespace {

// The most sentences a report holds.
constexpr std::size_t kMostProblems = 100;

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

// What a file type is, for the sentence that refuses it.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "no regular file";
}

// Throws Error unless path is a regular file (through symbolic links) that is not empty.
void refuseAnythingButAFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    throw Error("The corpus file \"" + path + "\" cannot be looked at: " + std::strerror(errno) +
                ".");
  }
  if (!S_ISREG(info.st_mode)) {
    throw Error(ErrorKind::NotACorpus,
                "The file \"" + path + "\" is " + kindOf(info.st_mode) + ", not a corpus file.");
  }
  if (info.st_size == 0)
    throw Error(ErrorKind::NotACorpus, "The file \"" + path + "\" is empty, not a corpus file.");
}

// Read and write, so that an interrupted change is rolled back first (the check then sees the
// last commit, as the store would); SQLite falls back to reading alone for a read-only file. A
// missing file is never created.
constexpr OpenOptions kCheckOptions{
    .access = FileAccess::kReadWrite, .createMissing = false, .busyTimeoutMs = 1000};

std::int64_t countOf(sqlite3* db, const char* sql) {
  try {
    Statement count(db, sql);
    count.step();
    return count.columnInt64(0);
  } catch (const DatabaseError&) {
    return 0;  // the check that follows reports why
  }
}

// Whether the file holds neither of the corpus tables.
bool holdsNoCorpusTable(sqlite3* db) {
  return countOf(db,
                 "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('texte', "
                 "'wortliste')") == 0;
}

// Ends the read transaction of the check however it ends.
struct ReadTransaction {
  sqlite3* db;
  ~ReadTransaction() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
};

}  // namespace

IntegrityReport checkIntegrity(const std::string& path, Progress* progress) {
  refuseAnythingButAFile(path);
  const Database connection(path, kCheckOptions);
  sqlite3* db = connection.handle();
  IntegrityReport report;
  std::vector<std::string> deviations;
  try {
    checkCorpusSchema(db, path);
    if (holdsNoCorpusTable(db)) {
      throw Error(ErrorKind::NotACorpus, "The file \"" + path +
                                             "\" is not a corpus: it holds neither of the tables "
                                             "texte and wortliste.");
    }
    deviations = schemaDeviations(db);
  } catch (const DatabaseError& error) {
    // A schema that cannot even be read is damage the check itself would report.
    if (error.kind() != ErrorKind::CorpusDamaged) throw;
    report.problems.emplace_back(error.what());
    return report;
  }
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  const ReadTransaction transaction{db};
  PageProgress pages{db, progress, 0};
  if (progress) {
    pages.pages = countOf(db, "PRAGMA page_count");
    const std::int64_t texts = deviations.empty() ? countOf(db, "SELECT count(*) FROM texte") : 0;
    progress->setMaximum(pages.pages + texts);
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
    if (pages.stopped) throw stopped("The check of the corpus");
    if (error.kind() != ErrorKind::CorpusDamaged) throw;
    report.problems.emplace_back(error.what());
    return report;
  }
  if (progress) {
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    for (; pages.reported < pages.pages; ++pages.reported) progress->step();
  }
  for (std::string& deviation : deviations) {
    if (report.problems.size() < kMostProblems) report.problems.push_back(std::move(deviation));
  }
  // The rows are compared only in a file whose pages and tables are sound: elsewhere the reads
  // would fail or find nothing but the damage already reported.
  try {
    if (report.problems.empty()) checkTokenRows(db, report.problems, kMostProblems, progress);
  } catch (const DatabaseError& error) {
    if (progress) progress->reset();
    if (error.kind() != ErrorKind::CorpusDamaged) throw;
    report.problems.emplace_back(error.what());
    return report;
  } catch (...) {
    if (progress) progress->reset();
    throw;
  }
  if (progress) progress->reset();
  report.sound = report.problems.empty();
  return report;
}

}  // namespace quillory
