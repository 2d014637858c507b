// End-to-end tests of quillory-cli keywords, freq --dispersion and plot: the real binary, its
// outputs and errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::readFile;

// Runs the command-line program on small corpora whose token counts are low enough to work out
// each figure by hand, then compares its output, error text and exit status. Each test first
// builds its corpora through corpusIn, which gives every corpus a folder of its own so that a
// target and a reference can stand side by side, and then passes their paths to run. run fixes
// LC_ALL to C, so the results do not depend on the locale of the machine. The tests share no
// corpus; what they rely on is the scratch folder dir_.
class KeywordCliTest : public quillory::test::ScratchFolderTest {
 protected:
  Result run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_, {"", {{"LC_ALL", "C"}}, "", ""});
  }

  // The corpus folder/c.crp3 holding the texts, each written to a file in folder first.
  std::string corpusIn(const std::string& folder,
                       const std::vector<std::pair<std::string, std::string>>& texts) {
    fs::create_directories(dir_ / folder);
    return quillory::test::corpusWith(dir_ / folder, texts,
                                      [this](const auto& args) { return run(args); });
  }
};

// Both corpora hold 6 tokens, so each form's expected count is half its total. For whale that is
// 2, and LL = 2 * 4 * ln(4/2) = 5.5452. LL takes a minus sign where the form is rarer in the
// target. A count of 0 enters LogRatio as 0.5: whale gives log2(4/0.5) = 3, boat log2(0.5/1) = -1.
TEST_F(KeywordCliTest, KeywordsPrintsTheHeaderAndFourDecimals) {
  const std::string target = corpusIn("t", {{"a.txt", "whale whale whale whale the sea"}});
  const std::string reference = corpusIn("r", {{"b.txt", "the the the sea sea boat"}});
  const std::string before = readFile(reference);
  // A minimum of 1 and a p of 1 let even weak differences through, and --negative adds the forms
  // that are rarer in the target, so all four forms are listed.
  Result r = run({"keywords", target, reference, "--min", "1", "--p", "1", "--negative"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "form\ta\ta_pm\tb\tb_pm\tLL\tLogRatio\n"
            "whale\t4\t666666.6667\t0\t0.0000\t5.5452\t3.0000\n"
            "sea\t1\t166666.6667\t2\t333333.3333\t-0.3398\t-1.0000\n"
            "the\t1\t166666.6667\t3\t500000.0000\t-1.0465\t-1.5850\n"
            "boat\t0\t0.0000\t1\t166666.6667\t-1.3863\t-1.0000\n");
  // sea and boat tie at -1.0000; with --top 2 only the tie rule decides that boat is the one kept.
  r = run({"keywords", target, reference, "--min", "1", "--p", "1", "--negative", "--sort",
           "logratio", "--top", "2"});
  EXPECT_EQ(r.out,
            "form\ta\ta_pm\tb\tb_pm\tLL\tLogRatio\n"
            "whale\t4\t666666.6667\t0\t0.0000\t5.5452\t3.0000\n"
            "boat\t0\t0.0000\t1\t166666.6667\t-1.3863\t-1.0000\n")
      << "ties by the form in code-point order";
  r = run({"keywords", target, reference});
  EXPECT_EQ(
      r.out,
      "form\ta\ta_pm\tb\tb_pm\tLL\tLogRatio\nwhale\t4\t666666.6667\t0\t0.0000\t5.5452\t3.0000\n");
  EXPECT_EQ(readFile(reference), before) << "the reference is never changed";
}

// Status 1 stands for a request that fails on its corpora, status 2 for an option value that is
// not accepted.
TEST_F(KeywordCliTest, KeywordsRefusesWhatItCannotCompare) {
  const std::string target = corpusIn("t", {{"a.txt", "whale whale whale"}});
  Result r = run({"keywords", target, target});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("is the open corpus itself"));
  const std::string missing = (dir_ / "nowhere.crp3").string();
  r = run({"keywords", target, missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("\"" + missing + "\" does not exist"));
  EXPECT_FALSE(fs::exists(missing)) << "nothing created";
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--p", "0"},
                                                {"--p", "1.5"},
                                                {"--p", "x"},
                                                {"--min", "-1"},
                                                {"--sort", "frequency"},
                                                {"--top", "two"}}) {
    // Target and reference are the same corpus here, which alone would end with status 1. Getting
    // 2 shows that the option values are checked before the corpora are compared.
    std::vector<std::string> args{"keywords", target, target};
    args.insert(args.end(), wrong.begin(), wrong.end());
    r = run(args);
    EXPECT_EQ(r.status, 2) << wrong[0] << " " << wrong[1];
  }
}

// The columns after form and frequency are the number of texts with the form, the deviation of
// proportions, the same divided by 1 minus the smallest text's share, and the frequency per
// million. z occurs only in the smaller text and so reaches the maximum: (3/5 + 3/5) / 2 = 0.6, /
// (1 - 2/5) = 1.
TEST_F(KeywordCliTest, FreqDispersionAppendsTheMeasures) {
  const std::string corpus = corpusIn("c", {{"a.txt", "x y x"}, {"b.txt", "y z"}});
  Result r = run({"freq", corpus, "--dispersion"});
  EXPECT_EQ(r.status, 0) << r.err;
  // N = 5, texts of 3 and 2 tokens; e.g. y: (|1/2 - 3/5| + |1/2 - 2/5|) / 2 = 0.1, / (1 - 2/5).
  EXPECT_EQ(r.out,
            "x\t2\t1\t0.4000\t0.6667\t400000.0000\n"
            "y\t2\t2\t0.1000\t0.1667\t400000.0000\n"
            "z\t1\t1\t0.6000\t1.0000\t200000.0000\n");
  // The filter only chooses rows: x and z keep the figures they had in the full list, because the
  // 5 tokens still include y.
  r = run({"freq", corpus, "--dispersion", "--sort", "alpha", "--filter", "[xz]"});
  EXPECT_EQ(r.out, "x\t2\t1\t0.4000\t0.6667\t400000.0000\nz\t1\t1\t0.6000\t1.0000\t200000.0000\n");
  EXPECT_EQ(run({"freq", corpus}).out, "x\t2\ny\t2\nz\t1\n");
}

TEST_F(KeywordCliTest, FreqDispersionListsWhatFreqLists) {
  const std::string corpus =
      corpusIn("c", {{"a.txt", "Haus haus HAUS Hof hof Bahn \u00c4rger \u00e4rger Zug zug zug"},
                     {"b.txt", "Bahnhof Hof hof Haus"}});
  // The last set gives --min a value that is no number. freq still prints a list for it, and the
  // variant with --dispersion has to read the value in the same way.
  for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                  {"--sort", "alpha"},
                                                  {"--sort", "retro", "--fold"},
                                                  {"--fold", "--filter", "H*", "--min", "2"},
                                                  {"--max", "2", "--min", "x"}}) {
    std::vector<std::string> plain{"freq", corpus};
    plain.insert(plain.end(), options.begin(), options.end());
    std::vector<std::string> withDispersion = plain;
    withDispersion.push_back("--dispersion");
    const Result p = run(plain), d = run(withDispersion);
    EXPECT_EQ(d.status, 0) << d.err;
    std::string firstColumns;
    std::istringstream lines(d.out);
    for (std::string line; std::getline(lines, line);) {
      // Cuts each line before its second tab, so "x\t2\t1\t0.4000" becomes "x\t2", which is the
      // form a plain freq line has.
      const std::size_t tab = line.find('\t');
      firstColumns += line.substr(0, line.find('\t', tab + 1)) + "\n";
    }
    EXPECT_EQ(firstColumns, p.out) << ::testing::PrintToString(options);
    // Two empty lists would compare equal too, so each set of options must select something.
    EXPECT_FALSE(p.out.empty());
  }
}

TEST_F(KeywordCliTest, PlotPrintsOneLinePerStrip) {
  const std::string corpus =
      corpusIn("c", {{"a.txt", "\U0001D518the x the"}, {"b.txt", "none"}, {"c.txt", "..."}});
  const std::string folder = (dir_ / "c").string();
  Result r = run({"plot", corpus, "the"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Positions count code points: the letter before the first "the" lies outside the BMP and still
  // counts as one, giving 1 and 7, where UTF-16 units would give 2 and 8. The rate is per thousand
  // tokens, 2 / 3 * 1000.
  EXPECT_EQ(r.out, folder + "/a.txt\t3\t2\t666.6667\t1,7\n");
  // --all also lists texts without hits. b.txt has one token and so a rate of 0.0000; c.txt has no
  // token, so there is nothing to divide by and the rate is "-".
  r = run({"plot", corpus, "the", "--all", "--whole-word"});
  EXPECT_EQ(r.out, folder + "/a.txt\t3\t1\t333.3333\t7\n" + folder + "/b.txt\t1\t0\t0.0000\t\n" +
                       folder + "/c.txt\t0\t0\t-\t\n");
  r = run({"plot", corpus, "x|the", "--token"});
  EXPECT_EQ(r.out, folder + "/a.txt\t3\t2\t666.6667\t5,7\n")
      << "\"\U0001D518the\" is one token, \"x\" and \"the\" are two";
  r = run({"plot", corpus, "th(e"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("\"th(e\" is not valid"));
}

TEST_F(KeywordCliTest, PlotDrawsPicturesAtomically) {
  const std::string corpus = corpusIn("c", {{"a.txt", "the x the"}});
  // The pictures get a folder of their own, so that its listing shows exactly what the run left
  // there.
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  const fs::path svg = pictures / "plot.svg", png = pictures / "plot.png";
  Result r = run({"plot", corpus, "the", "--svg", svg.string(), "--png", png.string()});
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(pictures))
    written.push_back(entry.path().filename().string());
#ifdef QUILLORY_CLI_DRAWS
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (dir_ / "c" / "a.txt").string() + "\t3\t2\t666.6667\t0,6\n");
  EXPECT_THAT(readFile(svg), HasSubstr("<svg"));
  EXPECT_THAT(readFile(svg), HasSubstr("<title>Search: the (texts with hits)</title>"));
  // The hex escape ends at 89 because P is no hex digit; these four bytes open every PNG file.
  EXPECT_THAT(readFile(png), StartsWith("\x89PNG"));
  EXPECT_THAT(written, UnorderedElementsAre("plot.svg", "plot.png"))
      << "no temporary file left beside the pictures";
  const fs::path nowhere = dir_ / "missing" / "plot.svg";
  r = run({"plot", corpus, "the", "--svg", nowhere.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr(nowhere.string()));
  EXPECT_FALSE(fs::exists(nowhere));
#else
  // A build without drawing must refuse the options with an error and leave the folder empty.
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("cannot draw"));
  EXPECT_TRUE(written.empty());
#endif
}

}  // namespace
