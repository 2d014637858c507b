// quillory-cli merge: the real binary, its exit status, its messages and its progress bar.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::readFile;

// Path of a legacy corpus in the source tree. The tests read these files in place, without a copy
// in the scratch folder.
std::string legacy(const std::string& name) {
  return std::string(QUILLORY_TEST_DIR) + "/../corpus/legacy/" + name;
}

class MergeCliTest : public quillory::test::ScratchFolderTest {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs quillory-cli; stderr goes to a pseudo-terminal when `terminal`, else to a file.
  Result run(const std::vector<std::string>& args, bool terminal = false) const {
    if (!terminal) return quillory::test::runCli(args, dir_);
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    // The other end of the terminal can be opened only after grantpt and unlockpt, so both come
    // before ptsname's path is handed to the binary.
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    Result result = quillory::test::runCli(args, dir_, {"", {}, ptsname(master), ""});
    // The master is read only after the binary has ended, so its output must fit in the terminal's
    // buffer. Without O_NONBLOCK the read loop could wait for more output that never comes.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0) result.err.append(buffer, n);
    close(master);
    return result;
  }

  // A corpus holding the texts, each written to a file first and added by its path.
  std::string corpus(const std::string& name, const std::vector<std::string>& texts) {
    // Builds the corpus with the binary's own new and add commands; an empty list of texts leaves
    // a new, empty corpus.
    const std::string file = path(name);
    EXPECT_EQ(run({"new", file}).status, 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The corpus name is part of the text's name, so two corpora in one test do not overwrite
      // each other's sources.
      const std::string source = path(name + "-" + std::to_string(i) + ".txt");
      // The temporary stream is closed at the end of this statement, so the text is on disk before
      // add reads it.
      std::ofstream(source) << texts[i];
      EXPECT_EQ(run({"add", file, source}).status, 0);
    }
    return file;
  }

  // Reads the texts with SQLite directly, not through the binary, and read-only so that looking
  // changes nothing. Sorting by text makes the result independent of the order in which they were
  // added.
  std::vector<std::string> stored(const std::string& corpusFile) const {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    sqlite3_open_v2(corpusFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT txt FROM texte ORDER BY txt", -1, &stmt, nullptr);
    // The pointer from sqlite3_column_text is valid only until the next step, so each text is
    // copied into the vector at once.
    while (sqlite3_step(stmt) == SQLITE_ROW)
      texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // sqlite3_close refuses a connection that still has an open statement, so the statement goes
    // first.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return texts;
  }
};

TEST_F(MergeCliTest, MergesACorpusAndLeavesItUnchanged) {
  const std::string target = corpus("target.crp3", {"eigen"});
  const std::string other = corpus("other.crp3", {"eins", "zwei"});
  const std::string before = readFile(other);
  const Result result = run({"merge", target, other});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");  // no progress bar when stderr is no terminal
  EXPECT_THAT(stored(target), ElementsAre("eigen", "eins", "zwei"));
  EXPECT_EQ(readFile(other), before);
}

TEST_F(MergeCliTest, MergesALegacyCorpusWithAProgressBarOnATerminal) {
  const std::string target = corpus("target.crp3", {});
  // The file yields two texts, hence 2/2 in the bar's last state.
  const Result result = run({"merge", target, legacy("typographic-quotes-p2.pickle")}, true);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("] 2/2"));
  EXPECT_THAT(result.err, ::testing::EndsWith("\r\033[K"));  // the bar is taken away at the end
  EXPECT_THAT(stored(target), ElementsAre("\"Haus\" und \"Maus\"", "'klein' - 'groß'"));
}

TEST_F(MergeCliTest, FailuresAreOneLineAndExitStatusOne) {
  const std::string target = corpus("target.crp3", {"eigen"});
  const std::string text = path("notes.txt");
  std::ofstream(text) << "just a text\n";
  // Each source is paired with words its message must contain. They cover legacy files that are
  // refused, a file that is no corpus, a missing path, a folder and the target itself.
  const std::pair<std::string, std::string> cases[] = {
      {legacy("hostile-global.pickle"), "refused opcode: GLOBAL"},
      {legacy("latin1-string-p1.pickle"), "byte above 127"},
      {text, "could not be merged"},
      {path("missing.crp3"), "No such file or directory"},
      {dir_.string(), "is a folder"},
      {target, "cannot be merged into itself"},
  };
  for (const auto& [other, reason] : cases) {
    // All cases share one target, so the check after each run would also show anything an earlier
    // failure had left behind.
    const Result result = run({"merge", target, other});
    EXPECT_EQ(result.status, 1) << other;
    EXPECT_THAT(result.err, ::testing::StartsWith("quillory-cli merge: ")) << other;
    EXPECT_THAT(result.err, HasSubstr(reason)) << other;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_THAT(stored(target), ElementsAre("eigen")) << other;
  }
  // A missing operand is a usage error and ends with status 2, not 1.
  EXPECT_EQ(run({"merge", target}).status, 2);
}

// A legacy merge is not all or nothing: the run ends with status 1, yet the two entries before the
// broken third one stay in the target.
TEST_F(MergeCliTest, TextsBeforeABrokenLegacyEntryAreKept) {
  const std::string target = corpus("target.crp3", {});
  const Result result = run({"merge", target, legacy("third-lacks-file-p4.pickle")});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("Entry 3 of the legacy corpus file has no \"file\""));
  EXPECT_THAT(stored(target), ElementsAre("eins", "zwei"));
}

}  // namespace
