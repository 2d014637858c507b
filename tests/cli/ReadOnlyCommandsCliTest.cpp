// quillory-cli's commands that only read a corpus never write its file, whatever journal mode the
// file keeps.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "CliRunner.h"

namespace {

using quillory::test::CliResult;
using quillory::test::readFile;

// Checks that commands which only read a corpus leave its file byte for byte as it was, even in
// SQLite's WAL mode. The test builds a corpus, switches it to WAL through SQLite directly, takes a
// copy of the bytes and compares the file with it after each command.
class ReadOnlyCommandsCliTest : public quillory::test::ScratchFolderTest {
 protected:
  CliResult run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_);
  }
};

// Opens the file read-only so that asking for the mode cannot change it. WAL mode is stored in the
// file, so a new connection sees it.
std::string journalMode(const std::string& corpus) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(corpus.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
  // The text belongs to the statement, so it is copied into mode before sqlite3_finalize frees it.
  std::string mode = sqlite3_step(statement) == SQLITE_ROW
                         ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))
                         : "";
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return mode;
}

TEST_F(ReadOnlyCommandsCliTest, ReadingACorpusInWalModeLeavesItsFileAsItWas) {
  const std::string corpus = quillory::test::corpusWith(
      dir_, {{"a.txt", "Ein Haus. Das Haus steht."}, {"b.txt", "Kein Haus."}},
      [this](const auto& args) { return run(args); });
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(corpus.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  // The connection must be closed before the bytes are read: closing the last one moves the WAL's
  // content into the main file.
  sqlite3_close(db);
  ASSERT_EQ(journalMode(corpus), "wal");
  const std::string before = readFile(corpus);
  const std::vector<std::vector<std::string>> readers = {
      {"freq", corpus},
      {"conc", corpus, "Haus"},
      {"cite", corpus, "Haus", "1"},
      {"info", corpus},
      {"list", corpus},
      {"show", corpus, (dir_ / "a.txt").string()},
      {"colloc", corpus, "Haus"},
      {"ngrams", corpus},
      {"export-vrt", corpus},
      {"plot", corpus, "Haus"}};
  for (const std::vector<std::string>& command : readers) {
    const CliResult result = run(command);
    EXPECT_EQ(result.status, 0) << command[0] << ": " << result.err;
    EXPECT_EQ(readFile(corpus), before) << command[0] << " wrote the corpus";
  }
  EXPECT_EQ(journalMode(corpus), "wal");
  // A command that changes the corpus still may.
  EXPECT_EQ(run({"remove", corpus, (dir_ / "b.txt").string()}).status, 0);
  // Also shows that the comparison can notice a change. readFile sees only the main file, so the
  // removal must have reached it by the time the command ends.
  EXPECT_NE(readFile(corpus), before);
}

}  // namespace
