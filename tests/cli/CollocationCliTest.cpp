// End-to-end tests of quillory-cli colloc and ngrams: the real binary, its outputs and errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::writeFile;

// Checks the figures of colloc and ngrams against small corpora whose counts can be worked out by
// hand. A test builds its corpus with corpusWith(), runs a command on it and compares the
// tab-separated rows exactly. The colloc table and its --lines output are also checked against
// each other, since both must find the same pairs of node and collocate. Wrong option values must
// end with status 2, while bad patterns and missing files end with 1.
class CollocationCliTest : public quillory::test::ScratchFolderTest {
 protected:
  // LC_ALL overrides the other locale variables, so the locale of whoever runs the tests cannot
  // change the output compared here.
  Result run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_, {"", {{"LC_ALL", "C"}}, "", ""});
  }
  std::string corpusWith(const std::vector<std::pair<std::string, std::string>>& texts) {
    return quillory::test::corpusWith(dir_, texts, [this](const auto& args) { return run(args); });
  }
};

TEST_F(CollocationCliTest, CollocPrintsTheHeaderAndOneLinePerCollocate) {
  // N = 10; node "cat" twice, window 1/1: S = 3 (the second cat ends its text).
  const std::string corpus =
      corpusWith({{"a.txt", "the cat sat on the mat"}, {"b.txt", "the dog the cat"}});
  // The right window of one token gives "sat" in the first text and nothing in the second, so S is
  // 2 + 1 = 3. --verbose sends the totals to stderr, which keeps the table on stdout unchanged.
  Result r = run({"colloc", corpus, "cat", "--left", "1", "--right", "1", "--verbose"});
  EXPECT_EQ(r.status, 0) << r.err;
  // the: O = 2 (left twice), f_c = 4, E = 3 * 4 / 10 = 1.2; MI = log2(2/1.2); MI3 = log2(8/1.2);
  // T = 0.8/sqrt(2); z = 0.8/sqrt(1.2); logDice = 14 + log2(4/6); LL from the table 2 1 2 5.
  // "sat" (O = 1) stays below the default minimum of O.
  EXPECT_EQ(r.out,
            "form\tO\tO_L\tO_R\tf_c\tE\tMI\tMI3\tT\tz\tlogDice\tLL\n"
            "the\t2\t2\t0\t4\t1.2000\t0.7370\t2.7370\t0.5657\t0.7303\t13.4150\t1.2654\n");
  EXPECT_THAT(r.err, HasSubstr("f_n\t2\nS\t3\nN\t10\n"));

  // Window 5/5: S = 5 + 5 + 3 + 3 = 16 > N, so no LL is defined.
  r = run({"colloc", corpus, "the", "--min-o", "1", "--min-f", "1", "--sort", "o", "--top", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  // For cat: each of the four "the" has it in its window, once on the left and three times on the
  // right, so O = 4; E = 16 * 2 / 10 = 3.2. "the" also counts as its own collocate, but a node is
  // never paired with itself.
  EXPECT_EQ(r.out,
            "form\tO\tO_L\tO_R\tf_c\tE\tMI\tMI3\tT\tz\tlogDice\tLL\n"
            "cat\t4\t1\t3\t2\t3.2000\t0.3219\t4.3219\t0.4000\t0.4472\t14.4150\t-\n"
            "the\t4\t2\t2\t4\t6.4000\t-0.6781\t3.3219\t-1.2000\t-0.9487\t14.0000\t-\n")
      << "only the first K lines; an undefined LL is \"-\"";
  EXPECT_EQ(r.err, "");
}

TEST_F(CollocationCliTest, CollocReportsBadInputClearly) {
  const std::string corpus = corpusWith({{"a.txt", "a b c a b"}});
  Result r = run({"colloc", corpus, "zzz"});
  // A node without matches is not an error: the header still appears, and the explanation goes to
  // stderr.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "form\tO\tO_L\tO_R\tf_c\tE\tMI\tMI3\tT\tz\tlogDice\tLL\n");
  EXPECT_THAT(r.err, HasSubstr("matches no token"));

  r = run({"colloc", corpus, "a(b"});
  EXPECT_EQ(r.status, 1);
  // Positions count from 1, and the missing ")" is noticed just past the end of the
  // three-character pattern, at 4.
  EXPECT_THAT(r.err, HasSubstr("at character 4"));

  const std::string missing = (dir_ / "stop.txt").string();
  r = run({"colloc", corpus, "a", "--stop", missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(missing));

  // Values that parse but are out of range, a window with no room on either side, a word in place
  // of a number, an unknown sort key and a negative minimum. A single zero side is allowed, as the
  // tests below use it.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--left", "51"},
                                               {"--left", "0", "--right", "0"},
                                               {"--right", "x"},
                                               {"--sort", "dice"},
                                               {"--min-o", "-1"}}) {
    std::vector<std::string> command{"colloc", corpus, "a"};
    command.insert(command.end(), args.begin(), args.end());
    r = run(command);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
  }
}

// The number of lines of out.
std::size_t lineCount(const std::string& out) {
  // Counts newlines, so a last line without one would not be counted.
  return static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
}

TEST_F(CollocationCliTest, CollocLinesGivesEveryCollocateItsObservedNumberOfLines) {
  // A node with the collocate twice in its window, nodes in each other's windows, cases.
  const std::string corpus = corpusWith({{"a.txt", "a b a b b a a"}, {"b.txt", "A b B a x-b x a"}});
  const std::string stop = (dir_ / "stop.txt").string();
  writeFile(stop, "x\n");
  // The lists cover windows on the right only, on the left only and on both sides, with and
  // without --fold and --stop. They must begin with --left and --right, because the failure
  // message prints list[1] and list[3] as the window.
  for (const std::vector<std::string>& list :
       {std::vector<std::string>{"--left", "0", "--right", "2"},
        {"--left", "3", "--right", "1", "--fold"},
        {"--left", "2", "--right", "0", "--stop", stop},
        {"--left", "1", "--right", "3", "--fold", "--stop", stop}}) {
    // Minimums of 1 let collocates seen only once into the table, so they are checked too.
    std::vector<std::string> command{"colloc", corpus, "a", "--min-o", "1", "--min-f", "1"};
    command.insert(command.end(), list.begin(), list.end());
    const Result rows = run(command);
    ASSERT_EQ(rows.status, 0) << rows.err;
    std::istringstream table(rows.out);
    std::string row;
    std::getline(table, row);  // the header
    std::size_t collocates = 0;
    while (std::getline(table, row)) {
      ++collocates;
      const std::string form = row.substr(0, row.find('\t'));
      // stoul stops at the tab after the number, so this reads the O column alone.
      const std::size_t observed = std::stoul(row.substr(form.size() + 1));
      // Starts from the same command, so window, folding and stop list are identical and only the
      // output form differs.
      std::vector<std::string> lines = command;
      lines.insert(lines.end(), {"--lines", form});
      const Result r = run(lines);
      ASSERT_EQ(r.status, 0) << r.err;
      // With the first list, b in a.txt has O = 3: one b follows the first a and two follow the
      // second, all within two tokens. Printing one line per node would give only 2.
      EXPECT_EQ(lineCount(r.out), observed)
          << form << " with " << list[1] << "|" << list[3] << ":\n"
          << r.out;
    }
    // Without this an empty table would pass, since the loop above would check nothing.
    EXPECT_GT(collocates, 0u);
  }
}

TEST_F(CollocationCliTest, CollocLinesPrintsAsConcAndRefusesItsOptionsWithoutIt) {
  const std::string corpus = corpusWith({{"a.txt", "a b a b b a a"}});
  // b within 0|2 of a: after a@0 once, after a@2 twice.
  Result r = run({"colloc",
                  corpus,
                  "A",
                  "--left",
                  "0",
                  "--right",
                  "2",
                  "--fold",
                  "--lines",
                  "B",
                  "--context-left",
                  "2",
                  "--context-right",
                  "2",
                  "--line-sort",
                  "right",
                  "--mark-left",
                  "[",
                  "--mark-right",
                  "]"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string path = (dir_ / "a.txt").string();
  // The hit runs from the node to the collocate, so the second a gives both "a b" and "a b b". The
  // contexts are two characters wide, not two tokens, hence "b " and " a". Sorting by the right
  // context puts " b" last, although that pair stands before "a b b" in the text.
  EXPECT_EQ(r.out, "[a b] a\t" + path + "\nb [a b b] a\t" + path + "\nb [a b] b\t" + path + "\n");
  r = run({"colloc", corpus, "a", "--right", "1", "--left", "0", "--lines", "b", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // With one token to the right and none to the left, only the first two a have a b next to them.
  EXPECT_EQ(lineCount(r.out), 2u);
  EXPECT_THAT(r.out, HasSubstr("{\"left\":\"\",\"hit\":\"a b\",\"right\":\" a b b a a\","));
  r = run({"colloc", corpus, "a", "--lines", "zzz"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Unlike the table, the line output has no header, so no match means empty output.
  EXPECT_EQ(r.out, "");
  // The first three use line options without --lines. The last two do give --lines, but with a
  // sort key that belongs to the table and a limit that is not a number.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--json"},
                                               {"--context-left", "3"},
                                               {"--line-sort", "right"},
                                               {"--lines", "b", "--line-sort", "o"},
                                               {"--lines", "b", "--memory-limit", "x"}}) {
    std::vector<std::string> command{"colloc", corpus, "a"};
    command.insert(command.end(), args.begin(), args.end());
    r = run(command);
    EXPECT_EQ(r.status, 2) << args[0];
  }
}

TEST_F(CollocationCliTest, NgramsPrintsFormFrequencyAndRange) {
  const std::string corpus = corpusWith(
      {{"a.txt", "The cat sat. The cat ran."}, {"b.txt", "the cat sat"}, {"c.txt", "x y"}});
  Result r = run({"ngrams", corpus, "--size", "2-3", "--fold"});
  EXPECT_EQ(r.status, 0) << r.err;
  // "the cat" occurs twice in a.txt and once in b.txt, so frequency 3 and range 2. Sequences that
  // occur once, such as "cat ran", fall below the default minimum.
  EXPECT_EQ(r.out, "the cat\t3\t2\ncat sat\t2\t2\nthe cat sat\t2\t2\n");
  r = run({"ngrams", corpus, "--size", "2", "--min-freq", "1", "--anchor", "cat", "--anchor-pos",
           "last", "--sort", "alpha"});
  // Without --fold the two spellings are counted apart: "The cat" twice in one text, "the cat"
  // once in the other.
  EXPECT_EQ(r.out, "The cat\t2\t1\nthe cat\t1\t1\n");
  r = run({"ngrams", corpus, "--size", "3", "--min-freq", "1", "--anchor", "sat", "--anchor-pos",
           "3", "--top", "1"});
  // Both spellings of this trigram have frequency 1; --top 1 keeps only the first of them.
  EXPECT_EQ(r.out, "The cat sat\t1\t1\n");
  // Sizes outside the accepted range, a reversed range, a range without an end and a word.
  for (const char* size : {"1", "9", "4-2", "2-", "x"}) {
    r = run({"ngrams", corpus, "--size", size});
    EXPECT_EQ(r.status, 2) << size;
  }
  r = run({"ngrams", corpus, "--anchor", "(", "--anchor-pos", "first"});
  // The command line itself is well formed here, so the bad pattern gives 1 and not 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("at character 2"));
}

}  // namespace
