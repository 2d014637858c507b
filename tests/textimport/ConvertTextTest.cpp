#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "base/Error.h"
#include "textimport/ConvertText.h"

namespace quillory {
namespace {

using testing::fixture;
using ::testing::HasSubstr;
using testing::ScratchDir;

std::string failureOf(const std::string& filename, const std::string& encoding = "utf-8") {
  try {
    ConvertText conversion(filename, encoding);
  } catch (const Error& error) {
    return error.what();
  }
  return "no failure";
}

TEST(ConvertTextTest, KeepsSourceNameAndEncoding) {
  ScratchDir dir;
  const std::string file = dir.write("note.txt", "text");
  const ConvertText conversion(file, "cp1252");
  EXPECT_EQ(conversion.filename, file);
  EXPECT_EQ(conversion.encoding, "cp1252");
  EXPECT_EQ(conversion.txt, "text");
  EXPECT_EQ(ConvertText().encoding, "utf-8");
}

// The reader follows from the name alone, letter case counting, the first test that holds
// winning. Each file holds the same bytes, which only the plain-text and HTML readers accept.
TEST(ConvertTextTest, ChoosesTheReaderByTheNameAlone) {
  ScratchDir dir;
  const struct {
    const char* name;
    const char* text;     // the text read, when the reader accepts the file
    const char* failure;  // else the start of the failure
  } cases[] = {
      {"a.txt", "plain text", nullptr},
      {"a.md", "plain text", nullptr},
      {"a.pdf.txt", "plain text", nullptr},
      {"a.TXT", "", nullptr},
      {"a.Md", "", nullptr},
      {"a.rtf", "", nullptr},
      {"a", "", nullptr},
      {"a.PDF", "", nullptr},
      {"a.docx", nullptr, "Cannot read DOCX file"},
      {"a.txt.docx", nullptr, "Cannot read DOCX file"},
      {"a.odt", nullptr, "Cannot read ODT file"},
      {"a.html", "plain text", nullptr},
      {"a.htm", "plain text", nullptr},
      {"a.pdf", nullptr, "Cannot read PDF file"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.write(c.name, "plain text");
    if (c.text != nullptr) {
      EXPECT_EQ(ConvertText(file).txt, c.text) << c.name;
    } else {
      const std::string failure = failureOf(file);
      EXPECT_THAT(failure, ::testing::StartsWith(c.failure)) << c.name;
      EXPECT_THAT(failure, HasSubstr("\"" + file + "\"")) << c.name;
    }
  }
}

TEST(ConvertTextTest, WebAddressesAreTestedAfterTheDocumentEndings) {
  // Endings of plain text and documents win: the address is opened as a local file name.
  EXPECT_EQ(failureOf("http://x/a.txt"),
            "Cannot read file \"http://x/a.txt\": No such file or directory");
  EXPECT_THAT(failureOf("https://x/a.docx"),
              HasSubstr("Cannot read file \"https://x/a.docx\": No such file or directory"));
  // Any other ending is fetched as a web page (checked without touching the network).
  for (const char* address : {"http://x/a.pdf", "https://x/", "http://x/image.png"}) {
    EXPECT_EQ(ConvertText::readerFor(address), ConvertText::Reader::kWebPage) << address;
  }
  // A scheme in capitals is no web address, and without a known ending nothing is read.
  EXPECT_EQ(ConvertText("HTTP://x/page").txt, "");
}

TEST(ConvertTextTest, PlainTextLineEndsBecomeLineFeedsAndNothingElseChanges) {
  ScratchDir dir;
  const std::string file = dir.write("crlf.txt", "Zeile eins\r\n\r\n  \"zwei\" –\tdrei\r\n");
  EXPECT_EQ(ConvertText(file, "utf_8").txt, "Zeile eins\n\n  \"zwei\" –\tdrei\n");
  EXPECT_EQ(ConvertText(dir.write("cr.md", "# Title\r*one*\r"), "utf_8").txt, "# Title\n*one*\n");
}

TEST(ConvertTextTest, ByteOrderMarkStaysInUtf8Text) {
  ScratchDir dir;
  const std::string file = dir.write("bom.txt", "\xEF\xBB\xBFtext");
  EXPECT_EQ(ConvertText(file, "utf_8").txt, "\uFEFFtext");
  EXPECT_EQ(ConvertText(file, "utf-8").txt, "\uFEFFtext");
  EXPECT_EQ(ConvertText(file).txt, "\uFEFFtext");
}

TEST(ConvertTextTest, Latin1ByteFailsAsUtf8AndReadsAsLatin1) {
  ScratchDir dir;
  const std::string file = dir.write("latin1.txt", "K\xE4se");
  EXPECT_EQ(failureOf(file, "utf_8"), "Cannot read file \"" + file +
                                          "\": byte 0xE4 at offset 1 is not valid in the "
                                          "encoding utf_8");
  EXPECT_EQ(ConvertText(file, "iso8859_1").txt, "Käse");
}

TEST(ConvertTextTest, EmptyFileGivesEmptyText) {
  ScratchDir dir;
  EXPECT_EQ(ConvertText(dir.write("empty.txt", ""), "utf_16").txt, "");
}

TEST(ConvertTextTest, MissingFileAndFolderFailNamingThem) {
  ScratchDir dir;
  EXPECT_EQ(failureOf(dir.path("gone.md")),
            "Cannot read file \"" + dir.path("gone.md") + "\": No such file or directory");
  std::filesystem::create_directory(dir.path("folder.pdf"));
  EXPECT_EQ(failureOf(dir.path("folder.pdf")),
            "Cannot read file \"" + dir.path("folder.pdf") + "\": it is a folder, not a file");
}

TEST(ConvertTextTest, DocumentsGiveTheirText) {
  EXPECT_EQ(ConvertText(fixture("paragraphs.docx"), "koi8_r").txt, "A\n\nB");
  EXPECT_EQ(ConvertText(fixture("two_pages.pdf"), "utf_16").txt, "A\nB\n");
}

}  // namespace
}  // namespace quillory
