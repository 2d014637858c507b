// End-to-end tests of quillory-cli: the real binary, its exit status, stdout and stderr.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::readFile;
using quillory::test::writeFile;

// Drives quillory-cli one process per command and compares what it prints with exact expectations.
// One run hands its work to the next through files in the test's scratch folder: corpusWith()
// writes the sources and builds c.crp3 there, and later runs read or change it. The exit statuses
// checked here form a contract: 0 for success, 1 for work that failed, 2 for a wrong command line.
// The fixture clears the folder before a test and removes it afterwards, so no test relies on
// another having run.
class CliTest : public quillory::test::ScratchFolderTest {
 protected:
  // Returns an fs::path, which converts implicitly to std::string inside the argument lists;
  // joining it to other text needs .string().
  fs::path path(const std::string& name) const { return dir_ / name; }

  // Runs quillory-cli with the arguments and standard input; captures both outputs.
  Result run(const std::vector<std::string>& args, const std::string& input = "") const {
    // The fields are positional: input, environment, device for stderr, device for stdout. Both
    // devices stay empty here, so both streams are captured in files that the next run overwrites;
    // the Result holds its own copies.
    return quillory::test::runCli(args, dir_, {input, {}, "", ""});
  }

  // A corpus holding the given texts, each written to a .txt file first.
  std::string corpusWith(const std::vector<std::pair<std::string, std::string>>& texts) {
    // Building goes through run(), so a corpus is made under the same conditions as the commands
    // tested on it. The helper checks with EXPECT, so a failed build is reported but does not stop
    // the test.
    return quillory::test::corpusWith(dir_, texts, [this](const auto& args) { return run(args); });
  }
};

TEST_F(CliTest, BuildsListsAndShowsACorpus) {
  // The sources hold what import has to normalise: curly quotes, an em dash, a CRLF and a lone CR.
  // They are added as b.txt, then A.md, so that the order of the list can be told from the order
  // of adding.
  const std::string corpus =
      corpusWith({{"b.txt", "„Haus“ und\r\nhaus—Maus\r"}, {"A.md", "# Title\n\nx² y"}});
  const Result list = run({"list", corpus});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, path("A.md").string() + "\n" + path("b.txt").string() + "\n");
  EXPECT_EQ(list.err, "");

  const Result info = run({"info", corpus});
  EXPECT_EQ(info.out, "texts\t2\ntokens\t6\n");  // Haus und haus-Maus Title x² y

  const Result show = run({"show", corpus, path("b.txt")});
  EXPECT_EQ(show.status, 0);
  // Both kinds of line end became a single LF, the quotes became straight and the dash a hyphen.
  // That hyphen is why haus-Maus counts as one token above.
  EXPECT_EQ(show.out, "\"Haus\" und\nhaus-Maus\n");
}

TEST_F(CliTest, AnEmptyCorpusHasNoTextsAndNoTokens) {
  const std::string corpus = path("empty.crp3");
  ASSERT_EQ(run({"new", corpus}).status, 0);
  EXPECT_EQ(run({"info", corpus}).out, "texts\t0\ntokens\t0\n");
  EXPECT_EQ(run({"list", corpus}).out, "");
}

TEST_F(CliTest, AddingAgainReplacesTheText) {
  const std::string corpus = corpusWith({{"a.txt", "one two three"}});
  writeFile(path("a.txt"), "four");
  ASSERT_EQ(run({"add", corpus, path("a.txt")}).status, 0);
  // The path identifies a text: the second add leaves one text, and its count falls from 3 tokens
  // to 1, so the old tokens must go together with the old content.
  EXPECT_EQ(run({"info", corpus}).out, "texts\t1\ntokens\t1\n");
  EXPECT_EQ(run({"show", corpus, path("a.txt")}).out, "four");
}

TEST_F(CliTest, FailingSourcesAreNamedAndTheOthersAreStored) {
  const std::string corpus = corpusWith({});
  writeFile(path("good.txt"), "gut");
  writeFile(path("latin1.txt"), "gr\xFC\xDF");
  writeFile(path("notes.TXT"), "capital ending");
  // Three different failures: a file that does not exist, bytes that are not valid UTF-8, and an
  // ending in capitals, which is not accepted as .txt.
  const std::vector<std::string> bad = {path("missing.txt"), path("latin1.txt"), path("notes.TXT")};
  std::vector<std::string> args{"add", corpus, path("good.txt")};
  args.insert(args.end(), bad.begin(), bad.end());

  const Result added = run(args);
  EXPECT_EQ(added.status, 1);
  EXPECT_EQ(added.out, "");
  std::istringstream lines(added.err);
  std::string line;
  // Errors must come in the order of the arguments, one line for each source. ASSERT stops at the
  // first missing line, because the later comparisons would only check a stale one.
  for (const std::string& source : bad) {
    ASSERT_TRUE(std::getline(lines, line)) << added.err;
    EXPECT_THAT(line, StartsWith("quillory-cli add: " + source + ": "));
  }
  EXPECT_FALSE(std::getline(lines, line)) << "one line per failure: " << added.err;
  // Status 1 does not mean that nothing was stored: good.txt stays in the corpus although three
  // other sources failed.
  EXPECT_EQ(run({"list", corpus}).out, path("good.txt").string() + "\n");
}

TEST_F(CliTest, TheEncodingOptionDecodesPlainText) {
  const std::string corpus = corpusWith({});
  writeFile(path("latin1.txt"), "gr\xFC\xDF");
  // The option is given in both spellings, as two arguments here and with "=" below. The bytes FC
  // and DF mean ü and ß in both encodings, so the expected text is the same.
  ASSERT_EQ(run({"add", corpus, "--encoding", "iso8859_1", path("latin1.txt")}).status, 0);
  EXPECT_EQ(run({"show", corpus, path("latin1.txt")}).out, "grüß");
  EXPECT_EQ(run({"convert", path("latin1.txt"), "--encoding=cp1252"}).out, "grüß");
  writeFile(path("LATIN1.TXT"), "gr\xFC\xDF");
  const Result unsupported = run({"convert", path("LATIN1.TXT")});
  EXPECT_EQ(unsupported.status, 1);
  EXPECT_THAT(unsupported.err, HasSubstr("cannot be read"));
}

TEST_F(CliTest, BrokenDocumentsFailAloneAndNeverReplaceAStoredText) {
  const fs::path fixtures = fs::path(QUILLORY_TEST_DIR) / "../textimport/fixtures";
  const std::string corpus = corpusWith({});
  fs::copy_file(fixtures / "paragraphs.docx", path("report.docx"));
  fs::copy_file(fixtures / "two_pages.pdf", path("slides.pdf"));
  ASSERT_EQ(run({"add", corpus, path("report.docx"), path("slides.pdf")}).status, 0);
  // Kept for the comparison at the end. The check that it is not empty matters, since two empty
  // outputs would also be equal.
  const std::string report = run({"show", corpus, path("report.docx")}).out;
  ASSERT_NE(report, "");

  std::vector<std::string> args{"add", corpus};
  for (const std::string broken :
       {"not_a_zip.docx", "no_document.docx", "broken_xml.docx", "damaged.pdf", "encrypted.pdf"}) {
    fs::copy_file(fixtures / broken, path(broken));
    args.push_back(path(broken));
  }
  // The stored report is now a broken file on disk: adding it again must keep the stored text.
  fs::copy_file(fixtures / "not_a_zip.docx", path("report.docx"),
                fs::copy_options::overwrite_existing);
  // This path is already stored, unlike the five before it, so it tests replacement and not just
  // refusal.
  args.push_back(path("report.docx"));

  const Result added = run(args);
  EXPECT_EQ(added.status, 1);
  // Six failures, one line each: the five broken fixtures and the overwritten report.docx.
  EXPECT_EQ(std::count(added.err.begin(), added.err.end(), '\n'), 6) << added.err;
  EXPECT_EQ(run({"list", corpus}).out,
            path("report.docx").string() + "\n" + path("slides.pdf").string() + "\n");
  EXPECT_EQ(run({"show", corpus, path("report.docx")}).out, report);
}

TEST_F(CliTest, PathsThatAreNoCorpusFailWithOneLineAndStayUnchanged) {
  writeFile(path("novel.txt"), "It was a dark and stormy night.");
  fs::create_directories(path("folder.crp3"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path("other.db").c_str(), &db), SQLITE_OK);
  // Creating a table makes other.db a genuine SQLite database without the tables of a corpus, so
  // being readable by SQLite must not be enough to pass.
  sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  writeFile(path("source.txt"), "text");

  for (const std::string name : {"missing.crp3", "folder.crp3", "novel.txt", "other.db"}) {
    // Only regular files have content to compare; for the missing path and the folder this stays
    // empty and is not used.
    const std::string before = fs::is_regular_file(path(name)) ? readFile(path(name)) : "";
    // One command that reads and two that write. source.txt exists, so add can only fail because
    // of the corpus path.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", path(name)},
          std::vector<std::string>{"add", path(name), path("source.txt")},
          std::vector<std::string>{"remove", path(name), path("source.txt")}}) {
      const Result result = run(args);
      EXPECT_EQ(result.status, 1) << name << " " << args[0];
      EXPECT_EQ(result.out, "") << name << " " << args[0];
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_THAT(result.err, HasSubstr(path(name).string()));
    }
    // Of the four paths only missing.crp3 is absent at the start, and it must still be absent
    // after add, which might otherwise create it.
    EXPECT_EQ(fs::exists(path(name)), name != "missing.crp3") << "never created: " << name;
    if (fs::is_regular_file(path(name))) {
      EXPECT_EQ(readFile(path(name)), before) << name;
    }
  }
}

TEST_F(CliTest, RemoveIsAllOrNothing) {
  const std::string corpus = corpusWith({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  // The existing path comes first on purpose: removing one by one would already have dropped a.txt
  // before nope.txt failed, leaving 1 text and 1 token in place of 2 and 2.
  const Result failed = run({"remove", corpus, path("a.txt"), path("nope.txt")});
  EXPECT_EQ(failed.status, 1);
  EXPECT_THAT(failed.err, HasSubstr("nope.txt"));
  EXPECT_EQ(run({"info", corpus}).out, "texts\t2\ntokens\t2\n");

  ASSERT_EQ(run({"remove", corpus, path("a.txt")}).status, 0);
  EXPECT_EQ(run({"list", corpus}).out, path("b.txt").string() + "\n");
  EXPECT_EQ(run({"show", corpus, path("a.txt")}).status, 1);
}

TEST_F(CliTest, NewReplacesAnExistingCorpusAndFailsCleanly) {
  const std::string corpus = corpusWith({{"a.txt", "alpha"}});
  ASSERT_EQ(run({"new", corpus}).status, 0);
  EXPECT_EQ(run({"info", corpus}).out, "texts\t0\ntokens\t0\n");

  // The parent folders do not exist, and new must report that path and not create them.
  const Result nowhere = run({"new", path("no/such/folder/c.crp3")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_THAT(nowhere.err, HasSubstr("no/such/folder/c.crp3"));
  EXPECT_EQ(nowhere.out, "");
}

TEST_F(CliTest, TokensPrintsTheNormalisedTokensOfStandardInput) {
  const Result tokens = run({"tokens"}, "Don’t stop—rock'n'roll, 3.14 x² _a_ -- '");
  EXPECT_EQ(tokens.status, 0);
  // The curly apostrophe is straightened, and the dash turns into a hyphen that joins stop and
  // rock'n'roll. The point splits 3.14 into two tokens, the underscores stay part of _a_, and the
  // lone "--" and "'" give no token.
  EXPECT_EQ(tokens.out, "Don't\nstop-rock'n'roll\n3\n14\nx²\n_a_\n");
}

TEST_F(CliTest, TokensRefusesInputThatIsNotUtf8) {
  // Offsets count from 0: K is byte 0 and E4 is byte 1. E4 would open a three-byte sequence in
  // UTF-8, but the s after it cannot continue one.
  const Result latin1 = run({"tokens"}, "K\xE4se und Brot");
  EXPECT_EQ(latin1.status, 1);
  EXPECT_THAT(latin1.err, HasSubstr("not valid UTF-8 (at byte 1)"));
  EXPECT_EQ(latin1.out, "");
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAnError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  const std::string corpus = corpusWith({{"a.txt", "Jonah went down to Joppa."}});
  const std::string a = path("a.txt").string();
  const std::string reference = path("reference.crp3").string();
  fs::copy_file(corpus, reference);
  // Each command needs something to print, because a run that writes nothing never meets the full
  // device. Hence the lowered minimums: in this text each token occurs once, and ngrams, which
  // prints no header, would otherwise have no rows. keywords compares two corpora, so it gets a
  // copy as its reference.
  const std::vector<std::vector<std::string>> commands = {
      {"freq", corpus},
      {"list", corpus},
      {"info", corpus},
      {"conc", corpus, "Jonah"},
      {"conc", corpus, "Jonah", "--json"},
      {"cite", corpus, "Jonah", "0"},
      {"show", corpus, a},
      {"convert", a},
      {"tokens"},
      {"colloc", corpus, "Jonah", "--min-o", "1", "--min-f", "1"},
      {"ngrams", corpus, "--min-freq", "1"},
      {"keywords", corpus, reference},
      {"plot", corpus, "Jonah"},
      {"freq", corpus, "--dispersion"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    // Calls runCli directly because run() cannot redirect stdout. The input "Jonah" matters only
    // to tokens, which reads standard input.
    const Result full = quillory::test::runCli(command, dir_, {"Jonah", {}, "", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_THAT(full.err, HasSubstr("cannot write the output: No space left on device"));
  }
}

TEST_F(CliTest, ControlCharactersOfPathsAreEscapedInTextOutput) {
  const std::string name = "a\nb\tc\\d\x1B[31m\x7F\u0085.txt";
  const std::string corpus = corpusWith({{name, "Jonah"}, {"plain.txt", "Ninive"}});
  // Newline, tab and backslash get short escapes, other control characters \x and two hex digits
  // per byte, so U+0085 appears as its two UTF-8 bytes C2 85. Doubling the backslash keeps a real
  // one distinct from an escape.
  const std::string escaped = path("a").string() + "\\nb\\tc\\\\d\\x1B[31m\\x7F\\xC2\\x85.txt";
  const Result list = run({"list", corpus});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, escaped + "\n" + path("plain.txt").string() + "\n");
  const Result conc = run({"conc", corpus, "Jonah"});
  // The tab separates the fields and the newline ends the record, so a raw one inside the path
  // would break the line apart for whoever parses it.
  EXPECT_EQ(conc.out, "Jonah\t" + escaped + "\n");
  const Result json = run({"conc", corpus, "Jonah", "--json"});
  EXPECT_THAT(json.out, HasSubstr("a\\nb\\tc\\\\d\\u001b[31m")) << "JSON keeps its own escapes";
  const Result show = run({"show", corpus, path(name).string()});
  EXPECT_EQ(show.out, "Jonah") << "a path given on the command line is the stored one, unescaped";
}

TEST_F(CliTest, WrongCommandLinesExitWithTwo) {
  const std::string corpus = corpusWith({});
  // The corpus is real, so only the command line can be at fault. x.txt does not exist, yet the
  // unknown encoding must decide the status: 2, not the 1 of a source that cannot be read.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"list"},
      {"list", corpus, "extra"},
      {"add", corpus},
      {"add", corpus, "--encoding"},
      {"add", corpus, "--encoding", "ebcdic", "x.txt"},
      {"list", corpus, "--fold"},
  };
  for (const auto& args : cases) {
    const Result result = run(args);
    EXPECT_EQ(result.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err, "");
  }
}

TEST_F(CliTest, EveryCommandHasHelp) {
  const Result overview = run({"--help"});
  EXPECT_EQ(overview.status, 0);
  // A command is covered only if it is named in this list, so a new one has to be added here by
  // hand.
  for (const std::string command :
       {"new", "add", "remove", "list", "info", "show", "convert", "tokens"}) {
    EXPECT_THAT(overview.out, HasSubstr("quillory-cli " + command));
    const Result help = run({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_THAT(help.out, StartsWith("Usage: quillory-cli " + command));
  }
}

}  // namespace
