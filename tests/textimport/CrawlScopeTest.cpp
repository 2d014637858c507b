// Which addresses a crawl may follow. Nothing here is fetched: the addresses are only parsed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textimport/CrawlScope.h"

namespace quillory {
namespace {

struct Case {
  std::string address;
  bool inServerScope;
  bool inSubdirectoryScope;
};

constexpr const char* kStart = "http://Example.org/docs/guide/start.html?page=1";

TEST(CrawlScopeTest, JudgesTheParsedAddress) {
  const std::vector<Case> cases = {
      {"http://example.org/docs/guide/next.html", true, true},
      {"http://EXAMPLE.org:80/docs/guide/", true, true},
      {"HTTP://example.org/docs/guide/a/b.html?x#y", true, true},
      {"http://example.org/docs/guide/../../docs/guide/back.html", true, true},
      {"http://example.org/docs/guide", true, false},
      {"http://example.org/docs/guidebook.html", true, false},
      {"http://example.org/docs/guide/../other.html", true, false},
      {"http://example.org/docs/guide/%2E%2e/other.html", true, false},
      {"http://example.org/", true, false},
      {"http://example.org", true, false},
      // The start address in the text, but another server.
      {"http://127.0.0.1:8902/?x=http://example.org/docs/guide/", false, false},
      {"http://user@other-host/docs/guide/?http://example.org/docs/guide/", false, false},
      {"http://169.254.169.254/latest/?http://example.org/docs/guide/", false, false},
      {"http://example.org.attacker.test/docs/guide/x.html", false, false},
      {"http://example.org@attacker.test/docs/guide/x.html", false, false},
      {"http://example.org:80@attacker.test/docs/guide/x.html", false, false},
      // The same host, but another scheme or port, or with credentials to hand over.
      {"https://example.org/docs/guide/x.html", false, false},
      {"http://example.org:8080/docs/guide/x.html", false, false},
      {"http://user:secret@example.org/docs/guide/x.html", false, false},
      // No address of the web at all.
      {"ftp://example.org/docs/guide/x.html", false, false},
      {"/docs/guide/x.html", false, false},
      {"mailto:someone@example.org", false, false},
      {"", false, false},
  };
  const CrawlScope server(kStart, CrawlScopeKind::kServer);
  const CrawlScope subdirectory(kStart, CrawlScopeKind::kSubdirectory);
  for (const Case& c : cases) {
    EXPECT_EQ(server.contains(c.address), c.inServerScope) << c.address;
    EXPECT_EQ(subdirectory.contains(c.address), c.inSubdirectoryScope) << c.address;
  }
}

TEST(CrawlScopeTest, TheFolderOfAStartAddressWithoutPathIsTheRoot) {
  const CrawlScope bare("https://example.org", CrawlScopeKind::kSubdirectory);
  EXPECT_TRUE(bare.contains("https://example.org/any/page.html"));
  EXPECT_TRUE(bare.contains("https://example.org:443/"));
  EXPECT_FALSE(bare.contains("http://example.org/any/page.html"));
}

TEST(CrawlScopeTest, AStartAddressThatDoesNotParseHasAnEmptyScope) {
  const CrawlScope broken("http://[::1/start.html", CrawlScopeKind::kServer);
  EXPECT_FALSE(broken.contains("http://[::1/start.html"));
  EXPECT_FALSE(broken.contains("http://localhost/"));
}

}  // namespace
}  // namespace quillory
