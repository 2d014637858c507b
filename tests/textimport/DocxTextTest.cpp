#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "base/Error.h"
#include "textimport/DocxText.h"
#include "textimport/TextFile.h"

namespace quillory {
namespace {

using testing::fixture;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string textOf(const std::string& name, std::size_t maxPartBytes = kMaxDocxPartBytes) {
  return docxText(readFileBytes(fixture(name)), name, maxPartBytes);
}

std::string failureOf(const std::string& name, std::size_t maxPartBytes = kMaxDocxPartBytes) {
  try {
    textOf(name, maxPartBytes);
  } catch (const Error& error) {
    return error.what();
  }
  return "no failure";
}

TEST(DocxTextTest, BodyParagraphsJoinedByLineFeeds) {
  EXPECT_EQ(textOf("paragraphs.docx"), "A\n\nB");
}

// content.docx holds runs with a tab and breaks, a hyperlink, tracked changes, a smart tag, text
// boxes, a field, a footnote, a comment, a table and a header; make_fixtures.py shows its XML.
TEST(DocxTextTest, TakesRunsAndHyperlinksButNotTablesBoxesOrDeletedText) {
  EXPECT_EQ(textOf("content.docx"),
            "Hello, world\tx\ny\nz\n"
            "See the site.\n"
            "kept new tag\n"
            "beforeafter\n"
            "7 well-known\n"
            "  spaced  a & b < c\n"
            "end");
}

TEST(DocxTextTest, FindsTheMainPartByItsRelationshipAndElementsByNamespace) {
  EXPECT_EQ(textOf("relocated.docx"), "one\ntwo");
  EXPECT_EQ(textOf("no_rels.docx"), "plain");
  EXPECT_EQ(textOf("strict.docx"), "strict");
}

TEST(DocxTextTest, BrokenPackagesFailWithTheReason) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"not_a_zip.docx", "it is not a ZIP package"},
      {"no_document.docx", "it has no main document part \"word/document.xml\""},
      {"broken_xml.docx", "its part \"word/document.xml\" is not well-formed XML (line "},
      {"not_wordprocessing.docx", "its main part is no WordprocessingML document"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT(failureOf(c.file),
                StartsWith("Cannot read DOCX file \"" + std::string(c.file) + "\": " + c.reason))
        << c.file;
  }
}

TEST(DocxTextTest, EntitiesOfTheDocumentTypeAreNeitherFetchedNorExpanded) {
  // The external entity names /etc/passwd.
  EXPECT_EQ(textOf("external_entity.docx"), "[]");
  // The internal ones would grow to 10^9 "lol"; the parser gives up on them.
  EXPECT_THAT(failureOf("entity_bomb.docx"),
              StartsWith("Cannot read DOCX file \"entity_bomb.docx\": its part "
                         "\"word/document.xml\" is not well-formed XML"));
}

TEST(DocxTextTest, RefusesPartsThatUnpackBeyondTheBound) {
  // big_part.docx holds two MiB of text packed into a few KiB.
  EXPECT_EQ(textOf("big_part.docx").size(), std::size_t{2} << 20);
  const std::string tooLarge =
      "Cannot read DOCX file \"big_part.docx\": its part \"word/document.xml\" is larger than "
      "1048576 bytes when unpacked.";
  EXPECT_EQ(failureOf("big_part.docx", 1 << 20), tooLarge);
  // lying_size.docx is the same package with the part's size given as 1000 bytes.
  EXPECT_THAT(failureOf("lying_size.docx", 1 << 20), HasSubstr("is larger than 1048576 bytes"));
}

}  // namespace
}  // namespace quillory
