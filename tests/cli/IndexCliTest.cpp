// End-to-end tests of the corpus index in quillory-cli: index builds it, freq (also with
// --dispersion), keywords (also for the reference), colloc (also --lines) and ngrams answer from
// it and conc (also --count), cite and plot search only the texts it names unless --no-index or
// QUILLORY_NO_INDEX=1 says otherwise, check verifies it, and add, remove and merge bring an
// existing index up to date.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::readFile;
using quillory::test::writeFile;

class IndexCliTest : public quillory::test::ScratchFolderTest {
 protected:
  Result run(const std::vector<std::string>& args,
             std::vector<std::pair<std::string, std::string>> environment = {}) const {
    environment.emplace_back("LC_ALL", "C");
    environment.emplace_back("XDG_CACHE_HOME", (dir_ / "cache").string());
    return quillory::test::runCli(args, dir_, {"", environment, "", ""});
  }

  std::string corpusWith(const std::vector<std::pair<std::string, std::string>>& texts) {
    return quillory::test::corpusWith(dir_, texts, [this](const auto& args) { return run(args); });
  }

  // Changes the first token "Über" into "zebra" from outside, text and row alike (the corpus
  // stays sound), and then puts the file's change counter back as it was: the corpus's state as
  // the index records it is unchanged, its rows are not.
  static void changeBehindTheCounter(const std::string& corpus) {
    const std::string counter = readFile(corpus).substr(24, 4);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(corpus.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE texte SET txt = replace(txt, 'Über', 'zebra');"
                           "UPDATE wortliste SET wort = 'zebra' WHERE id = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string bytes = readFile(corpus);
    bytes.replace(24, 4, counter);
    writeFile(corpus, bytes);
  }
};

TEST_F(IndexCliTest, FreqAnswersFromTheIndexUnlessItIsTurnedOff) {
  const std::string corpus = corpusWith({{"a.txt", "Über über the cat the Cat"}});
  const Result built = run({"index", corpus});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.out, corpus + ".idx\n");
  const std::vector<std::vector<std::string>> lists = {{},
                                                       {"--fold"},
                                                       {"--sort", "alpha", "--fold"},
                                                       {"--sort", "retro", "--min", "2"},
                                                       {"--filter", "*e*", "--max", "1"}};
  for (const std::vector<std::string>& options : lists) {
    std::vector<std::string> args{"freq", corpus};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<std::string> scanning = args;
    scanning.push_back("--no-index");
    EXPECT_EQ(run(args).out, run(scanning).out);
  }
  // An index that no longer holds what the rows do (which check reports) tells whose answer is
  // whose.
  const std::string before = run({"freq", corpus}).out;
  changeBehindTheCounter(corpus);
  EXPECT_EQ(run({"freq", corpus}).out, before);
  const std::string scanned = run({"freq", corpus, "--no-index"}).out;
  EXPECT_THAT(scanned, HasSubstr("zebra\t1\n"));
  EXPECT_EQ(run({"freq", corpus}, {{"QUILLORY_NO_INDEX", "1"}}).out, scanned);
  const Result checked = run({"check", corpus});
  EXPECT_EQ(checked.status, 1);
  EXPECT_THAT(checked.out, HasSubstr("The corpus is sound.\n"));
  EXPECT_THAT(checked.out, HasSubstr("is damaged and not used; the corpus itself is not."));
  ASSERT_EQ(run({"index", corpus}).status, 0);
  EXPECT_EQ(run({"freq", corpus}).out, scanned);
  const Result rechecked = run({"check", corpus});
  EXPECT_EQ(rechecked.status, 0);
  EXPECT_EQ(rechecked.out,
            "The corpus is sound.\nThe corpus index \"" + corpus + ".idx\" is sound.\n");
}

TEST_F(IndexCliTest, AnalysesAnswerFromTheIndexUnlessItIsTurnedOff) {
  const std::string corpus =
      corpusWith({{"a.txt", "Über über the cat the Cat"}, {"b.txt", "the dog dog Über"}});
  const std::string reference = (dir_ / "r.crp3").string();
  writeFile(dir_ / "r.txt", "Über the the dog cat mouse mouse ÜBER");
  ASSERT_EQ(run({"new", reference}).status, 0);
  ASSERT_EQ(run({"add", reference, (dir_ / "r.txt").string()}).status, 0);
  const std::string pristine = (dir_ / "pristine.crp3").string();
  fs::copy_file(corpus, pristine);
  ASSERT_EQ(run({"index", reference}).status, 0);
  const std::vector<std::string> keywords{"keywords", corpus, reference, "--min",
                                          "1",        "--p",  "1",       "--negative"};
  const std::vector<std::string> dispersion{"freq", corpus, "--dispersion"};
  const std::vector<std::string> collocates{"colloc", corpus,    "the", "--min-o",
                                            "1",      "--min-f", "1"};
  const std::vector<std::string> lines{"colloc", corpus, "the", "--lines", "zebra"};
  const std::vector<std::string> ngrams{"ngrams", corpus, "--size", "2-8", "--min-freq", "1"};
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string corpus;       // whose index is made to differ from its rows
    std::string fromTheRows;  // in the output only when the rows are read
    bool asFirst;             // the corpus as it was first, not as the cases before left it
  } cases[] = {
      {"freq --dispersion", dispersion, corpus, "zebra\t1\t1\t", false},
      {"keywords", keywords, reference, "zebra\t1\t100000.0000\t1\t", false},
      {"colloc", collocates, corpus, "zebra\t2\t2\t0\t1\t", true},
      {"colloc --lines", lines, corpus, "zebra", true},
      {"ngrams", ngrams, corpus, "zebra über\t1\t1\n", true},
  };
  for (const auto& command : cases) {
    SCOPED_TRACE(command.name);
    if (command.asFirst) fs::copy_file(pristine, corpus, fs::copy_options::overwrite_existing);
    ASSERT_EQ(run({"index", command.corpus}).status, 0);
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{}, {"--fold"}}) {
      std::vector<std::string> args = command.args;
      args.insert(args.end(), options.begin(), options.end());
      std::vector<std::string> scanning = args;
      scanning.push_back("--no-index");
      const Result indexed = run(args);
      ASSERT_EQ(indexed.status, 0) << indexed.err;
      EXPECT_EQ(indexed.out, run(scanning).out);
    }
    // An index that no longer holds what the rows do tells whose answer is whose.
    const std::string before = run(command.args).out;
    changeBehindTheCounter(command.corpus);
    EXPECT_EQ(run(command.args).out, before);
    std::vector<std::string> scanning = command.args;
    scanning.push_back("--no-index");
    const std::string scanned = run(scanning).out;
    EXPECT_THAT(scanned, HasSubstr(command.fromTheRows));
    EXPECT_EQ(run(command.args, {{"QUILLORY_NO_INDEX", "1"}}).out, scanned);
    ASSERT_EQ(run({"index", command.corpus}).status, 0);
    EXPECT_EQ(run(command.args).out, scanned);
  }
}

TEST_F(IndexCliTest, ConcCountPlotAndCiteSearchOnlyTheTextsTheIndexNames) {
  const std::string corpus =
      corpusWith({{"a.txt", "Über über the cat the Cat"}, {"b.txt", "the dog dog Über"}});
  ASSERT_EQ(run({"index", corpus}).status, 0);
  const std::vector<std::vector<std::string>> searches = {
      {"conc", corpus, "the"},
      {"conc", corpus, "über", "--ignore-case", "--sort", "right"},
      {"conc", corpus, "dog|cat", "--whole-word", "--sort", "left", "--json"},
      {"conc", corpus, "dog|cat", "--count"},
      {"conc", corpus, "\\bÜ\\w+", "--token", "--ignore-case", "--count"},
      {"plot", corpus, "the"},
      {"plot", corpus, "Über", "--all"},
      {"cite", corpus, "the", "2", "--before", "3"},
  };
  for (const std::vector<std::string>& args : searches) {
    SCOPED_TRACE(args[0] + " " + args[2]);
    std::vector<std::string> scanning = args;
    scanning.push_back("--no-index");
    const Result indexed = run(args);
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    EXPECT_EQ(indexed.out, run(scanning).out);
  }
  EXPECT_EQ(run({"conc", corpus, "the", "--count"}).out, "3\n");
  // An index that no longer holds what the texts do tells whose answer is whose: it has no
  // "zebra", so the texts with one are not searched.
  changeBehindTheCounter(corpus);
  EXPECT_EQ(run({"conc", corpus, "zebra", "--count"}).out, "0\n");
  EXPECT_EQ(run({"conc", corpus, "zebra", "--count", "--no-index"}).out, "2\n");
  EXPECT_EQ(run({"conc", corpus, "zebra", "--count"}, {{"QUILLORY_NO_INDEX", "1"}}).out, "2\n");
  EXPECT_EQ(run({"plot", corpus, "zebra"}).out, "");
  EXPECT_THAT(run({"plot", corpus, "zebra", "--no-index"}).out, HasSubstr("a.txt\t6\t1\t"));
  EXPECT_EQ(run({"cite", corpus, "zebra", "0"}).status, 1);
  EXPECT_THAT(run({"cite", corpus, "zebra", "0", "--no-index"}).out,
              HasSubstr("\"passage\":\"zebra über"));
  EXPECT_EQ(run({"cite", corpus, "zebra", "0", "--count"}).status, 2);
}

TEST_F(IndexCliTest, CommandsThatChangeTheCorpusBringItsIndexUpToDate) {
  writeFile(dir_ / "b.txt", "dog dog");
  const std::string other = (dir_ / "other.crp3").string();
  ASSERT_EQ(run({"new", other}).status, 0);
  ASSERT_EQ(run({"add", other, (dir_ / "b.txt").string()}).status, 0);
  const struct {
    const char* name;
    std::vector<std::string> args;  // after the command name and the corpus
  } commands[] = {
      {"add", {(dir_ / "b.txt").string()}},
      {"remove", {(dir_ / "a.txt").string()}},
      {"merge", {other}},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    fs::remove_all(dir_ / "c.crp3.idx");
    fs::remove(dir_ / "c.crp3");
    const std::string corpus = corpusWith({{"a.txt", "the cat"}});
    EXPECT_FALSE(fs::exists(corpus + ".idx")) << "add builds no index of its own accord";
    ASSERT_EQ(run({"index", corpus}).status, 0);
    std::vector<std::string> args{command.name, corpus};
    args.insert(args.end(), command.args.begin(), command.args.end());
    const Result changed = run(args);
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_EQ(changed.err, "");
    EXPECT_EQ(run({"check", corpus}).out,
              "The corpus is sound.\nThe corpus index \"" + corpus + ".idx\" is sound.\n");
  }
}

TEST_F(IndexCliTest, TheIndexGoesToTheCacheWhenTheCorpusFolderCannotTakeIt) {
  const std::string corpus = corpusWith({{"a.txt", "the cat"}});
  writeFile(corpus + ".idx", "a file where the folder would be");
  const Result built = run({"index", corpus});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_THAT(built.out, HasSubstr((dir_ / "cache" / "quillory" / "index").string()));
  EXPECT_TRUE(fs::exists(built.out.substr(0, built.out.size() - 1) + "/manifest"));
  EXPECT_EQ(run({"freq", corpus}).out, "cat\t1\nthe\t1\n");
}

}  // namespace
