// End-to-end tests of quillory-cli freq, conc and cite: the real binary, its outputs and errors.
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

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class AnalysisCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quillory-analysis-cli-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path path(const std::string& name) const { return dir_ / name; }

  // Runs quillory-cli with the arguments and standard input; captures both outputs.
  Result run(const std::vector<std::string>& args, const std::string& input = "") const {
    const fs::path in = path(".stdin"), out = path(".stdout"), err = path(".stderr");
    writeFile(in, input);
    const pid_t child = fork();
    if (child == 0) {
      const int fds[] = {open(in.c_str(), O_RDONLY),
                         open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                         open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
      for (int i = 0; i < 3; ++i) dup2(fds[i], i);
      setenv("LC_ALL", "C", 1);  // code-point order: the same results on every machine
      std::vector<char*> argv{const_cast<char*>(QUILLORY_CLI)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(QUILLORY_CLI, argv.data());
      _exit(127);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
  }

  // A corpus holding the given texts, each written to a .txt file first.
  std::string corpusWith(const std::vector<std::pair<std::string, std::string>>& texts) {
    const std::string corpus = path("c.crp3");
    EXPECT_EQ(run({"new", corpus}).status, 0);
    if (texts.empty()) return corpus;
    std::vector<std::string> args{"add", corpus};
    for (const auto& [name, content] : texts) {
      writeFile(path(name), content);
      args.push_back(path(name));
    }
    const Result added = run(args);
    EXPECT_EQ(added.status, 0) << added.err;
    return corpus;
  }

  fs::path dir_;
};

TEST_F(AnalysisCliTest, FreqPrintsTheExportLines) {
  const std::string corpus = corpusWith({{"a.txt", "Haus haus HAUS Hof hof Bahn"}});
  Result r = run({"freq", corpus});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Bahn\t1\nHAUS\t1\nHaus\t1\nhaus\t1\nHof\t1\nhof\t1\n")
      << "equal counts in the locale's order (C: code points of the lower-cased forms), forms "
         "equal in it in code-point order";
  r = run({"freq", corpus, "--fold", "--min", "2", "--max", "---", "--sort", "alpha"});
  EXPECT_EQ(r.out, "haus\t3\nhof\t2\n");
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
  EXPECT_THAT(r.err, HasSubstr("\"Ha(us\" is not valid at character 6"));
  EXPECT_EQ(r.out, "");
  r = run({"conc", path("missing.crp3"), "x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("missing.crp3"));
}

TEST_F(AnalysisCliTest, CitePrintsOneJsonObject) {
  const std::string corpus = corpusWith({{"a.txt", "eins zwei drei Haus vier fünf sechs"}});
  const std::string a = path("a.txt").string();
  Result r = run({"cite", corpus, "Haus", "0", "--left", "2", "--right", "2", "--before", "3",
                  "--after", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"before\":\" dre\",\"passage\":\"i Haus v\",\"after\":\"ier\",\"path\":\"" +
                       a + "\"}\n");
  r = run({"cite", corpus, "Haus", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("no concordance line 1"));
  for (const char* index : {"-1", "x", "1.0"}) {
    r = run({"cite", corpus, "Haus", index});
    EXPECT_EQ(r.status, 2) << index;
    EXPECT_THAT(r.err, HasSubstr("INDEX")) << index;
  }
  r = run({"cite", corpus, "Haus", "0", "--before", "-3"});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
