// quillory-cli and the corpus file itself: locks, interrupted changes that need write access,
// damage and its check, replacing a corpus with `new`, and a disk that runs full during `add`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::CliRun;
using quillory::test::writeFile;

// Runs sql on the database at path, in a child process that ends without committing or closing:
// the change is left half-way in the file, with a hot journal beside it. A cache of one page
// makes SQLite spill changed pages into the file long before any commit.
void leaveInterruptedChange(const std::string& path, const std::string& sql) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) _exit(2);
    const std::string change = "PRAGMA cache_size=1; BEGIN; " + sql;
    _exit(sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(fs::exists(path + "-journal"));
}

// A change that rewrites most pages of a corpus.
constexpr const char* kLargeChange =
    "DELETE FROM wortliste; UPDATE texte SET txt = hex(randomblob(20000)); "
    "INSERT INTO wortliste (wort, txt_id) SELECT 'x' || i, 1 FROM (WITH RECURSIVE n(i) AS "
    "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) SELECT i FROM n); "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
    "INSERT INTO texte (pfad, txt) SELECT 'junk' || i, hex(randomblob(5000)) FROM n";

class CorpusFileCliTest : public quillory::test::ScratchFolderTest {
 protected:
  fs::path path(const std::string& name) const { return dir_ / name; }

  Result run(const std::vector<std::string>& args, const CliRun& how = {}) const {
    return quillory::test::runCli(args, dir_, how);
  }

  // A corpus in folder (below the scratch folder) holding one text per word, each in a .txt file
  // of its own name in the scratch folder.
  std::string corpusWith(const std::vector<std::string>& words, const std::string& folder = ".") {
    fs::create_directories(path(folder));
    const std::string corpus = (path(folder) / "c.crp3").lexically_normal().string();
    EXPECT_EQ(run({"new", corpus}).status, 0);
    for (const std::string& word : words) {
      writeFile(path(word + ".txt"), word + " " + word);
      EXPECT_EQ(run({"add", corpus, path(word + ".txt")}).status, 0);
    }
    return corpus;
  }

  std::string listed(const std::string& corpus) const { return run({"list", corpus}).out; }
};

TEST_F(CorpusFileCliTest, ACorpusLockedByAnotherProgramSaysSo) {
  const std::string corpus = corpusWith({"eins"});
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(corpus.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list", corpus},
                                               {"add", corpus, path("eins.txt")},
                                               {"check", corpus}}) {
    const Result result = run(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_THAT(result.err, AllOf(HasSubstr("locked by another program"), HasSubstr("try again"),
                                  Not(HasSubstr("not a corpus"))))
        << args[0];
  }
  sqlite3_close(other);
  EXPECT_EQ(listed(corpus), path("eins.txt").string() + "\n");
}

// Without write access an interrupted change cannot be rolled back, and a writable corpus in a
// read-only folder cannot be changed: the message says which access is missing.
TEST_F(CorpusFileCliTest, MissingWriteAccessIsNamed) {
  struct Case {
    const char* name;
    bool interrupted;
    mode_t fileMode;
    mode_t journalMode;
    mode_t folderMode;
    const char* command;
    const char* reason;
  };
  const Case cases[] = {
      {"read-only-file", true, 0444, 0666, 0777, "list", "needs write access to the corpus file"},
      {"read-only-journal", true, 0666, 0444, 0777, "list", "needs write access to its journal"},
      {"read-only-folder", true, 0666, 0666, 0555, "list",
       "the folder of the corpus must be writable"},
      {"plain-read-only-folder", false, 0666, 0, 0555, "add", "the folder must be writable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string corpus = corpusWith({"eins"}, c.name);
    if (c.interrupted) leaveInterruptedChange(corpus, kLargeChange);
    fs::permissions(corpus, static_cast<fs::perms>(c.fileMode));
    if (c.interrupted) fs::permissions(corpus + "-journal", static_cast<fs::perms>(c.journalMode));
    fs::permissions(path(c.name), static_cast<fs::perms>(c.folderMode));
    CliRun unprivileged;
    unprivileged.unprivileged = true;
    std::vector<std::string> args{c.command, corpus};
    if (args[0] == "add") args.push_back(path("eins.txt"));
    const Result result = run(args, unprivileged);
    fs::permissions(path(c.name), fs::perms::owner_all);
    fs::permissions(corpus, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, AllOf(HasSubstr(c.reason), Not(HasSubstr("not a corpus"))));
    // With write access back, the interrupted change is rolled back and the corpus is sound.
    EXPECT_EQ(run({"check", corpus}).out, "The corpus is sound.\n");
    EXPECT_EQ(run({"list", corpus}).out, path("eins.txt").string() + "\n");
  }
}

// Overwrites one byte of the file at path.
void setByte(const std::string& path, std::int64_t offset, char value) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  file.put(value);
}

// The first byte of the page where the b-tree of `object` starts (its page type).
std::int64_t rootPageOffset(const std::string& corpus, const std::string& object) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(corpus.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(db,
                     ("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                      "sqlite_master WHERE name='" +
                      object + "'")
                         .c_str(),
                     -1, &query, nullptr);
  std::int64_t offset = -1;
  if (sqlite3_step(query) == SQLITE_ROW)
    offset = (sqlite3_column_int64(query, 0) - 1) * sqlite3_column_int64(query, 1);
  sqlite3_finalize(query);
  sqlite3_close(db);
  return offset;
}

TEST_F(CorpusFileCliTest, CheckSaysWhetherTheCorpusIsSound) {
  const std::string corpus = corpusWith({"eins", "zwei"});
  const Result sound = run({"check", corpus});
  EXPECT_EQ(sound.status, 0) << sound.err;
  EXPECT_EQ(sound.out, "The corpus is sound.\n");

  // The index of pfad loses the end of its last cell: every read by name still works, and
  // only the check of the whole file finds that the index no longer matches the table.
  const std::int64_t index = rootPageOffset(corpus, "sqlite_autoindex_texte_1");
  ASSERT_GT(index, 0);
  setByte(corpus, index + 4096 - 1, '\x7f');
  EXPECT_EQ(run({"list", corpus}).status, 0) << "the damage does not show on a plain read";
  const Result damaged = run({"check", corpus});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_THAT(damaged.out, HasSubstr("The corpus file is damaged.\n"));
  EXPECT_THAT(damaged.out, HasSubstr("sqlite_autoindex_texte_1"));

  // A read that meets the damage says so.
  const std::string broken = corpusWith({"drei"}, "broken");
  setByte(broken, rootPageOffset(broken, "texte"), '\x42');  // no valid page type
  const Result read = run({"show", broken, path("drei.txt")});
  EXPECT_EQ(read.status, 1);
  EXPECT_THAT(read.err, HasSubstr("The corpus file is damaged."));
  EXPECT_EQ(run({"check", broken}).status, 1);

  writeFile(path("text.crp3"), "This is no database but a text long enough to fill a header.\n");
  const Result noCorpus = run({"check", path("text.crp3")});
  EXPECT_EQ(noCorpus.status, 1);
  EXPECT_EQ(noCorpus.out, "");
  EXPECT_THAT(noCorpus.err, HasSubstr("not an SQLite database"));
}

// `new` over a corpus with an interrupted change, killed just before it renames the new file
// over the old one: the old corpus must still be sound and hold its last commit.
TEST_F(CorpusFileCliTest, NewKilledBeforeItsRenameLeavesTheOldCorpusSound) {
  if (system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is needed";
  const std::string corpus = corpusWith({"eins"});
  // Enough committed pages that the interrupted change overwrites some of them in the file.
  std::string many;
  for (int i = 0; i < 30000; ++i) many += "wort" + std::to_string(i) + " ";
  writeFile(path("many.txt"), many);
  ASSERT_EQ(run({"add", corpus, path("many.txt")}).status, 0);
  const std::string committed = listed(corpus);
  leaveInterruptedChange(corpus, kLargeChange);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execlp("strace", "strace", "-f", "-qq", "-o", "/dev/null", "-e",
           "trace=rename,renameat,renameat2", "-e",
           "inject=rename,renameat,renameat2:signal=SIGKILL", QUILLORY_CLI, "new", corpus.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "strace cannot run";
  // The run was killed at its rename: its new file is left behind.
  const auto leftBehind = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      count += entry.path().filename().string().starts_with("c.crp3.new-");
    return count;
  };
  ASSERT_EQ(leftBehind(), 1) << "strace status " << status;

  EXPECT_EQ(run({"check", corpus}).out, "The corpus is sound.\n");
  EXPECT_EQ(listed(corpus), committed);

  const Result replaced = run({"new", corpus});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(listed(corpus), "");
  EXPECT_FALSE(fs::exists(corpus + "-journal"));
  EXPECT_EQ(leftBehind(), 0);
}

TEST_F(CorpusFileCliTest, NewRemovesWhatKilledRunsLeftBehind) {
  const std::string corpus = corpusWith({});
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string stale = corpus + ".new-" + std::to_string(ended);
  const std::string running = corpus + ".new-" + std::to_string(getpid());
  const std::string unrelated = corpus + ".new-notes";
  for (const std::string& file : {stale, stale + "-journal", running, unrelated})
    writeFile(file, "left over");

  ASSERT_EQ(run({"new", corpus}).status, 0);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(stale + "-journal"));
  EXPECT_TRUE(fs::exists(running)) << "its process still runs";
  EXPECT_TRUE(fs::exists(unrelated));
}

// A disk that runs full while the second source is added: SQLite takes back the whole open
// transaction, and with it the first source. Both are named; the third is stored.
TEST_F(CorpusFileCliTest, AFullDiskNamesEverySourceThatIsNotStored) {
  const std::string corpus = corpusWith({});
  writeFile(path("a.txt"), "erste Quelle");
  std::string large;
  for (int i = 0; large.size() < 3'000'000; ++i) large += "Wort" + std::to_string(i) + " ";
  writeFile(path("b.txt"), large);
  writeFile(path("c.txt"), "dritte Quelle");

  CliRun smallDisk;
  smallDisk.fileSizeLimit = 1'000'000;
  const Result added = run({"add", corpus, path("a.txt"), path("b.txt"), path("c.txt")}, smallDisk);
  EXPECT_EQ(added.status, 1);
  EXPECT_THAT(added.err, HasSubstr(path("b.txt").string() + ": "));
  EXPECT_THAT(added.err, HasSubstr(path("a.txt").string() + ": not stored"));
  EXPECT_THAT(added.err, Not(HasSubstr(path("c.txt").string())));
  EXPECT_EQ(listed(corpus), path("c.txt").string() + "\n");
}

}  // namespace
