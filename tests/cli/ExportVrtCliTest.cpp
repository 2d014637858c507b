// quillory-cli export-vrt and --version: the real binary, its output and its exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CliRunner.h"
#include "base/Utf8.h"

namespace {

using quillory::test::CliResult;
using quillory::test::readFile;
using quillory::test::writeFile;
using ::testing::HasSubstr;

// Exports small corpora with the real binary and compares the text exactly, once from standard
// output and once from the file given with --out. The corpora are built from pairs of file name
// and content, and the expected ids follow the order of those pairs. Two helpers split an export
// into lines and turn its path attributes back into plain paths, so that they can be held against
// the output of list. The remaining tests cover failed exports, usage errors and the version line.
class ExportVrtCliTest : public quillory::test::ScratchFolderTest {
 protected:
  CliResult run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_);
  }
  std::string corpusWith(const std::vector<std::pair<std::string, std::string>>& texts) const {
    // The shared helper gets this fixture's run as a callback, so its commands go through the same
    // scratch folder.
    return quillory::test::corpusWith(dir_, texts, [this](const auto& args) { return run(args); });
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(ExportVrtCliTest, WritesTheCorpusToStandardOutputOrIntoAFile) {
  // The full stop is no token and gets no line, and a text of mere white space still gets its text
  // element, only without lines in it.
  const std::string corpus = corpusWith({{"a&b.txt", "Ein Haus."}, {"leer.md", "  \n"}});
  const std::string expected = "<text id=\"1\" path=\"" + path("a&amp;b.txt") +
                               "\">\nEin\nHaus\n</text>\n<text id=\"2\" path=\"" + path("leer.md") +
                               "\">\n</text>\n";
  const CliResult printed = run({"export-vrt", corpus});
  EXPECT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(printed.out, expected);

  const std::string out = path("c.vrt");
  // The exact comparison below also proves that nothing of this earlier content survives.
  writeFile(out, "old export");
  const CliResult written = run({"export-vrt", corpus, "--out", out});
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(readFile(out), expected);
}

// The lines of text, which ends with a line break.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The path attribute of a line <text id="N" path="...">, its references resolved.
std::string pathOf(const std::string& line) {
  // The path must be the last attribute of the line, as the closing quote and bracket are cut off
  // as two characters: in <text id="1" path="a"> it begins at 19 of 22 characters, which leaves 22
  // - 2 - 19 = 1.
  const std::string start = "path=\"";
  const std::size_t begin = line.find(start) + start.size();
  std::string path = line.substr(begin, line.size() - 2 - begin);
  // &amp; has to come last: resolved first, it would turn "&amp;lt;" into "&lt;" and then wrongly
  // into "<". Moving on by one after a replacement keeps the new character from being read as the
  // start of another reference.
  for (const auto& [reference, character] : std::vector<std::pair<std::string, std::string>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at = 0; (at = path.find(reference, at)) != std::string::npos; ++at)
      path.replace(at, reference.size(), character);
  return path;
}

TEST_F(ExportVrtCliTest, EveryLineIsUtf8WithinTheLengthAnEngineReadsAndTheNotesNameTheTexts) {
  const std::size_t limit = 65534;
  std::string longWord = "x";
  for (std::size_t i = 0; i < limit / 2; ++i) longWord += "\u00E9";  // one byte over the limit
  // The names hold what could break a line or an attribute: a line break, a tab, markup
  // characters, a backslash and bytes that are not UTF-8. The last two texts are the ones that
  // must cause a note, one for having only punctuation, one for its long word.
  const std::string corpus = corpusWith({{"zwei\nZeilen.txt", "eins"},
                                         {"mit\tTab & \"<Zeichen>\".txt", "zwei"},
                                         {"back\\slash.txt", "drei"},
                                         {"kein-\xFF\xFEUTF-8.txt", "vier"},
                                         {"leer.txt", "!!! ... ???"},
                                         {"lang.txt", "vor " + longWord + " nach"}});
  const CliResult exported = run({"export-vrt", corpus});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const std::vector<std::string> lines = linesOf(exported.out);
  std::vector<std::string> paths;
  for (const std::string& line : lines) {
    EXPECT_TRUE(quillory::utf8::isValid(line)) << line.substr(0, 60);
    EXPECT_LE(line.size(), limit) << line.substr(0, 40);
    if (line.starts_with("<text ")) paths.push_back(pathOf(line));
  }
  // One line for each path, in the form of list.
  std::vector<std::string> listed = linesOf(run({"list", corpus}).out);
  // Only the set of paths matters here, so both sides are sorted.
  std::sort(paths.begin(), paths.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(paths, listed);
  EXPECT_THAT(listed, ::testing::Contains(path("zwei\\nZeilen.txt")));
  EXPECT_THAT(listed, ::testing::Contains(path("kein-\\xFF\\xFEUTF-8.txt")));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "</text>"), 6);

  const auto cut = std::find(lines.begin(), lines.end(), "vor");
  ASSERT_LT(cut + 2, lines.end());
  // The word has 1 + 2 * 32767 = 65535 bytes. A cut at 65534 would split the last two-byte "é", so
  // the whole character goes and 65533 bytes remain. EXPECT_TRUE keeps a failure from printing
  // both words in full.
  EXPECT_TRUE(cut[1] == longWord.substr(0, limit - 1)) << cut[1].size() << " bytes";
  EXPECT_EQ(cut[2], "nach");
  EXPECT_THAT(exported.err, HasSubstr("text 5 \"" + path("leer.txt") + "\" has no tokens"));
  EXPECT_THAT(exported.err, HasSubstr("text 6 \"" + path("lang.txt") +
                                      "\": 1 token longer than 65534 bytes is cut"));
  // One note for each of those two texts; the unusual paths cause none.
  EXPECT_EQ(linesOf(exported.err).size(), 2U) << exported.err;

  const CliResult written = run({"export-vrt", corpus, "--out", path("c.vrt")});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.err, exported.err);
  EXPECT_EQ(readFile(path("c.vrt")), exported.out);
}

TEST_F(ExportVrtCliTest, AFailedExportLeavesTheOldFileAndNamesTheReason) {
  const std::string out = path("c.vrt");
  writeFile(out, "old export");
  const std::string notACorpus = path("notiz.crp3");
  writeFile(notACorpus, "kein Korpus");
  const CliResult failed = run({"export-vrt", notACorpus, "--out", out});
  EXPECT_EQ(failed.status, 1);
  EXPECT_THAT(failed.err, HasSubstr("quillory-cli export-vrt: "));
  // The export fails on its input, and the file already at the target keeps its content.
  EXPECT_EQ(readFile(out), "old export");

  const std::string corpus = corpusWith({{"a.txt", "Haus"}});
  const std::string nowhere = path("no-such-folder/c.vrt");
  const CliResult unwritable = run({"export-vrt", corpus, "--out", nowhere});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_THAT(unwritable.err, HasSubstr(nowhere));

  // A missing corpus argument and an --out without a value are usage errors, hence 2 instead of 1.
  EXPECT_EQ(run({"export-vrt"}).status, 2);
  EXPECT_EQ(run({"export-vrt", corpus, "--out"}).status, 2);
}

TEST_F(ExportVrtCliTest, VersionPrintsTheVersionOfTheBuild) {
  const CliResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The macro is joined to its neighbours as a string literal, so the build has to define it with
  // quotes.
  EXPECT_EQ(version.out, "quillory-cli " QUILLORY_VERSION "\n");
}

}  // namespace
