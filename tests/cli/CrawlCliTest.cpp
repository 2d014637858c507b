// quillory-cli crawl: the real binary against a small site served by the test on 127.0.0.1.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../textimport/LocalHttpServer.h"

namespace fs = std::filesystem;
using quillory::testing::LocalHttpServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class CrawlCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillory-crawl-cli-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    corpus_ = (dir_ / "web.crp3").string();
    ASSERT_EQ(run({"new", corpus_}).status, 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs quillory-cli with the arguments; standard error is a file, so no progress bar is drawn.
  Result run(const std::vector<std::string>& args) const {
    const fs::path out = dir_ / ".stdout", err = dir_ / ".stderr";
    const pid_t child = fork();
    if (child == 0) {
      const int fds[] = {open("/dev/null", O_RDONLY),
                         open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                         open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
      for (int i = 0; i < 3; ++i) dup2(fds[i], i);
      std::vector<char*> argv{const_cast<char*>(QUILLORY_CLI)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(QUILLORY_CLI, argv.data());
      _exit(127);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus), readFile(out),
            readFile(err)};
  }

  std::string list() const { return run({"list", corpus_}).out; }

  LocalHttpServer server{{
      {"/index.html", {200, "<p>Home</p><a href=a.html>A</a><a href=blank.html>B</a>"}},
      {"/a.html", {200, "<p>Page \xe4</p><a href=index.html>home</a>"}},
      {"/blank.html", {200, "<script>x</script>"}},
      {"/c/x.html", {200, "<p>X</p><a href=y.html>Y</a><a href=../a.html>A</a>"}},
      {"/c/y.html", {200, "<p>Y</p><a href=x.html>X</a>"}},
  }};
  fs::path dir_;
  std::string corpus_;
};

TEST_F(CrawlCliTest, OnePageByDefault) {
  const std::string address = server.url("/index.html");
  // Without a scheme, "http://" is put in front.
  const Result result = run({"crawl", corpus_, address.substr(7)});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(list(), address + "\n");
  EXPECT_EQ(run({"show", corpus_, address}).out, "Home\n\nA B");
}

TEST_F(CrawlCliTest, ACrawlIsCommittedAlsoWhenItFails) {
  const Result result =
      run({"crawl", corpus_, server.url("/index.html"), "--pages", "5", "--encoding", "cp1252"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Error: File not added to database. Text could not be read.\n");
  EXPECT_EQ(list(), server.url("/a.html") + "\n" + server.url("/index.html") + "\n");
  EXPECT_EQ(run({"show", corpus_, server.url("/a.html")}).out, "Page ä\n\nhome");
}

TEST_F(CrawlCliTest, PagesThatAreNoNumberMeanTen) {
  const Result result =
      run({"crawl", corpus_, server.url("/c/x.html"), "--pages=many", "--scope", "subdir"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(list(), server.url("/c/x.html") + "\n" + server.url("/c/y.html") + "\n");
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CrawlCliTest, WrongCommandLines) {
  const Result scope = run({"crawl", corpus_, server.url("/a.html"), "--scope", "site"});
  EXPECT_EQ(scope.status, 2);
  EXPECT_THAT(scope.err, HasSubstr("--scope must be \"server\" or \"subdir\""));
  EXPECT_EQ(run({"crawl", corpus_}).status, 2);
  EXPECT_EQ(run({"crawl", corpus_, "a", "b"}).status, 2);
  EXPECT_EQ(run({"crawl", corpus_, "a", "--encoding", "ebcdic"}).status, 2);
  const Result missing = run({"crawl", (dir_ / "none.crp3").string(), server.url("/a.html")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, StartsWith("quillory-cli crawl: "));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
