/*
 * Checks the text extracted from PDF fixtures, the messages for documents that cannot be read, and
 * that the PDF library prints nothing itself. The tests go through textOf(), and failureOf() wraps
 * it to turn an Error into a string.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "base/Error.h"
#include "textimport/PdfText.h"
#include "textimport/TextFile.h"

namespace quillory {
namespace {

using testing::fixture;

// The bare name is passed as the label, so expected messages need no fixture path.
std::string textOf(const std::string& name) { return pdfText(readFileBytes(fixture(name)), name); }

std::string failureOf(const std::string& name) {
  try {
    textOf(name);
  } catch (const Error& error) {
    return error.what();
  }
  return "no failure";
}

TEST(PdfTextTest, PagesFollowEachOtherWithoutSeparator) {
  // two_pages.pdf shows "A" on its first page and "B" on its second; the extractor ends the text
  // of each page with a line break.
  EXPECT_EQ(textOf("two_pages.pdf"), "A\nB\n");
}

TEST(PdfTextTest, UnreadableDocumentsFailWithTheReason) {
  // The DOCX file stands for input of a quite different format, which gets the same reason as a
  // damaged PDF.
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"damaged.pdf", "it is damaged or not a PDF document"},
      {"paragraphs.docx", "it is damaged or not a PDF document"},
      {"encrypted.pdf", "it is encrypted and needs a password"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(c.file),
              "Cannot read PDF file \"" + std::string(c.file) + "\": " + c.reason + ".");
  }
}

TEST(PdfTextTest, KeepsTheLibraryDiagnosticsOffStandardError) {
  ::testing::internal::CaptureStderr();
  EXPECT_NE(failureOf("damaged.pdf"), "no failure");
  EXPECT_NE(failureOf("encrypted.pdf"), "no failure");
  // Ends the capture, so it must come after both failures.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace quillory
