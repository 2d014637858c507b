// End-to-end tests of quillory-cli freq, conc and cite: the real binary, its outputs and errors.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::readFile;
using quillory::test::writeFile;

// Fixture that runs the program in the C locale, so that sorted output can be compared byte for
// byte.
class AnalysisCliTest : public quillory::test::ScratchFolderTest {
 protected:
  fs::path path(const std::string& name) const { return dir_ / name; }

  // Runs quillory-cli with the arguments and standard input in the C locale (code-point order:
  // the same results on every machine).
  Result run(const std::vector<std::string>& args, const std::string& input = "",
             std::vector<std::pair<std::string, std::string>> environment = {}) const {
    // environment is a parameter by value, so adding the locale leaves the caller's list
    // unchanged.
    environment.emplace_back("LC_ALL", "C");
    return quillory::test::runCli(args, dir_, {input, environment, "", ""});
  }

  // A corpus holding the given texts, each written to a .txt file first.
  std::string corpusWith(const std::vector<std::pair<std::string, std::string>>& texts) {
    // The qualified name calls the shared helper and not this method again; the lambda makes the
    // helper's own calls go through run and thus through the same locale.
    return quillory::test::corpusWith(dir_, texts, [this](const auto& args) { return run(args); });
  }
};

TEST_F(AnalysisCliTest, FreqPrintsTheExportLines) {
  const std::string corpus = corpusWith({{"a.txt", "Haus haus HAUS Hof hof Bahn"}});
  Result r = run({"freq", corpus});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Bahn\t1\nHAUS\t1\nHaus\t1\nhaus\t1\nHof\t1\nhof\t1\n")
      << "equal counts in the locale's order (C: code points of the lower-cased forms), forms "
         "equal in it in code-point order";
  // Folding joins the three spellings of haus and the two of hof; bahn has 1 and falls below the
  // minimum of 2. "---" is no number and sets no upper limit.
  r = run({"freq", corpus, "--fold", "--min", "2", "--max", "---", "--sort", "alpha"});
  EXPECT_EQ(r.out, "haus\t3\nhof\t2\n");
  // The filter is case-sensitive, so haus and hof drop out. The retrograde order compares words
  // from their ends: "foh" comes before "suah". "5.0" is not taken as a minimum, or no form with
  // count 1 would be printed.
  r = run({"freq", corpus, "--filter", "H*", "--sort", "retro", "--min", "5.0"});
  EXPECT_EQ(r.out, "Hof\t1\nHAUS\t1\nHaus\t1\n");
  r = run({"freq", corpus, "--sort", "sideways"});
  EXPECT_EQ(r.status, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown sort order \"sideways\""));
}

TEST_F(AnalysisCliTest, ConcPrintsExportLinesOrJson) {
  const std::string corpus =
      corpusWith({{"a.txt", "Das Haus\tam\nSee. Ein \U0001D518Haus."}, {"b.txt", "Kein Treffer"}});
  const std::string a = path("a.txt").string();
  Result r = run({"conc", corpus, "haus", "--ignore-case", "--left", " 4", "--right", "3",
                  "--mark-left", "<", "--mark-right", ">"});
  // Widths count characters, not bytes or UTF-16 units: the four to the left of the second hit are
  // "i", "n", a space and U+1D518. The blank in " 4" does no harm, and the tab after the first
  // Haus is printed as a space, since a tab separates the path.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Das <Haus> am\t" + a + "\nin \U0001D518<Haus>.\t" + a + "\n");
  r = run({"conc", corpus, "Haus", "--json", "--left", "1", "--right", "x", "--sort", "right"});
  EXPECT_EQ(r.out,
            "{\"left\":\"Das \",\"hit\":\"Haus\",\"right\":\"\\tam\\nSee. Ein \U0001D518Haus.\","
            "\"path\":\"" +
                a +
                "\",\"text_id\":1}\n"
                "{\"left\":\"Das Haus\\tam\\nSee. Ein "
                "\U0001D518\",\"hit\":\"Haus\",\"right\":\".\",\"path\":\"" +
                a + "\",\"text_id\":1}\n")
      << "a width that is no number makes both 50 (reaching both ends here)";
  r = run({"conc", corpus, "Ha(us", "--whole-word"});
  EXPECT_EQ(r.status, 1);
  // The pattern has five characters, so character 6 is the place just past its end, where the
  // closing parenthesis is missing. The position refers to the pattern as typed, also with
  // --whole-word.
  EXPECT_THAT(r.err, HasSubstr("\"Ha(us\" is not valid at character 6"));
  EXPECT_EQ(r.out, "");
  r = run({"conc", path("missing.crp3"), "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("missing.crp3"));
}

// The desktop program may draw right-to-left lines mirrored; the command line writes every line
// with its characters in their order, as stored.
TEST_F(AnalysisCliTest, ConcKeepsRightToLeftLinesInTheirOrder) {
  const std::string line = "\u0642\u0627\u0644 the teacher \u05E1\u05E4\u05E8 today";
  const std::string corpus = corpusWith({{"a.txt", line}});
  const std::string a = path("a.txt").string();
  // The widths reach exactly to both ends of the text: three Arabic letters and the 13 characters
  // of " the teacher " make 16, and " today" makes 6. The printed line must therefore equal the
  // stored one.
  Result r = run({"conc", corpus, "\u05E1\u05E4\u05E8", "--left", "16", "--right", "6"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, line + "\t" + a + "\n");
  r = run({"conc", corpus, "\u05E1\u05E4\u05E8", "--json", "--left", "16", "--right", "6"});
  EXPECT_EQ(r.out,
            "{\"left\":\"\u0642\u0627\u0644 the teacher \",\"hit\":\"\u05E1\u05E4\u05E8\","
            "\"right\":\" today\",\"path\":\"" +
                a + "\",\"text_id\":1}\n");
}

TEST_F(AnalysisCliTest, ConcPrintsManyLinesInTheirOrder) {
  // More lines than one thread makes at a time (8,192): the pieces come out in order. Every
  // line's right context is a tab of the text, which the printed line trims and JSON keeps.
  std::string words;
  std::string expected;
  std::string expectedJson;
  const std::string a = path("a.txt").string();
  // Lines come out sorted by the hit, so the numbers are padded to five digits to make that order
  // the order of counting; unpadded, w10 would come before w2. The 20,000 lines need at least
  // three pieces of 8,192.
  for (int i = 0; i < 20000; ++i) {
    char word[16];
    std::snprintf(word, sizeof word, "w%05d", i);
    words += std::string(word) + "\t";
    // The tab here separates the line from its path; the context's own tab has been trimmed away.
    expected += std::string(word) + "\t" + a + "\n";
    expectedJson += "{\"left\":\"\",\"hit\":\"" + std::string(word) +
                    "\",\"right\":\"\\t\",\"path\":\"" + a + "\",\"text_id\":1}\n";
  }
  const std::string corpus = corpusWith({{"a.txt", words}});
  Result r = run({"conc", corpus, "w\\d+", "--left", "0", "--right", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  // A plain comparison, because EXPECT_EQ would print both strings of 20,000 lines on a failure.
  EXPECT_TRUE(r.out == expected) << "the lines differ";
  r = run({"conc", corpus, "w\\d+", "--left", "0", "--right", "1", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == expectedJson) << "the JSON lines differ";
  // Sorted by the hit, the lines of two texts take turns, each with its own text's path.
  const std::string two = corpusWith({{"c.txt", "w1 w2"}, {"d.txt", "w1 w2"}});
  const std::string c = path("c.txt").string(), d = path("d.txt").string();
  r = run({"conc", two, "w\\d", "--left", "0", "--right", "0"});
  EXPECT_EQ(r.out, "w1\t" + c + "\nw1\t" + d + "\nw2\t" + c + "\nw2\t" + d + "\n");
}

TEST_F(AnalysisCliTest, ConcWithTokenHasALineForEveryTokenThatFreqCounts) {
  // The tokens have apostrophes, hyphens, underscores and middle dots at their edges or inside,
  // where a simple word boundary and the corpus's own division into tokens can disagree.
  const std::string corpus = corpusWith(
      {{"a.txt", "Jerusalem's Jerusalem, end-of-file of of's 'of' --of-- OF o'clock x_y _x 3-4 3"},
       {"b.txt", "of-\n-of Of \u00B7of\u00B7 jerusalem"}});
  // freq --fold goes with conc --ignore-case: both have to treat the same forms as one, or the
  // counts could not match.
  for (const bool fold : {false, true}) {
    std::vector<std::string> freq = {"freq", corpus};
    if (fold) freq.push_back("--fold");
    const Result list = run(freq);
    // If freq failed there might be no lines to go through, and the loop below would pass without
    // checking anything.
    ASSERT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
      // A line of freq is the form, a tab and the count. The form becomes the query, and the
      // number of lines that conc prints is compared with the count as text.
      const std::string form = line.substr(0, line.find('\t'));
      std::vector<std::string> conc = {"conc", corpus, form, "--token"};
      if (fold) conc.push_back("--ignore-case");
      const Result r = run(conc);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(std::to_string(std::count(r.out.begin(), r.out.end(), '\n')),
                line.substr(line.find('\t') + 1))
          << form << (fold ? " folded" : "");
    }
  }
  const Result both = run({"conc", corpus, "of", "--token", "--whole-word"});
  EXPECT_EQ(both.status, 2);
  EXPECT_THAT(both.err, HasSubstr("--whole-word and --token exclude each other"));
}

TEST_F(AnalysisCliTest, CitePrintsOneJsonObject) {
  const std::string corpus = corpusWith({{"a.txt", "eins zwei drei Haus vier fünf sechs"}});
  const std::string a = path("a.txt").string();
  // The passage is the hit with two characters on either side, "i " and " v". The text around it
  // is not cut at exactly 3 and 1 characters: before has four, and after runs on to the end of
  // "vier".
  Result r = run({"cite", corpus, "Haus", "0", "--left", "2", "--right", "2", "--before", "3",
                  "--after", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"before\":\" dre\",\"passage\":\"i Haus v\",\"after\":\"ier\",\"path\":\"" +
                       a + "\"}\n");
  // Lines are numbered from 0, so with a single hit the index 1 is already past the end.
  r = run({"cite", corpus, "Haus", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("no concordance line 1"));
  r = run({"cite", corpus, "Haus", "99999999999999999999"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("no concordance line 99999999999999999999:"))
      << "an index beyond every integer type is named as typed";
  // These are not whole numbers from 0 up and count as wrong arguments, status 2. The twenty nines
  // above are a proper number without a line, hence status 1.
  for (const char* index : {"-1", "x", "1.0"}) {
    r = run({"cite", corpus, "Haus", index});
    EXPECT_EQ(r.status, 2) << index;
    EXPECT_THAT(r.err, HasSubstr("INDEX")) << index;
  }
  r = run({"cite", corpus, "Haus", "0", "--before", "-3"});
  EXPECT_EQ(r.status, 2);
}

TEST_F(AnalysisCliTest, ConcStopsAtTheMemoryLimitItIsGiven) {
  // 20,000 one-character hits take more than a MiB of lines.
  std::vector<std::pair<std::string, std::string>> texts;
  for (int i = 0; i < 20; ++i)
    texts.push_back({std::to_string(i) + ".txt", std::string(1000, 'x')});
  const std::string corpus = corpusWith(texts);
  const Result limited = run({"conc", corpus, ".", "--memory-limit", "1"});
  EXPECT_EQ(limited.status, 1);
  // No part of the result may be printed before the limit is met, or a reader of the output could
  // take it for the whole.
  EXPECT_EQ(limited.out, "");
  EXPECT_THAT(limited.err, HasSubstr("memory that the program allows itself"));
  const Result enough = run({"conc", corpus, ".", "--memory-limit", "64"});
  EXPECT_EQ(enough.status, 0) << enough.err;
  EXPECT_EQ(std::count(enough.out.begin(), enough.out.end(), '\n'), 20000);
  for (const char* wrong : {"0", "-5", "1.5", "many"})
    EXPECT_EQ(run({"conc", corpus, ".", "--memory-limit", wrong}).status, 2) << wrong;
}

// Every analysis takes --memory-limit: under 1 MiB it ends with the memory message and exit
// status 1, under a limit large enough it prints what it prints without one. The corpus has 20,000
// forms, every second token "and".
TEST_F(AnalysisCliTest, EveryAnalysisKeepsToTheMemoryLimitItIsGiven) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (int t = 0; t < 10; ++t) {
    std::string body;
    // The text's number is the last digit of its forms, so no w form occurs twice: text 3 has w3,
    // w13 and so on up to w19993.
    for (int i = 0; i < 2000; ++i) body += "w" + std::to_string(i * 10 + t) + " and ";
    texts.push_back({std::to_string(t) + ".txt", body});
  }
  const std::string corpus = corpusWith(texts);
  const std::string reference = (dir_ / "reference.crp3").string();
  // keywords compares two corpora; this small one shares w1, w2 and "and" with the large one.
  writeFile(dir_ / "r.txt", "w1 and w2");
  ASSERT_EQ(run({"new", reference}).status, 0);
  ASSERT_EQ(run({"add", reference, (dir_ / "r.txt").string()}).status, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"freq", corpus},
      {"freq", corpus, "--dispersion"},
      {"freq", corpus, "--dispersion", "--fold"},
      {"plot", corpus, "."},
      {"ngrams", corpus, "--size", "2-8", "--min-freq", "1"},
      {"colloc", corpus, "and"},
      {"colloc", corpus, "and", "--lines", "and"},
      {"keywords", corpus, reference, "--min", "1"},
  };
  for (const std::vector<std::string>& command : commands) {
    const std::string name = command[0] + " " + command.back();
    const Result unlimited = run(command);
    // This output is the yardstick for the run with a large limit below, so the command has to
    // work without a limit first.
    ASSERT_EQ(unlimited.status, 0) << name << ": " << unlimited.err;
    std::vector<std::string> limited = command;
    // The limit goes last, so that the later runs can exchange it through limited.back().
    limited.insert(limited.end(), {"--memory-limit", "1"});
    const Result stopped = run(limited);
    EXPECT_EQ(stopped.status, 1) << name;
    EXPECT_EQ(stopped.out, "") << name;
    EXPECT_THAT(stopped.err, HasSubstr("of memory that the program allows itself")) << name;
    // The program has to report the limit in its own words, not pass on the text of a
    // std::bad_alloc.
    EXPECT_THAT(stopped.err, ::testing::Not(HasSubstr("bad_alloc"))) << name;
    limited.back() = "256";
    const Result enough = run(limited);
    EXPECT_EQ(enough.status, 0) << name << ": " << enough.err;
    EXPECT_EQ(enough.out, unlimited.out) << name;
    limited.back() = "1MB";
    const Result refused = run(limited);
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_THAT(refused.err, HasSubstr("--memory-limit is a whole number of MiB")) << name;
  }
}

// The n-grams of 400,000 tokens, whose occurrences would not fit a limit of 10 MiB in memory
// beside the rest: counted from a temporary file then (a folder for it that does not exist says
// so), with the output of a count in memory; under a limit too low even for that, status 1.
TEST_F(AnalysisCliTest, NgramsShortOfMemoryCountFromATemporaryFile) {
  std::vector<std::pair<std::string, std::string>> texts;
  // A fixed seed gives the same texts in each run, and unsigned arithmetic wraps around by
  // definition. The word is taken from the upper bits, since the low bits of such a generator
  // repeat after short periods.
  unsigned seed = 5;
  for (int t = 0; t < 8; ++t) {
    std::string body;
    for (int i = 0; i < 50000; ++i) {
      seed = seed * 1103515245 + 12345;
      // With only 20 forms there are at most 400 different pairs, but 50,000 tokens in each text:
      // it is the occurrences that take the memory, not the list of different n-grams.
      body += "w" + std::to_string((seed >> 16) % 20) + " ";
    }
    texts.push_back({std::to_string(t) + ".txt", body});
  }
  const std::string corpus = corpusWith(texts);
  // The order matters: index changes the corpus and nothing takes it back, so the pass over the
  // token rows must come first.
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed ? "with the corpus index" : "from the token rows");
    if (indexed) {
      ASSERT_EQ(run({"index", corpus}).status, 0);
    }
    // Every size alone and in a range, folded, with other minimums and an anchor: the same
    // output from the file.
    const std::vector<std::vector<std::string>> options{
        {"--size", "2"},
        {"--size", "3", "--fold"},
        {"--size", "2-4", "--min-freq", "5", "--min-range", "8"},
        {"--size", "2-3", "--anchor", "w1.", "--anchor-pos", "last", "--fold"},
    };
    for (const std::vector<std::string>& option : options) {
      SCOPED_TRACE(testing::PrintToString(option));
      std::vector<std::string> command{"ngrams", corpus};
      command.insert(command.end(), option.begin(), option.end());
      const Result unlimited = run(command);
      ASSERT_EQ(unlimited.status, 0) << unlimited.err;
      // Two empty outputs would be equal, and the comparison below would then prove nothing.
      ASSERT_FALSE(unlimited.out.empty());
      command.insert(command.end(), {"--memory-limit", "10"});
      const Result spilled = run(command);
      EXPECT_EQ(spilled.status, 0) << spilled.err;
      EXPECT_EQ(spilled.out, unlimited.out);
    }
    const std::vector<std::string> command{"ngrams", corpus, "--size", "2-3"};
    const Result unlimited = run(command);
    ASSERT_EQ(unlimited.status, 0) << unlimited.err;
    std::vector<std::string> limited = command;
    limited.insert(limited.end(), {"--memory-limit", "10"});
    const Result spilled = run(limited);
    EXPECT_EQ(spilled.status, 0) << spilled.err;
    EXPECT_EQ(spilled.out, unlimited.out);
    // The same command has just succeeded with the same limit, so failing for want of the folder
    // shows that this limit really leads to the temporary file; a count in memory would not need
    // one.
    const Result nowhere = run(limited, "", {{"TMPDIR", (dir_ / "no such folder").string()}});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_THAT(nowhere.err, HasSubstr("The n-grams cannot find the folder for temporary files"));
    // Takes the place of the 10 at the end of the arguments. TMPDIR is not overridden in this run,
    // so the failure comes from the limit and not from the folder.
    limited.back() = "3";
    const Result stopped = run(limited);
    EXPECT_EQ(stopped.status, 1);
    EXPECT_THAT(stopped.err, HasSubstr("of memory that the program allows itself"));
  }
}

}  // namespace
