// quillory-cli on damaged corpus files: whatever `check` calls sound answers every analysis as
// the undamaged file does, analyses that meet rows that cannot be say the corpus is damaged, and
// what is no corpus file is never called sound.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::readFile;
using quillory::test::writeFile;

constexpr std::size_t kPageSize = 4096;

class DamagedCorpusCliTest : public quillory::test::ScratchFolderTest {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  Result run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_);
  }

  // A corpus of the given texts, each added from a file of its own.
  std::string corpusOf(const std::string& name, const std::vector<std::string>& texts) {
    const std::string corpus = path(name);
    EXPECT_EQ(run({"new", corpus}).status, 0);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string source = path(name + "-" + std::to_string(i) + ".txt");
      writeFile(source, texts[i]);
      EXPECT_EQ(run({"add", corpus, source}).status, 0);
    }
    return corpus;
  }

  void execute(const std::string& corpus, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(corpus.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
  }
};

// The pages of each b-tree of the file (page 1, the header and schema, is "sqlite_schema").
std::map<std::string, std::vector<std::int64_t>> pagesByTree(const std::string& corpus) {
  std::map<std::string, std::vector<std::int64_t>> pages;
  sqlite3* db = nullptr;
  sqlite3_open_v2(corpus.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, pageno FROM dbstat ORDER BY pageno", -1, &statement,
                     nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    pages[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))].push_back(
        sqlite3_column_int64(statement, 1));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return pages;
}

struct Damage {
  std::string what;
  std::size_t offset;  // in the file
  std::string bytes;   // written there
};

// Bit flips and overwritten bytes at places of a page drawn by `random`: in its header or where it
// holds something (a byte that is not zero). In a page of texts, only the page header and letters
// are changed: a change among the characters between tokens (a space
// become a comma) that leaves every token as it was cannot be told from the file, which holds
// nothing such characters could be compared with.
std::vector<Damage> damagesOf(const std::string& file, const std::string& kind, std::int64_t page,
                              bool lettersOnly, std::mt19937& random) {
  const std::size_t start = static_cast<std::size_t>(page - 1) * kPageSize;
  std::vector<std::size_t> places;
  for (std::size_t at = 0; at < kPageSize; ++at) {
    const auto byte = static_cast<unsigned char>(file[start + at]);
    if (at < 12 || (lettersOnly ? std::isalpha(byte) != 0 : byte != 0))
      places.push_back(start + at);
  }
  std::vector<Damage> damages;
  std::uniform_int_distribution<std::size_t> place(0, places.size() - 1);
  std::uniform_int_distribution<int> bit(0, 7), byte(0, 255);
  for (int i = 0; i < 10; ++i) {
    const std::size_t at = places[place(random)];
    const int flipped = bit(random);
    damages.push_back({kind + " page " + std::to_string(page) + ": bit " + std::to_string(flipped) +
                           " of byte " + std::to_string(at),
                       at, std::string(1, static_cast<char>(file[at] ^ (1 << flipped)))});
  }
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = places[place(random)];
    std::string bytes;
    for (int n = 0; n < 3; ++n) bytes += static_cast<char>(byte(random));
    damages.push_back(
        {kind + " page " + std::to_string(page) + ": 3 bytes at " + std::to_string(at), at, bytes});
  }
  return damages;
}

// Every copy of a small corpus damaged in one page of each kind (header and schema, texts, the
// index of pfad, token rows) is either called damaged by `check`, or every analysis of it answers
// exactly as on the undamaged file.
TEST_F(DamagedCorpusCliTest, WhatCheckCallsSoundAnswersAsTheUndamagedFile) {
  std::string many;
  for (int i = 0; i < 150; ++i) many += "Wald" + std::to_string(i % 40) + " Baum Weg" + " ";
  const std::string original = corpusOf(
      "original.crp3", {"Der Baum steht im Garten. Der Baum ist alt, der Garten ist gr\u00FCn.",
                        "Haus und Baum, Haus und Hof: ein Haus am Weg.", many});
  const std::string reference =
      corpusOf("reference.crp3", {"Ein Haus, ein Hof und ein Hund.", "Der Weg ist weit."});
  const std::string corpus = path("c.crp3");
  const std::vector<std::vector<std::string>> analyses = {
      {"freq", corpus},
      {"freq", corpus, "--sort", "alpha", "--dispersion"},
      {"conc", corpus, "Baum"},
      {"conc", corpus, "Haus", "--json"},
      {"cite", corpus, "Garten", "1"},
      {"colloc", corpus, "Baum"},
      {"ngrams", corpus, "--size", "2"},
      {"keywords", corpus, reference, "--p", "1"},
      {"keywords", reference, corpus, "--p", "1", "--negative"},
      {"plot", corpus, "Haus"},
      {"info", corpus},
      {"list", corpus},
      {"export-vrt", corpus},
  };
  fs::copy_file(original, corpus);
  std::vector<Result> undamaged;
  for (const auto& analysis : analyses) {
    undamaged.push_back(run(analysis));
    ASSERT_EQ(undamaged.back().status, 0) << analysis[0] << ": " << undamaged.back().err;
  }
  fs::remove(corpus);

  const std::string file = readFile(original);
  ASSERT_EQ(file.size() % kPageSize, 0u);
  std::mt19937 random(22);
  std::vector<Damage> damages;
  std::map<std::string, int> found;  // damaged copies `check` found, by kind of page
  int sound = 0;                     // damaged copies `check` called sound
  for (const auto& [tree, pages] : pagesByTree(original)) {
    const std::string kind = tree == "sqlite_schema" ? "header and schema" : tree;
    for (const std::int64_t page : pages) {
      for (Damage& damage : damagesOf(file, kind, page, tree == "texte", random))
        damages.push_back(std::move(damage));
    }
    found[kind] = 0;
  }
  ASSERT_EQ(found.size(), 4u) << "every kind of page";
  // Each field of the file header, from the page size on, one more or one less.
  for (const std::size_t field :
       {17, 18, 19, 20, 21, 22, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 63, 67, 71, 75, 95, 99}) {
    damages.push_back(
        {"header and schema page 1: the header field ending at " + std::to_string(field), field,
         std::string(1, static_cast<char>(file[field] ^ 1))});
  }

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::string copy = file;
    copy.replace(damage.offset, damage.bytes.size(), damage.bytes);
    if (copy == file) continue;
    writeFile(corpus, copy);
    const Result check = run({"check", corpus});
    sound += check.status == 0 ? 1 : 0;
    if (check.status != 0) {
      ++found[damage.what.substr(0, damage.what.find(" page "))];
    } else {
      for (std::size_t i = 0; i < analyses.size(); ++i) {
        const Result answer = run(analyses[i]);
        EXPECT_EQ(answer.status, undamaged[i].status) << analyses[i][0] << ": " << answer.err;
        EXPECT_EQ(answer.out, undamaged[i].out) << analyses[i][0];
      }
    }
    fs::remove(corpus);
    fs::remove(corpus + "-journal");
  }
  for (const auto& [kind, count] : found) EXPECT_GT(count, 0) << kind << ": no damage found";
  // Some damage changes nothing an analysis reads (a counter in the header), so that both
  // outcomes are seen.
  EXPECT_GT(sound, 0);
}

// A row that cannot be stops every analysis that reads it with exit status 1.
TEST_F(DamagedCorpusCliTest, AnalysesThatMeetARowThatCannotBeSayTheCorpusIsDamaged) {
  const struct {
    const char* what;
    const char* sql;
    std::vector<std::vector<std::string>> analyses;  // "C" stands for the corpus
  } cases[] = {
      {"a token row of no text",
       "UPDATE wortliste SET txt_id = 9 WHERE id = 2",
       {{"freq", "C"},
        {"freq", "C", "--dispersion"},
        {"colloc", "C", "Baum"},
        {"ngrams", "C"},
        {"keywords", "R", "C"},
        {"export-vrt", "C"}}},
      {"a form that is not UTF-8",
       "UPDATE wortliste SET wort = CAST(x'4261ff' AS TEXT) WHERE id = 2",
       {{"freq", "C"},
        {"freq", "C", "--dispersion"},
        {"colloc", "C", "Baum"},
        {"ngrams", "C"},
        {"keywords", "R", "C"}}},
      {"a text that is not UTF-8",
       "UPDATE texte SET txt = txt || CAST(x'ff' AS TEXT) WHERE id = 1",
       {{"conc", "C", "Baum"}, {"cite", "C", "Baum", "0"}, {"plot", "C", "Baum"}}},
  };
  const std::string reference = corpusOf("reference.crp3", {"Ein Haus und ein Baum."});
  int n = 0;
  for (const auto& c : cases) {
    const std::string corpus =
        corpusOf("c" + std::to_string(n++) + ".crp3", {"Der Baum steht im Garten.", "Ein Haus."});
    execute(corpus, c.sql);
    for (std::vector<std::string> analysis : c.analyses) {
      for (std::string& arg : analysis) arg = arg == "C" ? corpus : arg == "R" ? reference : arg;
      const Result result = run(analysis);
      EXPECT_EQ(result.status, 1) << c.what << ", " << analysis[0];
      EXPECT_THAT(result.err, HasSubstr("The corpus is damaged; run check."))
          << c.what << ", " << analysis[0];
    }
    EXPECT_EQ(run({"check", corpus}).status, 1) << c.what;
  }
}

// What is no corpus file is never called sound; `check` says what it is.
TEST_F(DamagedCorpusCliTest, CheckSaysWhatIsNoCorpusFile) {
  const std::string empty = path("empty.crp3");
  writeFile(empty, "");
  const std::string fifo = path("fifo.crp3");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = path("folder.crp3");
  fs::create_directory(folder);
  std::vector<std::pair<std::string, std::string>> cases = {
      {empty, "is empty, not a corpus file"},
      {fifo, "is a named pipe, not a corpus file"},
      {folder, "is a folder, not a corpus file"},
  };
  if (geteuid() == 0) {
    const std::string zero = path("zero.crp3");  // the numbers of the zero device, made here
    ASSERT_EQ(mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);
    cases.emplace_back(zero, "is a character device, not a corpus file");
  }
  for (const auto& [file, sentence] : cases) {
    const Result result = run({"check", file});
    EXPECT_EQ(result.status, 1) << file;
    EXPECT_EQ(result.out, "") << file;
    EXPECT_THAT(result.err, HasSubstr(sentence)) << file;
  }
  const std::string renamed = corpusOf("renamed.crp3", {"Ein Haus."});
  execute(renamed, "ALTER TABLE texte RENAME COLUMN txt TO text");
  const Result result = run({"check", renamed});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("The corpus file is damaged.\nThe column 3 of the table "
                                    "texte is text where a corpus has txt."));
}

// A local file name may hold bytes that are no UTF-8; the store keeps the path as handed over,
// and that is no damage.
TEST_F(DamagedCorpusCliTest, APathOfBytesThatAreNoUtf8IsNoDamage) {
  const std::string corpus = path("c.crp3");
  ASSERT_EQ(run({"new", corpus}).status, 0);
  const std::string source = path("f\xFF.txt");
  writeFile(source, "Haus und Baum");
  ASSERT_EQ(run({"add", corpus, source}).status, 0);
  const Result check = run({"check", corpus});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "The corpus is sound.\n");
  for (const std::vector<std::string>& analysis : {std::vector<std::string>{"conc", corpus, "Haus"},
                                                   {"cite", corpus, "Haus", "0"},
                                                   {"plot", corpus, "Baum"},
                                                   {"export-vrt", corpus}}) {
    const Result result = run(analysis);
    EXPECT_EQ(result.status, 0) << analysis[0] << ": " << result.err;
  }
}

}  // namespace
