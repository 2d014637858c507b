// A process killed in the middle of adding texts leaves a corpus that holds exactly its last
// commit: the rollback journal on disk undoes what had already reached the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CorpusTestSupport.h"
#include "corpus/Korpus.h"

namespace quillory {
namespace {

using ::testing::ElementsAre;

// A text of `tokens` tokens, different for every seed.
std::string textOf(int seed, int tokens) {
  static const char* const words[] = {"Haus",  "Maus", "und",  "der",  "Straße", "über",
                                      "klein", "groß", "Wort", "Satz", "Buch",   "Seite"};
  std::string text;
  unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
  for (int i = 0; i < tokens; ++i) {
    state = state * 1103515245u + 12345u;
    text += words[(state >> 16) % 12];
    text += (i % 17 == 16) ? ".\n" : " ";
  }
  return text;
}

constexpr int kTokensPerText = 3000;
constexpr int kTextsBeforeSignal = 20;

// The child adds texts to the corpus at path without ever committing, tells the parent through
// signalFd after kTextsBeforeSignal of them and goes on adding until it is killed.
[[noreturn]] void addUntilKilled(const std::string& path, int signalFd) {
  try {
    Korpus k;
    k.db_open(path);
    // With a page cache of 10 pages SQLite has to spill changed pages into the corpus file long
    // before any commit, so that the kill finds the file itself half-changed, not only the cache.
    if (!k.db || sqlite3_exec(k.db, "PRAGMA cache_size=10", nullptr, nullptr, nullptr) != SQLITE_OK)
      _exit(3);
    for (int i = 0; i < 100000; ++i) {
      k.file_add("neu-" + std::to_string(i), textOf(1000 + i, kTokensPerText));
      if (i + 1 == kTextsBeforeSignal && write(signalFd, "x", 1) != 1) _exit(4);
    }
  } catch (...) {
    _exit(5);
  }
  _exit(6);  // never reached in time: the parent kills long before
}

TEST(CrashSafetyTest, KilledWhileAddingLeavesExactlyTheLastCommit) {
  test::TempDir dir;
  const std::string path = dir.file("k.crp3");
  const std::string journal = path + "-journal";
  {
    Korpus k;
    k.db_new(path);
    for (int i = 1; i <= 3; ++i) k.file_add("fest-" + std::to_string(i), textOf(i, 500 * i));
    k.db_close();
  }
  const auto committedSize = std::filesystem::file_size(path);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    addUntilKilled(path, pipeFds[1]);
  }
  close(pipeFds[1]);
  char signal = 0;
  const ssize_t got = read(pipeFds[0], &signal, 1);
  close(pipeFds[0]);
  // The precondition of the test: a transaction is half-way into the file.
  const bool journalBeforeKill = std::filesystem::exists(journal);
  const auto sizeBeforeKill = std::filesystem::file_size(path);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(got, 1) << "the child ended early with status " << status;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(journalBeforeKill);
  EXPECT_GT(sizeBeforeKill, committedSize) << "changed pages had reached the corpus file";

  std::ostringstream diagnostics;
  Korpus::setDiagnostics(diagnostics);
  Korpus k;
  k.db_open(path);
  Korpus::setDiagnostics(std::cout);
  ASSERT_NE(k.db, nullptr) << diagnostics.str();
  EXPECT_FALSE(std::filesystem::exists(journal)) << "opening rolled the journal back";
  EXPECT_EQ(test::scalar(k.db, "PRAGMA integrity_check"), "ok");
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("fest-1", "fest-2", "fest-3"));
  EXPECT_EQ(k.getDbSize()->first, 3000);
  EXPECT_EQ(test::scalar(k.db, "SELECT count(*) FROM wortliste"), "3000");
  EXPECT_EQ(test::scalar(k.db,
                         "SELECT count(*) FROM wortliste WHERE txt_id NOT IN (SELECT id "
                         "FROM texte)"),
            "0");
  EXPECT_EQ(k.file_get("fest-2"), textOf(2, 1000));
  EXPECT_EQ(std::filesystem::file_size(path), committedSize);
}

}  // namespace
}  // namespace quillory
