// quillory-cli export-vrt and --version: the real binary, its output and its exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"

namespace {

using quillory::test::CliResult;
using quillory::test::readFile;
using quillory::test::writeFile;
using ::testing::HasSubstr;

// Exports small corpora with the real program and compares the result as a whole string, on
// standard output and in a file. The corpus is built by the same program through corpusWith, and
// since stored paths are absolute, the expected text is put together from path(). A run that fails
// while working ends with 1, an incomplete command line with 2.
class ExportVrtCliTest : public quillory::test::ScratchFolderTest {
 protected:
  CliResult run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_);
  }
  std::string corpusWith(const std::vector<std::pair<std::string, std::string>>& texts) const {
    return quillory::test::corpusWith(dir_, texts, [this](const auto& args) { return run(args); });
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(ExportVrtCliTest, WritesTheCorpusToStandardOutputOrIntoAFile) {
  const std::string corpus = corpusWith({{"a&b.txt", "Ein Haus."}, {"leer.md", "  \n"}});
  // The "&" of the file name must be escaped inside the attribute. Words stand one to a line,
  // without the full stop, and a text of mere white space still gets its element, so ids 1 and 2
  // both appear.
  const std::string expected = "<text id=\"1\" path=\"" + path("a&amp;b.txt") +
                               "\">\nEin\nHaus\n</text>\n<text id=\"2\" path=\"" + path("leer.md") +
                               "\">\n</text>\n";
  const CliResult printed = run({"export-vrt", corpus});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, expected);

  const std::string out = path("c.vrt");
  // An existing file shows that --out replaces the content and does not append to it.
  writeFile(out, "old export");
  const CliResult written = run({"export-vrt", corpus, "--out", out});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readFile(out), expected);
}

TEST_F(ExportVrtCliTest, AFailedExportLeavesTheOldFileAndNamesTheReason) {
  const std::string out = path("c.vrt");
  writeFile(out, "old export");
  const std::string notACorpus = path("notiz.crp3");
  writeFile(notACorpus, "kein Korpus");
  const CliResult failed = run({"export-vrt", notACorpus, "--out", out});
  EXPECT_EQ(failed.status, 1);
  EXPECT_THAT(failed.err, HasSubstr("quillory-cli export-vrt: "));
  // The target must not be emptied before the corpus has proved readable, or a failed run would
  // destroy the earlier export.
  EXPECT_EQ(readFile(out), "old export");

  const std::string corpus = corpusWith({{"a.txt", "Haus"}});
  const std::string nowhere = path("no-such-folder/c.vrt");
  const CliResult unwritable = run({"export-vrt", corpus, "--out", nowhere});
  EXPECT_EQ(unwritable.status, 1);
  // Here the corpus is fine and the target is not, so the message has to name the output path.
  EXPECT_THAT(unwritable.err, HasSubstr(nowhere));

  EXPECT_EQ(run({"export-vrt"}).status, 2);
  EXPECT_EQ(run({"export-vrt", corpus, "--out"}).status, 2);
}

TEST_F(ExportVrtCliTest, VersionPrintsTheVersionOfTheBuild) {
  const CliResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // QUILLORY_VERSION must be a string literal: the compiler joins it with its neighbours.
  EXPECT_EQ(version.out, "quillory-cli " QUILLORY_VERSION "\n");
}

}  // namespace
