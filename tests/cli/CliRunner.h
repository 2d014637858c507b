// Running the real quillory-cli binary from a test: its exit status, stdout and stderr.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace quillory::test {

namespace fs = std::filesystem;

struct CliResult {
  int status = -1;  // the exit status, or 128 + the signal that ended the program
  std::string out;
  std::string err;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

struct CliRun {
  std::string input;                                             // standard input
  std::vector<std::pair<std::string, std::string>> environment;  // set in the child
  std::string stderrDevice;  // when set, stderr goes there (a pseudo-terminal) and err stays empty
  std::string stdoutDevice;  // when set, stdout goes there (/dev/full) and out stays empty
  // Run as the user "nobody" when the test runs as root, to whom file modes forbid nothing.
  bool unprivileged = false;
  // When not zero, no file can grow beyond this many bytes in the child (writes fail as on a
  // full disk).
  rlim_t fileSizeLimit = 0;
};

// Runs quillory-cli with `args` in workingFolder (when not empty; else in the test's own); the
// capture files live in `scratch`.
inline CliResult runCli(const std::vector<std::string>& args, const fs::path& scratch,
                        const CliRun& how = {}, const fs::path& workingFolder = {}) {
  const fs::path in = scratch / ".stdin", out = scratch / ".stdout", err = scratch / ".stderr";
  writeFile(in, how.input);
  // "nobody" may be unable to reach the build tree (a checkout inside a private folder), so an
  // unprivileged run starts a copy of the program in the scratch folder.
  const bool asNobody = how.unprivileged && geteuid() == 0;
  const std::string program = asNobody ? (scratch / ".quillory-cli").string() : QUILLORY_CLI;
  if (asNobody) fs::copy_file(QUILLORY_CLI, program, fs::copy_options::overwrite_existing);
  const pid_t child = fork();
  if (child == 0) {
    const int fds[] = {
        open(in.c_str(), O_RDONLY),
        how.stdoutDevice.empty() ? open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                 : open(how.stdoutDevice.c_str(), O_WRONLY | O_NOCTTY),
        how.stderrDevice.empty() ? open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                 : open(how.stderrDevice.c_str(), O_WRONLY | O_NOCTTY)};
    for (int i = 0; i < 3; ++i) dup2(fds[i], i);
    for (const auto& [name, value] : how.environment) setenv(name.c_str(), value.c_str(), 1);
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) _exit(126);
    if (how.fileSizeLimit != 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead of killing
      const rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  CliResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (how.stdoutDevice.empty()) result.out = readFile(out);
  if (how.stderrDevice.empty()) result.err = readFile(err);
  return result;
}

// A corpus "c.crp3" in folder holding the given texts, each written to a file of its name there
// first and added by quillory-cli through run (which runs it with the given arguments).
inline std::string corpusWith(
    const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& texts,
    const std::function<CliResult(const std::vector<std::string>&)>& run) {
  const std::string corpus = (folder / "c.crp3").string();
  EXPECT_EQ(run({"new", corpus}).status, 0);
  if (texts.empty()) return corpus;
  std::vector<std::string> args{"add", corpus};
  for (const auto& [name, content] : texts) {
    writeFile(folder / name, content);
    args.push_back((folder / name).string());
  }
  const CliResult added = run(args);
  EXPECT_EQ(added.status, 0) << added.err;
  return corpus;
}

// A test with a scratch folder of its own, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillory-cli-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

}  // namespace quillory::test
