// Ingest benchmark: how fast a corpus is built from a folder of .txt files, next to the limit of
// this design, the raw speed of inserting the same token rows with one prepared statement.
//
//   ingest_bench DIR [WORKDIR]
//
// Phase 1 creates WORKDIR/ingest.crp3, adds every *.txt under DIR (sorted by name) with file_add
// and commits; it reports the time, tokens per second and the peak resident memory so far.
// Phase 2 creates WORKDIR/raw.db with the same token table and inserts the same token rows in one
// transaction with one prepared statement; only the inserts are timed (reading and tokenising the
// files is not). The last line gives the ratio of the two speeds.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus/Korpus.h"
#include "corpus/store/Normaliser.h"
#include "corpus/store/Tokeniser.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::cerr << what << ": " << sqlite3_errmsg(db) << "\n";
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: ingest_bench DIR [WORKDIR]\n";
    return 2;
  }
  const fs::path workdir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  std::vector<fs::path> files;
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(argv[1]))
    if (entry.is_regular_file() && entry.path().extension() == ".txt") {
      files.push_back(entry.path());
      bytes += entry.file_size();
    }
  std::sort(files.begin(), files.end());

  const fs::path corpusPath = workdir / "ingest.crp3";
  fs::remove(corpusPath);
  const auto ingestStart = Clock::now();
  std::int64_t tokens = 0;
  {
    quillory::Korpus korpus;
    korpus.db_new(corpusPath.string());
    for (const fs::path& file : files) korpus.file_add(file.string(), "", "utf_8");
    korpus.db_save();
    tokens = korpus.getDbSize().value_or(std::pair<std::int64_t, std::int64_t>{0, 0}).first;
    korpus.db_close();
  }
  const double ingestSeconds = secondsSince(ingestStart);
  const double ingestPeak = peakMiB();
  std::printf("files            %zu (%.1f MB)\n", files.size(), bytes / 1e6);
  std::printf("tokens           %lld\n", static_cast<long long>(tokens));
  std::printf("ingest           %.2f s, %.0f tokens/s, peak RSS %.0f MiB\n", ingestSeconds,
              tokens / ingestSeconds, ingestPeak);

  const fs::path rawPath = workdir / "raw.db";
  fs::remove(rawPath);
  sqlite3* db = nullptr;
  check(sqlite3_open(rawPath.c_str(), &db), db, "open");
  check(sqlite3_exec(db,
                     "CREATE TABLE wortliste (id INTEGER PRIMARY KEY, wort TEXT, lemma TEXT, pos "
                     "TEXT, txt_id INTEGER); BEGIN",
                     nullptr, nullptr, nullptr),
        db, "create");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO wortliste (wort, txt_id) VALUES (?, ?)", -1, &insert,
                           nullptr),
        db, "prepare");
  double insertSeconds = 0;
  std::int64_t rows = 0;
  std::int64_t textId = 0;
  for (const fs::path& file : files) {
    const std::string text = quillory::normalise(readFile(file));
    const std::vector<std::string_view> words = quillory::tokenise(text);
    ++textId;
    const auto start = Clock::now();
    for (std::string_view word : words) {
      sqlite3_bind_text(insert, 1, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, textId);
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    insertSeconds += secondsSince(start);
    rows += static_cast<std::int64_t>(words.size());
  }
  const auto commitStart = Clock::now();
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  insertSeconds += secondsSince(commitStart);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  fs::remove(rawPath);
  fs::remove(corpusPath);

  std::printf("raw insert       %.2f s, %.0f rows/s (%lld rows)\n", insertSeconds,
              rows / insertSeconds, static_cast<long long>(rows));
  std::printf("ingest / raw     %.0f%%\n",
              100.0 * (tokens / ingestSeconds) / (rows / insertSeconds));
  return 0;
}
