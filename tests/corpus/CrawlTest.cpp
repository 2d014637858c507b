// The crawl (Korpus::crawlWeb) and the web dialog's rules (WebImport), against a small site served
// by the test itself on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../textimport/LocalHttpServer.h"
#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/intake/WebImport.h"

namespace quillory {
namespace {

using test::RecordingProgress;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing::LocalHttpServer;
using testing::Page;

// Runs crawls and single-page harvests against an HTTP server inside the test process and compares
// three records of each run: the requests the server saw, the addresses and texts the corpus
// holds, and the progress calls. Requests are compared in the order they were made, stored
// addresses in sorted order, so one run is checked both for its route and for its result. The
// CrawlTest fixture joins the server, a temporary folder, a progress recorder and a corpus that
// reports to it; CrawlScopeTest adds two servers outside the allowed scope. The last two tests
// check how typed fields become a request and need no server.
const std::string kBlank = "<html><head><script>var x;</script></head><body> </body></html>";

class CrawlTest : public ::testing::Test {
 protected:
  void SetUp() override { korpus.db_new(dir.file("web.crp3")); }

  // The corpus lists its addresses sorted, so this says which pages were kept but not in which
  // order they were fetched.
  std::vector<std::string> stored() { return korpus.getDbFileNames(); }
  // The site's addresses, sorted as the corpus lists them.
  std::vector<std::string> urls(std::vector<std::string> targets) const {
    // An empty target gives the bare server address, which is stored apart from "/" although both
    // are requested as "/".
    for (std::string& target : targets) target = server.url(target);
    std::sort(targets.begin(), targets.end());
    return targets;
  }

  // Maps each request target to its status, body, redirect address and a flag for a request that
  // is left unanswered. Some pages exist only to expose a wrong turn: /c.html is linked only with
  // a fragment, and /deep/next.html is reached only if links are resolved against the redirect's
  // destination. Targets are keyed as they are requested, hence /M%C3%A4rz.html in percent-encoded
  // UTF-8.
  LocalHttpServer server{{
      {"/index.html",
       {200,
        "<title>Start</title><a href=a.html>A</a><a href=sub/b.html>B</a><a href=a.html>A</a>"
        "<a href=\"http://localhost/elsewhere.html\">other server</a>"
        "<a href=c.html#part>part</a><a href=#top>top</a><a href=sub/>sub/</a><a href=sub>sub</a>"
        "<a href=\"https://127.0.0.1/secure.html\">https</a><a href=\"{root}\">bare</a>"
        "<a href=missing.html>404</a><a href=redirect>moved</a><a href=notes.txt>notes</a>"}},
      {"/", {200, "<p>Root</p>"}},
      {"/a.html", {200, "<p>Page A</p><a href=index.html>home</a><a href=a.html>self</a>"}},
      {"/sub/b.html", {200, "<p>Page B</p><a href=c.html>C</a><a href=../a.html>A</a>"}},
      {"/sub/c.html", {200, "<p>Page C</p>"}},
      {"/c.html", {200, "<p>never fetched</p>"}},
      {"/sub/", {200, "<p>Sub with slash</p>"}},
      {"/sub", {200, "<p>Sub without slash</p>"}},
      {"/redirect", {302, "", "/deep/target.html"}},
      {"/deep/target.html", {200, "<p>Target</p><a href=next.html>next</a>"}},
      {"/next.html", {200, "<p>Next</p>"}},
      {"/deep/next.html", {200, "<p>wrong base</p>"}},
      {"/notes.txt", {200, "plain notes"}},
      {"/lonely.html", {200, "<p>Lonely</p><a href=\"http://localhost/x.html\">x</a>"}},
      {"/sub/q.html", {200, "<p>Q</p><a href=\"{root}/elsewhere.html?from={root}/sub/\">q</a>"}},
      {"/elsewhere.html", {200, "<p>Elsewhere</p>"}},
      {"/many.html",
       {200, "<p>Many</p>" +
                 [] {
                   // Ten copies of one link under a limit of 50 show that repeats neither cause
                   // requests nor count as pages.
                   std::string links;
                   for (int i = 0; i < 10; ++i) links += "<a href=x.html>x</a>";
                   return links;
                 }()}},
      {"/x.html", {200, "<p>X</p>"}},
      {"/chain.html",
       {200, "<p>Chain</p><a href=p1.html>1</a><a href=blank.html>2</a><a href=p3.html>3</a>"}},
      {"/p1.html", {200, "<p>One</p>"}},
      {"/blank.html", {200, kBlank}},
      {"/p3.html", {200, "<p>Three</p>"}},
      {"/cp1252.html",
       {200, "<meta charset=\"windows-1252\"><p>M\xe4rz</p><a href=\"M\xe4rz.html\">m</a>"}},
      {"/M%C3%A4rz.html", {200, "<p>Spring</p>"}},
      {"/errors.html",
       {200,
        "<p>Errors</p><a href=gone.html>gone</a><a href=fails.html>fails</a>"
        "<a href=p1.html>one</a><a href=p3.html>three</a>"}},
      {"/gone.html", {410, "<p>Gone</p><a href=x.html>x</a>"}},
      {"/fails.html", {503, "<p>Error code: 503</p>"}},
      {"/waits.html",
       {200,
        "<p>Waits</p><a href=p1.html>one</a><a href=slow.html>slow</a>"
        "<a href=p3.html>three</a>"}},
      {"/slow.html", {200, "", "", true}},
  }};
  // Members are destroyed in reverse order, so declaring the folder before the corpus means the
  // corpus object is gone before its folder is removed.
  test::TempDir dir;
  RecordingProgress progress;
  // Takes the address of the recorder, which therefore has to be declared earlier and outlive the
  // corpus.
  Korpus korpus{&progress};
};

TEST_F(CrawlTest, BreadthFirstOnTheServerFollowingOnlyLinksThatQualify) {
  // Not followed: another server, links with "#", https on an http crawl. Repeats are skipped;
  // "sub" and "sub/" are two pages, and so are the bare server address and "/"; links of the
  // redirected page resolve against the address asked for (/redirect), not /deep/target.html.
  // The page that answers 404 is neither stored nor counted.
  const CrawlOutcome outcome = korpus.crawlWeb(server.url("/index.html"), 100, "server");
  // The links of the start page come first, in the order they stand there. /sub/c.html, found on
  // the third page, waits until they are done, and /next.html, found on the redirected page, comes
  // after it. /deep/target.html is listed because the server sees the second hop of a redirect as
  // a request of its own.
  EXPECT_THAT(
      server.targets(),
      ElementsAre("/index.html", "/a.html", "/sub/b.html", "/sub/", "/sub", "/", "/missing.html",
                  "/redirect", "/deep/target.html", "/notes.txt", "/sub/c.html", "/next.html"));
  // The redirected page is kept once, under the address asked for, so /deep/target.html is not
  // among the stored names.
  EXPECT_EQ(stored(), urls({"/index.html", "/a.html", "/sub/b.html", "/sub/", "/sub", "",
                            "/redirect", "/notes.txt", "/sub/c.html", "/next.html"}));
  EXPECT_EQ(korpus.file_get(server.url("")), "Root");
  // Twelve requests give ten pages: the 404 answer and the second hop of the redirect add none.
  EXPECT_EQ(outcome.stored, 10u);
  EXPECT_EQ(outcome.skippedErrorPages, 1u);
  EXPECT_FALSE(outcome.stopped);
  for (const auto& request : server.requests())
    EXPECT_EQ(request.host, server.root().substr(7)) << request.target;
  EXPECT_EQ(korpus.file_get(server.url("/redirect")), "Target\n\nnext");
  // The words of a link stay in the stored text whether or not the link was followed.
  EXPECT_EQ(korpus.file_get(server.url("/index.html")),
            "Start\n\nA B A other server part top sub/ sub https bare 404 moved notes");
  // The maximum is the limit that was asked for, not the number of pages found, so the bar may end
  // early: here after 10 steps of 100.
  EXPECT_EQ(progress.calls.front(), "max 100");
  EXPECT_EQ(std::count(progress.calls.begin(), progress.calls.end(), "step"), 10);
  EXPECT_EQ(progress.calls.back(), "reset");
}

TEST_F(CrawlTest, TheCountEndsTheCrawl) {
  // The start page counts towards the limit, which leaves room for the first two of its links.
  korpus.crawlWeb(server.url("/index.html"), 3, "server");
  EXPECT_EQ(stored(), urls({"/index.html", "/a.html", "/sub/b.html"}));
  EXPECT_THAT(progress.calls, ElementsAre("max 3", "step", "step", "step", "reset"));
}

TEST_F(CrawlTest, SubdirStaysBelowTheStartFolder) {
  // The scope is the folder /sub/ of the start page. The link c.html resolves into it, while
  // ../a.html resolves to /a.html and is left out.
  korpus.crawlWeb(server.url("/sub/b.html"), 10, "subdir");
  EXPECT_EQ(stored(), urls({"/sub/b.html", "/sub/c.html"}));
}

TEST_F(CrawlTest, ABaseAddressInsideTheQueryIsNotEnough) {
  // The link's path is /elsewhere.html and only its query holds the address of /sub/, so the scope
  // has to match at the start of an address and not just somewhere in it.
  korpus.crawlWeb(server.url("/sub/q.html"), 10, "subdir");
  EXPECT_THAT(stored(), ElementsAre(server.url("/sub/q.html")));
  EXPECT_THAT(server.targets(), ElementsAre("/sub/q.html"));
}

// Other servers on this machine that links and redirects of the site try to lead the crawl to;
// they must see no request at all.
class CrawlScopeTest : public CrawlTest {
 protected:
  LocalHttpServer otherPort{{{"/", {200, "<p>other port</p>"}}}};
  // Listens on a second loopback address, so that the host differs as well.
  LocalHttpServer otherHost{{{"/", {200, "<p>other host</p>"}}}, "127.0.0.2"};

  // Links to the other servers that carry the start address in their query, path, user name or
  // password; links that stay on the site in other spellings.
  std::string startPage() const {
    // The scheme is cut off so that a user name or password can be put between it and the host.
    const std::string hostAndPort = otherHost.root().substr(7);
    // The first five links lead to the other servers and away.html gets there by a redirect; the
    // rest stay on the site. /dir/../up.html and its percent-encoded twin climb out of the start
    // folder, and /dirt.html shares the letters "/dir" without lying in that folder.
    const std::vector<std::string> hrefs = {
        otherPort.url("/?x={root}/dir/start.html"),
        otherPort.url("/{root}/dir/"),
        "http://user@" + hostAndPort + "/?{root}/dir/",
        "http://user:pw@" + hostAndPort + "/{root}/dir/",
        otherHost.url("/dir/start.html?{root}/dir/"),
        "away.html",
        "moved.html",
        "/dir/../up.html",
        "/dir/%2e%2e/up.html",
        "{root}/dir/more.html",
        "/dirt.html",
    };
    std::string page = "<p>Start</p>";
    for (const std::string& href : hrefs) page += "<a href=\"" + href + "\">link</a>";
    return page;
  }

  // Has to stay below the other two servers: its initializer calls startPage(), which already asks
  // them for their addresses.
  LocalHttpServer site{{
      {"/dir/start.html", {200, startPage()}},
      {"/dir/away.html", {302, "", otherHost.url("/?from={root}/dir/")}},
      {"/dir/moved.html", {301, "", "{root}/dir/target.html"}},
      {"/dir/target.html", {200, "<p>Target</p><a href=\"" + otherPort.root() + "\">o</a>"}},
      {"/dir/more.html", {200, "<p>More</p>"}},
      {"/up.html", {200, "<p>Up</p>"}},
      {"/dir/%2e%2e/up.html", {200, "<p>Up, spelt otherwise</p>"}},
      {"/dirt.html", {200, "<p>Dirt</p>"}},
  }};
};

TEST_F(CrawlScopeTest, TheServerScopeIsTheSameSchemeHostAndPort) {
  korpus.crawlWeb(site.url("/dir/start.html"), 100, "server");
  // /dir/away.html itself is requested from the site, but its redirect must be refused before the
  // destination is contacted, or otherHost would hold a request.
  EXPECT_TRUE(otherPort.requests().empty());
  EXPECT_TRUE(otherHost.requests().empty());
  // "/dir/../up.html" is resolved before the request and arrives as /up.html, while the form with
  // %2e%2e is sent as it is spelt; the two therefore count as separate pages.
  EXPECT_THAT(site.targets(), ElementsAre("/dir/start.html", "/dir/away.html", "/dir/moved.html",
                                          "/dir/target.html", "/up.html", "/dir/%2e%2e/up.html",
                                          "/dir/more.html", "/dirt.html"));
  std::vector<std::string> expected = {"/dir/start.html",     "/dir/moved.html", "/up.html",
                                       "/dir/%2e%2e/up.html", "/dir/more.html",  "/dirt.html"};
  for (std::string& target : expected) target = site.url(target);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(stored(), expected) << "a page that redirects away is not stored";
  EXPECT_EQ(korpus.file_get(site.url("/dir/moved.html")), "Target\n\no");
}

TEST_F(CrawlScopeTest, TheSubdirectoryScopeIsBelowTheStartFolder) {
  korpus.crawlWeb(site.url("/dir/start.html"), 100, "subdir");
  EXPECT_TRUE(otherPort.requests().empty());
  EXPECT_TRUE(otherHost.requests().empty());
  // /up.html, its spelling with %2e%2e and /dirt.html are missing here: encoded dots count as a
  // step up even though that address begins with /dir/, and the folder is matched with its closing
  // slash.
  EXPECT_THAT(site.targets(), ElementsAre("/dir/start.html", "/dir/away.html", "/dir/moved.html",
                                          "/dir/target.html", "/dir/more.html"));
  // The three steps are the start page, moved.html, whose redirect stays in the folder, and
  // more.html.
  EXPECT_THAT(progress.calls, ElementsAre("max 100", "step", "step", "step", "reset"))
      << "the page that redirects away does not count";
}

TEST_F(CrawlTest, AStartPageWithoutQualifyingLinksEndsQuietly) {
  korpus.crawlWeb(server.url("/lonely.html"), 5, "server");
  EXPECT_EQ(stored(), urls({"/lonely.html"}));
  EXPECT_THAT(progress.calls, ElementsAre("max 5", "step", "reset"));
}

TEST_F(CrawlTest, ARepeatedLinkIsFetchedOnceAndDoesNotCount) {
  korpus.crawlWeb(server.url("/many.html"), 50, "server");
  EXPECT_THAT(server.targets(), ElementsAre("/many.html", "/x.html"));
  EXPECT_EQ(stored(), urls({"/many.html", "/x.html"}));
}

TEST_F(CrawlTest, TheStartAddressIsFetchedWhateverItHolds) {
  // A link with a fragment would not be followed, but the start address is exempt and keeps its
  // fragment in the stored name.
  korpus.crawlWeb(server.url("/a.html#intro"), 1, "server");
  EXPECT_EQ(stored(), urls({"/a.html#intro"}));
}

TEST_F(CrawlTest, PagesAreDecodedInTheGivenEncodingAndLinksInTheirOwn) {
  // The page's byte E4 is "ä" in windows-1252. The link is read in the charset the page declares,
  // requested as UTF-8 in percent-encoded form and stored under its readable spelling.
  korpus.crawlWeb(server.url("/cp1252.html"), 5, "server", "cp1252");
  EXPECT_EQ(korpus.file_get(server.url("/cp1252.html")), "März\n\nm");
  EXPECT_EQ(korpus.file_get(server.url("/März.html")), "Spring");
  Korpus utf8;
  utf8.db_new(dir.file("utf8.crp3"));
  // In UTF-8 the byte E4 opens a sequence that the following "r" cannot continue, so it is
  // replaced by U+FFFD in the text.
  utf8.crawlWeb(server.url("/cp1252.html"), 1, "server", "utf_8");
  EXPECT_EQ(utf8.file_get(server.url("/cp1252.html")), "M\uFFFDrz\n\nm");
}

TEST_F(CrawlTest, APageWithoutTextIsFetchedTwiceThenEndsTheCrawlKeepingEarlierPages) {
  try {
    // /blank.html holds only a script and a blank, which leaves no text to store.
    harvestWeb(korpus, {server.url("/chain.html"), 5}, "server", "utf_8");
    ADD_FAILURE() << "the crawl went past a page without text";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "File not added to database. Text could not be read.");
  }
  // /p3.html is never asked for: a page without text ends the crawl, whereas a page with an error
  // status is passed over.
  EXPECT_THAT(server.targets(),
              ElementsAre("/chain.html", "/p1.html", "/blank.html", "/blank.html"));
  EXPECT_THAT(progress.calls, ElementsAre("max 5", "step", "step"));  // the bar stays where it was
  // Autocommit is on only while no transaction is open, so this fails if the error left one
  // pending.
  EXPECT_TRUE(sqlite3_get_autocommit(korpus.db)) << "the pages before the failure are committed";
  EXPECT_EQ(stored(), urls({"/chain.html", "/p1.html"}));
}

TEST_F(CrawlTest, PagesThatAnswerWithAnErrorStatusAreSkippedAndCounted) {
  // Error pages are not read for links either (x.html is linked only from the 410 page).
  const HarvestOutcome crawl =
      harvestWeb(korpus, {server.url("/errors.html"), 3}, "server", "utf_8");
  // Five requests are made for a limit of 3, because skipped pages do not use up the limit.
  EXPECT_THAT(server.targets(),
              ElementsAre("/errors.html", "/gone.html", "/fails.html", "/p1.html", "/p3.html"));
  EXPECT_EQ(stored(), urls({"/errors.html", "/p1.html", "/p3.html"}));
  EXPECT_EQ(crawl.pages.stored, 3u);
  EXPECT_EQ(crawl.pages.skippedErrorPages, 2u);
  EXPECT_EQ(crawl.singlePageError, 0);
  EXPECT_THAT(progress.calls, ElementsAre("max 3", "step", "step", "step", "reset"));

  // One page is added whatever its status, which the outcome names.
  const HarvestOutcome single =
      harvestWeb(korpus, {server.url("/fails.html"), 1}, "server", "utf_8");
  // The stored text is the body that came with the 503 answer.
  EXPECT_EQ(korpus.file_get(server.url("/fails.html")), "Error code: 503");
  EXPECT_EQ(single.pages.stored, 1u);
  EXPECT_EQ(single.singlePageError, 503);
  EXPECT_EQ(harvestWeb(korpus, {server.url("/p1.html"), 1}, "server", "utf_8").singlePageError, 0);
}

// Asks to stop once the server holds a request for /slow.html, which it never answers.
class StopWhenSlowPageAsked : public Progress {
 public:
  explicit StopWhenSlowPageAsked(const LocalHttpServer& server) : server_(server) {}
  void setMaximum(std::int64_t) override {}
  void step() override {}
  void reset() override {}
  // Looks at the server's record at every poll, so the stop comes only once the request is on its
  // way and strikes the waiting fetch, not the pages before it.
  bool stopRequested() const override {
    const std::vector<std::string> targets = server_.targets();
    return std::find(targets.begin(), targets.end(), "/slow.html") != targets.end();
  }

 private:
  // Held by reference, so the server has to outlive this object.
  const LocalHttpServer& server_;
};

TEST_F(CrawlTest, AStopEndsAFetchThatTheServerNeverAnswersAndKeepsTheEarlierPages) {
  // Without the stop the fetch would end only at its time limit, with a failure.
  StopWhenSlowPageAsked stop(server);
  // Takes the place of the recorder that the corpus was constructed with.
  korpus.master = &stop;
  const HarvestOutcome crawl =
      harvestWeb(korpus, {server.url("/waits.html"), 5}, "server", "utf_8");
  EXPECT_TRUE(crawl.pages.stopped);
  EXPECT_EQ(crawl.pages.stored, 2u);
  // /p3.html, next in the queue, is not requested after the stop.
  EXPECT_THAT(server.targets(), ElementsAre("/waits.html", "/p1.html", "/slow.html"));
  EXPECT_EQ(stored(), urls({"/p1.html", "/waits.html"}));

  // The server still remembers the earlier request for /slow.html, so a stop is already being
  // asked for when this harvest begins.
  const HarvestOutcome single =
      harvestWeb(korpus, {server.url("/slow.html"), 1}, "server", "utf_8");
  EXPECT_TRUE(single.pages.stopped);
  EXPECT_EQ(single.pages.stored, 0u);
  EXPECT_EQ(stored(), urls({"/p1.html", "/waits.html"}));
  EXPECT_TRUE(sqlite3_get_autocommit(korpus.db)) << "a stopped harvest commits";
}

TEST_F(CrawlTest, AFailedRequestEndsTheCrawl) {
  // Relies on nothing listening on port 1. A refused connection is an error even on the start
  // page, unlike an answer with an error status.
  EXPECT_THROW(korpus.crawlWeb("http://127.0.0.1:1/", 5, "server"), Error);
  EXPECT_TRUE(stored().empty());
}

TEST_F(CrawlTest, NothingIsFetchedForAClosedStoreOrACountBelowOne) {
  Korpus closed;
  // A closed store is an error, while a count of 0 or less simply does nothing; neither sends a
  // request.
  EXPECT_THROW(closed.crawlWeb(server.url("/index.html"), 5, "server"), Error);
  korpus.crawlWeb(server.url("/index.html"), 0, "server");
  harvestWeb(korpus, {server.url("/index.html"), -3}, "server", "utf_8");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(stored().empty());
}

TEST_F(CrawlTest, OnePageTakesTheConversionRoad) {
  // Count 1: file_add converts the address, so one ending in ".txt" is taken for a local file.
  EXPECT_THROW(harvestWeb(korpus, {server.url("/notes.txt"), 1}, "server", "utf_8"), Error);
  EXPECT_TRUE(server.requests().empty());
  // With a count of 2 the same address goes through the crawl, which fetches it.
  harvestWeb(korpus, {server.url("/notes.txt"), 2}, "server", "utf_8");
  EXPECT_EQ(korpus.file_get(server.url("/notes.txt")), "plain notes");

  // The scope plays no part and no link is followed; the progress bar is left alone.
  progress.calls.clear();
  harvestWeb(korpus, {server.url("/sub/b.html"), 1}, "subdir", "cp1252");
  EXPECT_EQ(korpus.file_get(server.url("/sub/b.html")), "Page B\n\nC A");
  // The last request is the page itself, so neither of its two links was fetched after it.
  EXPECT_EQ(server.targets().back(), "/sub/b.html");
  EXPECT_TRUE(progress.calls.empty());
  EXPECT_TRUE(sqlite3_get_autocommit(korpus.db)) << "harvestWeb commits";
}

TEST(WebRequestTest, AddressRule) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"example.org/a", "http://example.org/a"},
      {"http://example.org", "http://example.org"},
      {"https://example.org", "https://example.org"},
      {"https:/x", "https:/x"},
      {"HTTP://example.org", "http://HTTP://example.org"},
      {" http://example.org", "http:// http://example.org"},
      {"ftp://example.org", "http://ftp://example.org"},
      {"http:/", "http://http:/"},
      {"", "http://"}};
  for (const auto& [typed, address] : cases) EXPECT_EQ(webRequest(typed, "1").address, address);
}

// A whole number with an optional sign counts, with white space around it ignored, the no-break
// space included. Other text gives 10, and a number too large for int becomes 2147483647. Zero and
// negative numbers are passed on as they are.
TEST(WebRequestTest, CountRule) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 1},    {" 25 ", 25}, {"+7", 7},          {"-3", -3},  {"0", 0},
      {"abc", 10}, {"", 10},     {" ", 10},          {"2.5", 10}, {"1 0", 10},
      {"+", 10},   {"0x10", 10}, {"\u00a012\t", 12}, {"007", 7},  {"99999999999", 2147483647},
      {"1e3", 10}};
  for (const auto& [field, count] : cases)
    EXPECT_EQ(webRequest("http://h", field).count, count) << "\"" << field << "\"";
}

}  // namespace
}  // namespace quillory
