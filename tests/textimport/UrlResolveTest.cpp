// Reference resolution: every example of RFC 3986 section 5.4, and the two references the crawl
// resolves for its base address.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "textimport/UrlResolve.h"

namespace quillory {
namespace {

// Splits into the scheme "http", the authority "a", the path "/b/c/d;p" and the query "q"; the
// ";p" is simply part of the last segment.
constexpr const char* kBase = "http://a/b/c/d;p?q";

// Resolves each pair's first string against kBase and expects the second; the reference is printed
// on a mismatch.
void expectAll(const std::vector<std::pair<std::string, std::string>>& examples) {
  for (const auto& [reference, target] : examples)
    EXPECT_EQ(resolveReference(kBase, reference), target) << "reference \"" << reference << "\"";
}

// A relative path replaces the last segment, so "g" takes the place of "d;p" and the query goes
// too. "?y" keeps the path, and "#s" keeps both path and query.
TEST(UrlResolveTest, NormalExamples) {
  expectAll({{"g:h", "g:h"},
             {"g", "http://a/b/c/g"},
             {"./g", "http://a/b/c/g"},
             {"g/", "http://a/b/c/g/"},
             {"/g", "http://a/g"},
             {"//g", "http://g"},
             {"?y", "http://a/b/c/d;p?y"},
             {"g?y", "http://a/b/c/g?y"},
             {"#s", "http://a/b/c/d;p?q#s"},
             {"g#s", "http://a/b/c/g#s"},
             {"g?y#s", "http://a/b/c/g?y#s"},
             {";x", "http://a/b/c/;x"},
             {"g;x", "http://a/b/c/g;x"},
             {"g;x?y#s", "http://a/b/c/g;x?y#s"},
             {"", "http://a/b/c/d;p?q"},
             {".", "http://a/b/c/"},
             {"./", "http://a/b/c/"},
             {"..", "http://a/b/"},
             {"../", "http://a/b/"},
             {"../g", "http://a/b/g"},
             {"../..", "http://a/"},
             {"../../", "http://a/"},
             {"../../g", "http://a/g"}});
}

// Surplus ".." segments stop at the root. Dots count only as whole path segments, so "g." and
// "..g" are ordinary names, and dots in a query or fragment stay as they are.
TEST(UrlResolveTest, AbnormalExamples) {
  expectAll({{"../../../g", "http://a/g"},
             {"../../../../g", "http://a/g"},
             {"/./g", "http://a/g"},
             {"/../g", "http://a/g"},
             {"g.", "http://a/b/c/g."},
             {".g", "http://a/b/c/.g"},
             {"g..", "http://a/b/c/g.."},
             {"..g", "http://a/b/c/..g"},
             {"./../g", "http://a/b/g"},
             {"./g/.", "http://a/b/c/g/"},
             {"g/./h", "http://a/b/c/g/h"},
             {"g/../h", "http://a/b/c/h"},
             {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
             {"g;x=1/../y", "http://a/b/c/y"},
             {"g?y/./x", "http://a/b/c/g?y/./x"},
             {"g?y/../x", "http://a/b/c/g?y/../x"},
             {"g#s/./x", "http://a/b/c/g#s/./x"},
             {"g#s/../x", "http://a/b/c/g#s/../x"},
             {"http:g", "http:g"}});  // the strict parser
}

// "/" gives the root of the host and "./" the folder of the page. Port numbers stay, while the
// base's query and fragment are dropped.
TEST(UrlResolveTest, BaseAddressesOfACrawl) {
  EXPECT_EQ(resolveReference("http://h:8/a/b.html?q#f", "/"), "http://h:8/");
  EXPECT_EQ(resolveReference("http://h:8/a/b.html?q#f", "./"), "http://h:8/a/");
  // A base without a path must still give "/" after the host.
  EXPECT_EQ(resolveReference("http://h", "/"), "http://h/");
  EXPECT_EQ(resolveReference("http://h", "./"), "http://h/");
  EXPECT_EQ(resolveReference("http://h?q", "./"), "http://h/");
  // A base that ends in a slash is its own folder.
  EXPECT_EQ(resolveReference("https://h/a/", "./"), "https://h/a/");
}

// Resolution does not encode, decode or change case: spaces, "%41" and the capitals of a scheme or
// host come out as they went in.
TEST(UrlResolveTest, TextIsTakenAsItIs) {
  EXPECT_EQ(resolveReference("http://h/a/", "x y/%41/Ä.html"), "http://h/a/x y/%41/Ä.html");
  EXPECT_EQ(resolveReference("http://h/a/", "HTTP://OTHER/B"), "HTTP://OTHER/B");
  // A reference with a scheme of its own does not use the base, even if it has no authority.
  EXPECT_EQ(resolveReference("http://h/a/", "mailto:someone@h"), "mailto:someone@h");
  // User name and port belong to the authority and are carried over whole.
  EXPECT_EQ(resolveReference("http://user@h:81/a/b", "c"), "http://user@h:81/a/c");
}

}  // namespace
}  // namespace quillory
