// Web requests, read_html on web pages and local files, and the link lister, against a server of
// the test's own on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LocalHttpServer.h"
#include "TestFiles.h"
#include "base/Error.h"
#include "textimport/ConvertText.h"
#include "textimport/HttpClient.h"
#include "textimport/LinkLister.h"

namespace quillory {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::LocalHttpServer;
using testing::Page;

// The server is a member of the fixture, so each test starts with its own port and an empty
// request log and can count requests from zero.
class WebReadTest : public ::testing::Test {
 protected:
  // Keys are matched against the target as sent, hence the encoded space in one of them. Redirects
  // without {root} go out as relative addresses. The cp1252 page declares utf-8 but holds the
  // bytes E4 and 80, so its declaration and its content disagree.
  LocalHttpServer server{{
      {"/page.html", {200, "<title>T</title><p>Grüße aus <b>Köln</b></p>"}},
      {"/moved", {301, "", "/page.html"}},
      {"/loop", {302, "", "/loop"}},
      {"/to-file", {302, "", "file:///etc/hostname"}},
      {"/broken", {500, "<p>Server trouble</p>"}},
      {"/a%20b.html", {200, "<p>spaced</p>"}},
      {"/doc.pdf", {200, "<p>not a PDF</p>"}},
      {"/cp1252.html", {200, "<meta charset=\"utf-8\"><p>M\xe4rz \x80</p>"}},
      {"/slow", {200, "", "", true}},
  }};
};

TEST_F(WebReadTest, GetReturnsTheBodyAndNamesTheProgram) {
  const HttpResponse response = httpGet(server.url("/page.html"));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "<title>T</title><p>Grüße aus <b>Köln</b></p>");
  // ASSERT rather than EXPECT, since the next line reads the first entry and must not run on an
  // empty log.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].userAgent, std::string("Quillory/") + QUILLORY_VERSION);
}

TEST_F(WebReadTest, RedirectsAreFollowedAndErrorPagesTaken) {
  const HttpResponse moved = httpGet(server.url("/moved"));
  // The Location header was only "/page.html"; finalUrl is that path resolved to a full address.
  EXPECT_EQ(moved.finalUrl, server.url("/page.html"));
  EXPECT_THAT(moved.body, HasSubstr("Köln"));
  // An error status is no exception: the caller gets the status and the body the server sent with
  // it.
  const HttpResponse missing = httpGet(server.url("/nowhere"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "<h1>Not Found</h1>");
  EXPECT_EQ(httpGet(server.url("/broken")).body, "<p>Server trouble</p>");
}

TEST_F(WebReadTest, AddressesAreEncodedForTheRequestOnly) {
  // The space goes out as %20 and the part after # is not sent, as the server's log shows below.
  EXPECT_EQ(httpGet(server.url("/a b.html#part")).body, "<p>spaced</p>");
  EXPECT_THAT(server.targets(), ElementsAre("/a%20b.html"));
}

TEST_F(WebReadTest, FailuresNameTheAddressAndTheReason) {
  struct Failing {
    std::string url;
    std::string reason;
  };
  const std::vector<Failing> failing = {
      {server.url("/loop"), "redirects followed"},
      {server.url("/to-file"), "only http and https"},
      {"ftp://127.0.0.1:1/x", "only http and https"},
      {"http://127.0.0.1:1/", "Couldn't connect"},  // nothing listens on port 1
  };
  // The message must quote the address that was asked for, even when the failure comes from a
  // redirect: for /to-file it names the server's address, not the file address it led to.
  for (const Failing& f : failing) {
    try {
      httpGet(f.url);
      ADD_FAILURE() << f.url << " was fetched";
    } catch (const Error& error) {
      EXPECT_THAT(error.what(), HasSubstr("Cannot fetch \"" + f.url + "\": ")) << f.url;
      EXPECT_THAT(error.what(), HasSubstr(f.reason)) << error.what();
    }
  }
}

TEST_F(WebReadTest, ARequestFailsAfterItsTimeLimit) {
  HttpLimits limits;
  // The server keeps the connection to /slow open without a reply, so the request ends only
  // through this limit, after about a second.
  limits.totalTimeoutSeconds = 1;
  try {
    httpGet(server.url("/slow"), limits);
    ADD_FAILURE() << "an unanswered request returned";
  } catch (const Error& error) {
    EXPECT_THAT(error.what(), HasSubstr("time limit"));
  }
}

TEST_F(WebReadTest, AStopEndsARequestThatTheServerNeverAnswers) {
  // The stop turns true once the server holds the request, which it never answers: only the stop
  // can end the fetch before the time limit (which would end it with another kind).
  const StopRequest stopOnceAsked = [this] { return server.requests().size() == 1; };
  HttpLimits watchdog;
  watchdog.totalTimeoutSeconds = 60;
  const std::vector<std::pair<std::string, std::function<void()>>> fetches = {
      {"httpGet", [&] { httpGet(server.url("/slow"), watchdog, {}, stopOnceAsked); }},
      {"ConvertText", [&] { ConvertText(server.url("/slow"), "utf-8", stopOnceAsked); }},
  };
  for (const auto& [name, fetch] : fetches) {
    try {
      fetch();
      ADD_FAILURE() << name << ": an unanswered request returned";
    } catch (const Error& error) {
      // The kind tells a stop from an expired time limit, which would also arrive as an Error.
      EXPECT_EQ(error.kind(), ErrorKind::Stopped) << name << ": " << error.what();
      EXPECT_THAT(error.what(), HasSubstr("Cannot fetch \"" + server.url("/slow") + "\": stopped"));
    }
    EXPECT_THAT(server.targets(), ElementsAre("/slow")) << name;
    // The stop looks for exactly one logged request. With the old entry left in the log it would
    // be true before the next fetch had even reached the server.
    server.clearLog();
  }
}

TEST_F(WebReadTest, ABodyOverTheLimitFails) {
  HttpLimits limits;
  // The page is 47 bytes long in UTF-8, the three non-ASCII letters taking two each: over a limit
  // of 10, under one of 100.
  limits.maxBodyBytes = 10;
  EXPECT_THROW(httpGet(server.url("/page.html"), limits), Error);
  limits.maxBodyBytes = 100;
  EXPECT_NO_THROW(httpGet(server.url("/page.html"), limits));
}

TEST_F(WebReadTest, WebPagesAreDecodedInTheChosenEncodingWithoutFailing) {
  EXPECT_EQ(ConvertText(server.url("/page.html")).txt, "T\n\nGrüße aus Köln");
  // The page's own declaration is not honoured; bytes invalid in the encoding become U+FFFD.
  EXPECT_EQ(ConvertText(server.url("/cp1252.html"), "cp1252").txt, "März €");
  // In UTF-8, E4 opens a three-byte sequence that the r after it breaks off, and 80 cannot stand
  // alone, so each becomes one U+FFFD.
  EXPECT_EQ(ConvertText(server.url("/cp1252.html"), "utf_8").txt, "M\uFFFDrz \uFFFD");
  // The two UTF-8 bytes of ü, C3 and BC, are read as two cp1252 characters, which gives Ã¼.
  EXPECT_EQ(ConvertText(server.url("/page.html"), "cp1252").txt, "T\n\nGrÃ¼ÃŸe aus KÃ¶ln");
  EXPECT_EQ(ConvertText(server.url("/nowhere")).txt, "Not Found");
  // The ending .pdf does not matter for a web address; the body is read as HTML.
  EXPECT_EQ(ConvertText(server.url("/doc.pdf")).txt, "not a PDF");
}

TEST_F(WebReadTest, AWebAddressEndingInTxtIsTakenForALocalFile) {
  // A fetch would have returned the 404 page and its text without an error, so the exception and
  // the empty log together show that no request was made.
  EXPECT_THROW(ConvertText(server.url("/notes.txt")), Error);
  EXPECT_TRUE(server.requests().empty());
}

TEST(HtmlFileTest, LocalFilesAreDecodedStrictly) {
  const testing::ScratchDir dir;
  const std::string latin = dir.write("latin.html", "<p>M\xe4rz</p>\r\n<p>b</p>");
  EXPECT_EQ(ConvertText(latin, "iso8859_1").txt, "März\n\nb");
  // The same kind of stray byte that becomes U+FFFD in a web page is an error in a local file.
  EXPECT_THROW(ConvertText(latin, "utf_8"), Error);
  const std::string declared =
      dir.write("declared.htm", "<meta charset=\"iso-8859-1\"><p>Grüße</p>");
  // The file holds UTF-8 but declares iso-8859-1; the intact umlauts show that the encoding passed
  // in wins over the declaration.
  EXPECT_EQ(ConvertText(declared, "utf_8").txt, "Grüße");
  EXPECT_THROW(ConvertText(dir.path("missing.html")), Error);
  EXPECT_EQ(ConvertText(dir.write("empty.html", "<html><script>x</script></html>")).txt, "");
}

TEST(LinkListerTest, ListsHrefsOfAnchorsInDocumentOrder) {
  // An anchor without href is skipped, while an empty href is kept as an empty string. Entities
  // are decoded, spaces around an address stay, and the href of link and area elements is not
  // listed.
  EXPECT_THAT(listLinks("<a href=\"a.html\">A</a><p><a name=x>no href</a><A HREF='b?x=1&amp;y=2'>"
                        "</A></p><link href=\"style.css\"><area href=\"map\">"
                        "<a href=\"\">empty</a><a href=\" c.html#p \">C</a>"),
              ElementsAre("a.html", "b?x=1&y=2", "", " c.html#p "));
}

TEST(LinkListerTest, DecidesTheEncodingItself) {
  // Unlike ConvertText, listLinks takes no encoding here and follows the page's declaration: E4 is
  // ä in windows-1252, as C3 A4 is in the UTF-8 page below.
  EXPECT_THAT(listLinks("<meta charset=\"windows-1252\"><a href=\"M\xe4rz.html\">x</a>"),
              ElementsAre("März.html"));
  EXPECT_THAT(listLinks("<meta charset=\"utf-8\"><a href=\"M\xc3\xa4rz.html\">x</a>"),
              ElementsAre("März.html"));
}

TEST(LinkListerTest, BytesTheDeclaredEncodingCannotConvertStayQuiet) {
  ::testing::internal::CaptureStderr();
  // Byte 8D has no character in windows-1252. The e after it is written as an escape because a
  // plain e would be read as a further hex digit of \x8d.
  listLinks("<meta charset=\"windows-1252\"><p>\x8d\x65</p><a href=\"a.html\">a</a>");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(LinkListerTest, PagesWithoutLinksGiveNone) {
  EXPECT_TRUE(listLinks("").empty());
  EXPECT_TRUE(listLinks("plain text, no markup").empty());
  // The length is given because the bytes include zeros, at the first of which a string built from
  // the bare literal would end.
  EXPECT_TRUE(listLinks(std::string("\x89PNG\r\n\x1a\n\0\0", 10)).empty());
}

}  // namespace
}  // namespace quillory
