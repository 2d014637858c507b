// What quillory-cli's file outputs (export-vrt --out, plot --svg/--png) do with the file they are
// given: never write over an input or a corpus, write pipes in place, and clear what killed runs
// left behind.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CliRunner.h"

namespace {

namespace fs = std::filesystem;
using quillory::test::CliResult;
using quillory::test::readFile;
using quillory::test::writeFile;
using ::testing::HasSubstr;

// A reader still waiting at the pipe (because a faulty write replaced it instead of writing into
// it) gets an end of file through the pipe's second name, instead of waiting for ever.
void releaseReader(const std::string& fifo) {
  const int descriptor = ::open((fifo + ".link").c_str(), O_WRONLY | O_NONBLOCK);
  if (descriptor >= 0) ::close(descriptor);
}

class OutputTargetCliTest : public quillory::test::ScratchFolderTest {
 protected:
  CliResult run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string corpus() const {
    return quillory::test::corpusWith(dir_, {{"a.txt", "Ein Haus. Das Haus."}},
                                      [this](const auto& args) { return run(args); });
  }
};

// Every command that writes a file, given the file to write as {OUT}.
std::vector<std::vector<std::string>> outputCommands(const std::string& corpus) {
  std::vector<std::vector<std::string>> commands = {{"export-vrt", corpus, "--out", "{OUT}"}};
#ifdef QUILLORY_CLI_DRAWS
  commands.push_back({"plot", corpus, "Haus", "--svg", "{OUT}"});
  commands.push_back({"plot", corpus, "Haus", "--png", "{OUT}"});
#endif
  return commands;
}

std::vector<std::string> withOutput(std::vector<std::string> command, const std::string& out) {
  for (std::string& arg : command) {
    if (arg == "{OUT}") arg = out;
  }
  return command;
}

TEST_F(OutputTargetCliTest, AnOutputThatIsTheCorpusOrAnyCorpusIsRefusedAndLeftAsItWas) {
  const std::string c = corpus();
  const std::string other = path("other.crp3");
  ASSERT_EQ(run({"new", other}).status, 0);
  fs::create_directory(dir_ / "sub");
  fs::create_hard_link(c, dir_ / "hard.crp3");
  fs::create_symlink(c, dir_ / "link.out");
  const std::string corpusBytes = readFile(c);
  const std::string otherBytes = readFile(other);
  // The corpus under other spellings, through links, and another corpus.
  const std::vector<std::string> targets = {
      c, path("sub/../c.crp3"), path("./c.crp3"), path("hard.crp3"), path("link.out"), other};
  for (const std::vector<std::string>& command : outputCommands(c)) {
    for (const std::string& target : targets) {
      SCOPED_TRACE(command[0] + " " + command.back() + " " + target);
      const CliResult refused = run(withOutput(command, target));
      EXPECT_NE(refused.status, 0);
      EXPECT_THAT(refused.err, HasSubstr(target));
      EXPECT_EQ(readFile(c), corpusBytes);
      EXPECT_EQ(readFile(other), otherBytes);
    }
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.out"));
  EXPECT_EQ(run({"info", c}).status, 0);
}

TEST_F(OutputTargetCliTest, APipeIsWrittenInPlaceAndAFolderIsRefused) {
  const std::string c = corpus();
  for (const std::vector<std::string>& command : outputCommands(c)) {
    SCOPED_TRACE(command[0] + " " + command.back());
    const std::string fifo = path("pipe");
    fs::remove(fifo);
    fs::remove(fifo + ".link");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_hard_link(fifo, fifo + ".link");
    std::string received;
    std::thread reader([&] { received = readFile(fifo); });
    const CliResult written = run(withOutput(command, fifo));
    releaseReader(fifo);
    reader.join();
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_FALSE(received.empty());
    EXPECT_TRUE(fs::is_fifo(fifo));

    const CliResult folder = run(withOutput(command, dir_.string()));
    EXPECT_EQ(folder.status, 1);
    EXPECT_THAT(folder.err, HasSubstr("it is a folder"));
  }
}

// /dev/stdout names no path when standard output is a pipe (its link reads "pipe:[N]"): the
// export goes into the pipe.
TEST_F(OutputTargetCliTest, StandardOutputAsTheOutputWorksAlsoWhenItIsAPipe) {
  const std::string c = corpus();
  const std::string command =
      std::string(QUILLORY_CLI) + " export-vrt '" + c + "' --out /dev/stdout";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string received;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    received.append(buffer, got);
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_THAT(received, HasSubstr("Haus\n"));
  EXPECT_THAT(received, HasSubstr("</text>\n"));
}

pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(OutputTargetCliTest, TheNextWriteRemovesWhatKilledRunsLeftBeside) {
  const std::string c = corpus();
  const std::string dead = std::to_string(endedProcess());
  const std::string out = path("c.vrt");
  writeFile(out + ".tmp-" + dead + "-0", "half an export");
  writeFile(c + ".new-" + dead, "half a corpus");
  writeFile(c + ".new-" + dead + "-journal", "its journal");
  ASSERT_EQ(run({"export-vrt", c, "--out", out}).status, 0);
  EXPECT_FALSE(fs::exists(out + ".tmp-" + dead + "-0"));
  // Any later command on the corpus clears what a killed `new` left, not only the next `new`.
  EXPECT_FALSE(fs::exists(c + ".new-" + dead));
  EXPECT_FALSE(fs::exists(c + ".new-" + dead + "-journal"));
  EXPECT_THAT(readFile(out), HasSubstr("Haus"));
}

}  // namespace
