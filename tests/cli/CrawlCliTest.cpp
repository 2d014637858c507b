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
#include "CliRunner.h"

namespace fs = std::filesystem;
using quillory::testing::LocalHttpServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using Result = quillory::test::CliResult;

// Crawls a handful of pages served by the test itself through the real binary, and checks the exit
// status, both output streams and what ends up in the corpus. Each test starts with its own server
// and its own empty corpus, which has to exist before a crawl can store into it. The result is
// read back by further runs of list and show, while the server's record of requests tells which
// pages were fetched at all.
class CrawlCliTest : public quillory::test::ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    corpus_ = (dir_ / "web.crp3").string();
    ASSERT_EQ(run({"new", corpus_}).status, 0);
  }

  // Runs quillory-cli with the arguments; standard error is a file, so no progress bar is drawn.
  Result run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_);
  }

  std::string list() const { return run({"list", corpus_}).out; }

  // The byte \xe4 in a.html is "ä" in cp1252 but no valid UTF-8. blank.html answers 200 yet holds
  // only a script, so it gives a crawl no text to store.
  LocalHttpServer server{{
      {"/index.html", {200, "<p>Home</p><a href=a.html>A</a><a href=blank.html>B</a>"}},
      {"/a.html", {200, "<p>Page \xe4</p><a href=index.html>home</a>"}},
      {"/blank.html", {200, "<script>x</script>"}},
      {"/c/x.html", {200, "<p>X</p><a href=y.html>Y</a><a href=../a.html>A</a>"}},
      {"/c/y.html", {200, "<p>Y</p><a href=x.html>X</a>"}},
      {"/e/start.html", {200, "<p>Start</p><a href=gone.html>G</a><a href=ok.html>O</a>"}},
      {"/e/gone.html", {404, "<p>Error code: 404</p>"}},
      {"/e/ok.html", {200, "<p>Fine</p>"}},
  }};
  std::string corpus_;
};

TEST_F(CrawlCliTest, OnePageByDefault) {
  const std::string address = server.url("/index.html");
  // Without a scheme, "http://" is put in front.
  const Result result = run({"crawl", corpus_, address.substr(7)});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // The two pages linked from the index are missing here: without --pages the crawl ends after its
  // first page.
  EXPECT_EQ(list(), address + "\n");
  EXPECT_EQ(run({"show", corpus_, address}).out, "Home\n\nA B");
}

TEST_F(CrawlCliTest, ACrawlIsCommittedAlsoWhenItFails) {
  const Result result =
      run({"crawl", corpus_, server.url("/index.html"), "--pages", "5", "--encoding", "cp1252"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // The error comes from blank.html, the second link of the index; the two pages that do have text
  // stay stored although the run ends with 1.
  EXPECT_EQ(result.err, "Error: File not added to database. Text could not be read.\n");
  EXPECT_EQ(list(), server.url("/a.html") + "\n" + server.url("/index.html") + "\n");
  EXPECT_EQ(run({"show", corpus_, server.url("/a.html")}).out, "Page ä\n\nhome");
}

TEST_F(CrawlCliTest, PagesThatAreNoNumberMeanTen) {
  const Result result =
      run({"crawl", corpus_, server.url("/c/x.html"), "--pages=many", "--scope", "subdir"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(list(), server.url("/c/x.html") + "\n" + server.url("/c/y.html") + "\n");
  // x.html links to ../a.html, which lies outside /c/ and is not even requested, and the link from
  // y.html back to x.html causes no second request. With two pages in reach, the limit of ten is
  // not met.
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(CrawlCliTest, PagesWithAnErrorStatusAreSkippedAndCountedOrNotedForOnePage) {
  const Result crawl = run({"crawl", corpus_, server.url("/e/start.html"), "--pages", "5"});
  EXPECT_EQ(crawl.status, 0) << crawl.err;
  EXPECT_EQ(crawl.out, "");
  EXPECT_EQ(crawl.err,
            "quillory-cli crawl: 2 pages stored, 1 skipped: they answered with an error status\n");
  EXPECT_EQ(list(), server.url("/e/ok.html") + "\n" + server.url("/e/start.html") + "\n");

  // Asked for as the only page, the same 404 page is stored with a note instead of being skipped.
  // This run has to follow the list above, which expects it to be absent.
  const Result single = run({"crawl", corpus_, server.url("/e/gone.html")});
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(single.err, "quillory-cli crawl: " + server.url("/e/gone.html") +
                            " answered with the error status 404; its page was added all the "
                            "same\n");
  EXPECT_EQ(run({"show", corpus_, server.url("/e/gone.html")}).out, "Error code: 404");
}

TEST_F(CrawlCliTest, WrongCommandLines) {
  const Result scope = run({"crawl", corpus_, server.url("/a.html"), "--scope", "site"});
  EXPECT_EQ(scope.status, 2);
  EXPECT_THAT(scope.err, HasSubstr("--scope must be \"server\" or \"subdir\""));
  EXPECT_EQ(run({"crawl", corpus_}).status, 2);
  EXPECT_EQ(run({"crawl", corpus_, "a", "b"}).status, 2);
  EXPECT_EQ(run({"crawl", corpus_, "a", "--encoding", "ebcdic"}).status, 2);
  // This command line is well formed, so the missing corpus gives 1, not the 2 of a usage error.
  const Result missing = run({"crawl", (dir_ / "none.crp3").string(), server.url("/a.html")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, StartsWith("quillory-cli crawl: "));
  // Each of these runs fails before anything is fetched.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
