// checkIntegrity: whether a corpus file is sound, with progress by pages and a way to stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/IntegrityCheck.h"
#include "corpus/Korpus.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

// Builds each corpus in the fixture's own temporary directory and hands back only its path. The
// store is closed by then, so checkIntegrity and the raw SQLite handles below open a file that no
// other connection holds.
class IntegrityCheckTest : public ::testing::Test {
 protected:
  // A closed corpus of many pages: texts and their token rows.
  std::string corpus(const std::string& name) {
    const std::string path = dir_.file(name);
    Korpus store;
    store.db_new(path);
    // 40 texts of 500 tokens give 20000 token rows. i * 1000 + j with j below 500 never repeats a
    // number, so the words are all different.
    for (int i = 0; i < 40; ++i) {
      std::string text;
      for (int j = 0; j < 500; ++j) text += "Wort" + std::to_string(i * 1000 + j) + " ";
      store.file_add("text-" + std::to_string(i), text);
    }
    store.db_close();
    return path;
  }

  std::int64_t pageCount(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::int64_t pages = std::stoll(test::scalar(db, "PRAGMA page_count"));
    sqlite3_close(db);
    return pages;
  }

  test::TempDir dir_;
};

TEST_F(IntegrityCheckTest, ASoundCorpusIsSoundAndProgressCountsItsPages) {
  const std::string path = corpus("sound.crp3");
  test::RecordingProgress progress;
  const IntegrityReport report = checkIntegrity(path, &progress);
  EXPECT_TRUE(report.sound);
  EXPECT_TRUE(report.problems.empty());
  const std::int64_t pages = pageCount(path);
  // Needs at least the maximum, one step and the reset; the assertion also keeps front() and
  // back() off an empty vector.
  ASSERT_GE(progress.calls.size(), 3u);
  EXPECT_EQ(progress.calls.front(), "max " + std::to_string(pages));
  EXPECT_EQ(progress.calls.back(), "reset");
  const auto steps = std::count(progress.calls.begin(), progress.calls.end(), "step");
  EXPECT_EQ(steps, pages);
}

TEST_F(IntegrityCheckTest, DamageThatReadsDoNotMeetIsFound) {
  const std::string path = corpus("damaged.crp3");
  {
    // Token rows of a text that does not exist would be consistent for SQLite; a row missing
    // from the index of pfad is not. Changing the key of one index entry around SQLite makes
    // one.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // SQLite numbers pages from 1, so page n starts at (n - 1) * 4096. With a root on page 3 the
    // write below goes to 2 * 4096 + 4095 = 12287, the last byte of that page; entries are packed
    // from the end of a page, so this byte belongs to one of them.
    const std::int64_t root =
        std::stoll(test::scalar(db,
                                "SELECT rootpage FROM sqlite_master WHERE name = "
                                "'sqlite_autoindex_texte_1'"));
    sqlite3_close(db);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((root - 1) * 4096 + 4095);
    file.put('\x7f');
  }
  const IntegrityReport report = checkIntegrity(path);
  EXPECT_FALSE(report.sound);
  ASSERT_FALSE(report.problems.empty());
  EXPECT_THAT(report.problems.front(), HasSubstr("sqlite_autoindex_texte_1"));
}

class StoppingProgress : public test::RecordingProgress {
 public:
  // Asks for the stop from the first query on, so the test does not depend on the size of the
  // corpus.
  bool stopRequested() const override { return true; }
};

TEST_F(IntegrityCheckTest, AStopRequestEndsTheCheck) {
  StoppingProgress progress;
  try {
    checkIntegrity(corpus("stopped.crp3"), &progress);
    ADD_FAILURE() << "the check did not stop";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  // The sink is reset even when the check leaves by an exception.
  EXPECT_EQ(progress.calls.back(), "reset");
}

TEST_F(IntegrityCheckTest, FilesThatAreNoCorpusAreErrors) {
  const std::string text = dir_.file("text.crp3");
  std::ofstream(text) << std::string(200, 'x');
  const std::string extra = corpus("extra.crp3");
  {
    sqlite3* db = nullptr;
    sqlite3_open(extra.c_str(), &db);
    // A view leaves the database sound for SQLite; the file is refused for holding more than a
    // corpus does, with the same kind as the plain text.
    sqlite3_exec(db, "CREATE VIEW v AS SELECT 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  for (const std::string& path : {text, extra}) {
    try {
      checkIntegrity(path);
      ADD_FAILURE() << path;
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::NotACorpus) << path;
    }
  }
}

}  // namespace
}  // namespace quillory
