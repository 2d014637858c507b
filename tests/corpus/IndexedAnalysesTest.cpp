// The keywords, the dispersion measures, and the token index of the collocates (also their lines)
// and n-grams from a valid corpus index: exactly those of a read of every token row, for the open
// corpus and for a reference corpus file; an index that another program's commit made stale, and
// one the switches turn off, is not used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "IndexedAnswers.h"
#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/CollocateLines.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/analysis/FormCounts.h"
#include "corpus/analysis/Keywords.h"
#include "corpus/analysis/Ngrams.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/search/ConcLine.h"
#include "corpus/search/ConcordanceOptions.h"

namespace quillory {
namespace {

void execute(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
}

// Runs sql on a connection of its own and commits, as another program would.
void changeFromOutside(const std::string& file, const std::string& sql) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  execute(other, sql);
  sqlite3_close(other);
}

// Refuses every statement that reads the forms of the token rows: a result that still comes is
// the index's.
int refuseForms(void*, int action, const char* table, const char* column, const char*,
                const char*) {
  const bool form = action == SQLITE_READ && table && column &&
                    std::strcmp(table, "wortliste") == 0 && std::strcmp(column, "wort") == 0;
  return form ? SQLITE_DENY : SQLITE_OK;
}

// While it lives, every connection that opens the file named `refused` (also those the analyses
// open themselves) refuses to read the forms of its token rows.
class RefusedFormReads {
 public:
  explicit RefusedFormReads(const std::string& refused) {
    refused_ = std::filesystem::weakly_canonical(refused);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onOpen));
  }
  ~RefusedFormReads() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&onOpen)); }
  RefusedFormReads(const RefusedFormReads&) = delete;
  RefusedFormReads& operator=(const RefusedFormReads&) = delete;

 private:
  static int onOpen(sqlite3* db, const char**, const void*) {
    const char* file = sqlite3_db_filename(db, "main");
    if (file && *file && std::filesystem::weakly_canonical(file) == refused_)
      sqlite3_set_authorizer(db, refuseForms, nullptr);
    return SQLITE_OK;
  }
  static inline std::filesystem::path refused_;
};

// Texts of 100,000 tokens in all, read in two halves at once (TokenRowScan.h), the middle falling
// inside a text; forms of many lengths and cases, texts of several sizes.
void fillLarge(Korpus& k) {
  for (int text = 0; text < 5; ++text) {
    std::string words;
    for (int i = 0; i < 12000 + 7000 * text; ++i) {
      const int n = (i * 7919 + text * 104729) % 5003;
      words += (n % 5 == 0 ? "W" : "w") + std::to_string(n % 1009) + (n % 3 == 0 ? "ä " : " ");
    }
    k.file_add("large " + std::to_string(4 - text), words);
  }
}

const struct {
  const char* name;
  std::function<void(Korpus&)> fill;
} kCorpora[] = {
    {"empty corpus", [](Korpus&) {}},
    {"texts without tokens",
     [](Korpus& k) {
       k.file_add("blank", " ");
       k.file_add("words", "a b a");
       k.file_add("blank too", "\n");
     }},
    {"texts removed and replaced",
     [](Korpus& k) {
       k.file_add("one", "alpha beta alpha");
       k.file_add("two", "beta gamma");
       k.file_add("three", "gamma delta");
       k.file_del("two");
       k.file_add("one", "alpha Alpha ALPHA epsilon");
     }},
    {"several scripts and combining marks",
     [](Korpus& k) {
       k.file_add("mixed",
                  "Σοφία ΣΟΦΊΑ σοφία Мир мир МИР 東京 東京 İstanbul istanbul "
                  "e\u0301te\u0301 \u00e9t\u00e9 ÉTÉ Straße STRASSE ǅemal ǆemal");
       k.file_add("latin", "Über über ÜBER Äpfel äpfel мир");
       k.file_add("greek", "σοφία Σοφία λόγος");
     }},
    {"rows enough to be read in two halves", [](Korpus& k) { fillLarge(k); }},
    {"NULL and empty forms put in by SQL",
     [](Korpus& k) {
       k.file_add("one", "x y x");
       k.file_add("two", "y Y");
       execute(k.db,
               "INSERT INTO wortliste (wort, txt_id) VALUES (NULL, 1), (NULL, 2), ('', 1), "
               "('X', 1)");
     }},
    {"a text whose rows do not lie together",
     [](Korpus& k) {
       k.file_add("zeta", "a b c a");
       k.file_add("alpha", "b B c");
       execute(k.db, "INSERT INTO wortliste (wort, txt_id) VALUES ('a', 1), ('D', 1), ('b', 2)");
     }},
};

// Every figure of a dispersion table, in the order of the forms' bytes, the fractions to the
// last bit.
std::vector<std::string> figuresOf(const DispersionTable& table) {
  std::map<std::string, std::string> byForm;
  table.forEach([&byForm](std::string_view form, const DispersionMeasures& m) {
    char line[256];
    std::snprintf(line, sizeof line, "%lld %lld %a %a %a", static_cast<long long>(m.frequency),
                  static_cast<long long>(m.range), m.dp, m.dpNorm, m.perMillion);
    byForm.emplace(std::string(form), line);
  });
  std::vector<std::string> figures = {std::to_string(table.tokens()) + " tokens",
                                      std::to_string(table.texts()) + " texts"};
  for (const auto& [form, line] : byForm) figures.push_back(form + ": " + line);
  return figures;
}

std::map<std::string, std::int64_t> countsOf(const FormCounts& counts) {
  std::map<std::string, std::int64_t> sorted(counts.forms.begin(), counts.forms.end());
  sorted["(tokens)"] = counts.tokens;
  return sorted;
}

// Every keyword, listed either way, to the last bit.
std::vector<std::string> linesOf(const std::vector<Keyword>& keywords) {
  std::vector<std::string> lines;
  for (const Keyword& k : keywords) {
    char line[256];
    std::snprintf(line, sizeof line, " %lld %lld %a %a %a %a",
                  static_cast<long long>(k.targetFrequency),
                  static_cast<long long>(k.referenceFrequency), k.targetPerMillion,
                  k.referencePerMillion, k.logLikelihood, k.logRatio);
    lines.push_back(k.form + line);
  }
  return lines;
}

KeywordOptions everyKeyword(FormCase formCase) {
  KeywordOptions options;
  options.formCase = formCase;
  options.minFrequency = 1;
  options.significance = 1;
  options.direction = KeywordDirection::kPositiveAndNegative;
  return options;
}

constexpr FormCase kCases[] = {FormCase::kExact, FormCase::kFolded};

class IndexedAnalysesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUILLORY_NO_INDEX");
    setenv("XDG_CACHE_HOME", dir_.file("cache").c_str(), 1);
    Korpus target;
    target.db_new(target_);
    target.file_add("target", "alpha Alpha beta x y мир Мир σοφία w1 W1 w2ä w3 e\u0301te\u0301");
    target.db_save();
    target.buildIndex(nullptr);
  }
  void TearDown() override {
    unsetenv("QUILLORY_NO_INDEX");
    unsetenv("XDG_CACHE_HOME");
  }

  // The corpus `path_` filled by fill, committed, with its index built.
  void makeIndexedCorpus(const std::function<void(Korpus&)>& fill) {
    std::filesystem::remove_all(path_ + ".idx");
    std::filesystem::remove(path_);
    Korpus writer;
    writer.db_new(path_);
    fill(writer);
    writer.db_save();
    writer.buildIndex(nullptr);
  }

  IndexStatus status() {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    return CorpusIndex::open(reader.db).status;
  }

  // The dispersion table of the corpus, from its index (when useIndex) or from its rows; with
  // refuseRows, the rows' forms cannot be read.
  std::vector<std::string> dispersion(FormCase formCase, bool useIndex, bool refuseRows = false) {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    reader.useIndex = useIndex;
    if (refuseRows) sqlite3_set_authorizer(reader.db, refuseForms, nullptr);
    return figuresOf(computeDispersion(reader, {formCase}));
  }

  // The token index, collocates and n-grams of the corpus (cooccurrencesOf), from its index
  // (when useIndex) or from its rows; with refuseRows, the rows' forms cannot be read.
  std::vector<std::string> cooccurrences(bool useIndex, bool refuseRows = false) {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    reader.useIndex = useIndex;
    if (refuseRows) sqlite3_set_authorizer(reader.db, refuseForms, nullptr);
    return test::cooccurrencesOf(reader);
  }

  // The keywords of the target against the corpus as the reference.
  std::vector<std::string> keywords(FormCase formCase, bool useIndex) {
    Korpus target;
    target.db_open(target_, FileAccess::kReadOnly);
    target.useIndex = useIndex;
    KeywordAnalysis analysis;
    return linesOf(analysis.run(target, path_, everyKeyword(formCase)));
  }

  test::TempDir dir_;
  const std::string path_ = dir_.file("c.crp3");
  const std::string target_ = dir_.file("target.crp3");
};

TEST_F(IndexedAnalysesTest, DispersionFromTheIndexIsThatOfTheTokenRows) {
  for (const auto& corpus : kCorpora) {
    SCOPED_TRACE(corpus.name);
    makeIndexedCorpus(corpus.fill);
    ASSERT_EQ(status(), IndexStatus::kValid);
    for (const FormCase formCase : kCases) {
      SCOPED_TRACE(formCase == FormCase::kFolded ? "folded" : "exact");
      const std::vector<std::string> scanned = dispersion(formCase, false);
      EXPECT_EQ(dispersion(formCase, true, true), scanned);
    }
  }
}

TEST_F(IndexedAnalysesTest, CollocatesAndNgramsFromTheIndexAreThoseOfTheTokenRows) {
  for (const auto& corpus : kCorpora) {
    SCOPED_TRACE(corpus.name);
    makeIndexedCorpus(corpus.fill);
    ASSERT_EQ(status(), IndexStatus::kValid);
    const std::vector<std::string> scanned = cooccurrences(false);
    EXPECT_EQ(cooccurrences(true, true), scanned);
  }
  // A text that another connection added, in the index built after it.
  makeIndexedCorpus(kCorpora[2].fill);
  changeFromOutside(path_,
                    "INSERT INTO texte (id, pfad, txt, anz_tokens, anz_types) VALUES (90, 'added', "
                    "'beta Ωmega beta', 3, 2); INSERT INTO wortliste (wort, txt_id) VALUES "
                    "('beta', 90), ('Ωmega', 90), ('beta', 90)");
  {
    Korpus writer;
    writer.db_open(path_);
    writer.buildIndex(nullptr);
  }
  ASSERT_EQ(status(), IndexStatus::kValid);
  const std::vector<std::string> scanned = cooccurrences(false);
  EXPECT_THAT(scanned, ::testing::Contains("text 90: beta Ωmega beta"));
  EXPECT_EQ(cooccurrences(true, true), scanned);
}

TEST_F(IndexedAnalysesTest, ReferenceCountsAndKeywordsFromTheIndexAreThoseOfTheTokenRows) {
  for (const auto& corpus : kCorpora) {
    SCOPED_TRACE(corpus.name);
    makeIndexedCorpus(corpus.fill);
    ASSERT_EQ(status(), IndexStatus::kValid);
    for (const FormCase formCase : kCases) {
      SCOPED_TRACE(formCase == FormCase::kFolded ? "folded" : "exact");
      const FormCounts scanned = countCorpusFile(path_, formCase, nullptr, false);
      {
        const RefusedFormReads refused(path_);
        EXPECT_EQ(countsOf(countCorpusFile(path_, formCase, nullptr, true)), countsOf(scanned));
        EXPECT_THROW(countCorpusFile(path_, formCase, nullptr, false), Error);
      }
      if (scanned.tokens == 0) continue;  // no keywords against an empty reference
      EXPECT_EQ(keywords(formCase, true), keywords(formCase, false));
    }
  }
}

// Tokens given back to the system are read again as they were: those in the mapped id stream and
// those copied into memory (a text in two runs), thousands of them, so that whole pages are given
// back.
TEST_F(IndexedAnalysesTest, TokensReleasedReadTheSameAfterwards) {
  const std::string manyWords =
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) INSERT INTO "
      "wortliste (wort, txt_id) SELECT 'w' || (i % 37), ";
  const std::function<void(Korpus&)> fills[] = {
      [](Korpus& k) {
        std::string text;
        for (int i = 0; i < 6000; ++i) text += "w" + std::to_string(i % 37) + " ";
        k.file_add("long", text);
      },
      [&manyWords](Korpus& k) {
        execute(k.db, "INSERT INTO texte (id, pfad, txt) VALUES (1, 'a', 'a'), (2, 'x', 'x')");
        execute(k.db, manyWords + "1 FROM n");
        execute(k.db, "INSERT INTO wortliste (wort, txt_id) VALUES ('x', 2)");
        execute(k.db, manyWords + "1 FROM n");
      },
  };
  for (const auto& fill : fills) {
    makeIndexedCorpus(fill);
    ASSERT_EQ(status(), IndexStatus::kValid);
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    ASSERT_TRUE(reader.indexUsable());
    const std::unique_ptr<TokenIndex> index = TokenIndex::read(reader, nullptr);
    const std::vector<std::uint32_t> before(index->tokens().begin(), index->tokens().end());
    ASSERT_GE(before.size(), 6000u);
    index->releaseTokens(0, before.size());
    EXPECT_TRUE(
        std::equal(before.begin(), before.end(), index->tokens().begin(), index->tokens().end()));
  }
}

TEST_F(IndexedAnalysesTest, AnalysesFromTheIndexKeepToTheMemoryLimit) {
  makeIndexedCorpus(fillLarge);
  const std::vector<std::string> scanned = dispersion(FormCase::kFolded, false);
  const RefusedFormReads refused(path_);
  Korpus target;
  target.db_open(target_, FileAccess::kReadOnly);
  Korpus reader;
  reader.db_open(path_, FileAccess::kReadOnly);
  const struct {
    const char* analysis;  // as its message names it
    std::function<void()> run;
  } cases[] = {
      {"The dispersion measures", [&] { computeDispersion(reader, {FormCase::kFolded}); }},
      {"The keywords",
       [&] { KeywordAnalysis().run(target, path_, everyKeyword(FormCase::kExact)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.analysis);
    reader.memoryLimit = target.memoryLimit = 64 << 10;
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::MemoryLimit) << error.what();
      EXPECT_THAT(error.what(),
                  ::testing::HasSubstr(std::string(c.analysis) + " would take more than"));
    }
    reader.memoryLimit = target.memoryLimit = 256 << 20;
    EXPECT_NO_THROW(c.run());
  }
  EXPECT_EQ(figuresOf(computeDispersion(reader, {FormCase::kFolded})), scanned);
}

TEST_F(IndexedAnalysesTest, TheSwitchesOfTheTargetAndTheEnvironmentReadTheReferenceRows) {
  makeIndexedCorpus(kCorpora[2].fill);
  const RefusedFormReads refused(path_);
  EXPECT_NO_THROW(keywords(FormCase::kExact, true));
  EXPECT_THROW(keywords(FormCase::kExact, false), Error);
  setenv("QUILLORY_NO_INDEX", "1", 1);
  EXPECT_THROW(keywords(FormCase::kExact, true), Error);
  EXPECT_THROW(countCorpusFile(path_, FormCase::kExact, nullptr, true), Error);
  EXPECT_THROW(dispersion(FormCase::kExact, true, true), Error);
  EXPECT_THROW(cooccurrences(true, true), Error);
  unsetenv("QUILLORY_NO_INDEX");
  EXPECT_NO_THROW(cooccurrences(true, true));
  EXPECT_THROW(cooccurrences(false, true), Error);
}

TEST_F(IndexedAnalysesTest, AnotherProgramsCommitLeavesTheIndexUnused) {
  const char* const changes[] = {
      "INSERT INTO texte (id, pfad, txt, anz_tokens, anz_types) VALUES (90, 'added', 'beta', 1, "
      "1); INSERT INTO wortliste (wort, txt_id) VALUES ('beta', 90)",
      "UPDATE wortliste SET wort = 'Omega' WHERE id = (SELECT max(id) FROM wortliste)",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    makeIndexedCorpus(kCorpora[2].fill);
    const FormCounts before = countCorpusFile(path_, FormCase::kExact, nullptr, true);
    const std::vector<std::string> dispersedBefore = dispersion(FormCase::kExact, true);
    const std::vector<std::string> cooccurringBefore = cooccurrences(true);
    {
      const RefusedFormReads refused(path_);
      EXPECT_NO_THROW(countCorpusFile(path_, FormCase::kExact, nullptr, true));
      EXPECT_NO_THROW(dispersion(FormCase::kExact, true));
      EXPECT_NO_THROW(cooccurrences(true));
    }
    changeFromOutside(path_, change);
    ASSERT_EQ(status(), IndexStatus::kStale);
    {
      const RefusedFormReads refused(path_);
      EXPECT_THROW(countCorpusFile(path_, FormCase::kExact, nullptr, true), Error);
      EXPECT_THROW(dispersion(FormCase::kExact, true), Error);
      EXPECT_THROW(cooccurrences(true), Error);
    }
    const FormCounts after = countCorpusFile(path_, FormCase::kExact, nullptr, true);
    EXPECT_NE(countsOf(after), countsOf(before));
    EXPECT_EQ(countsOf(after), countsOf(countCorpusFile(path_, FormCase::kExact, nullptr, false)));
    const std::vector<std::string> dispersedAfter = dispersion(FormCase::kExact, true);
    EXPECT_NE(dispersedAfter, dispersedBefore);
    EXPECT_EQ(dispersedAfter, dispersion(FormCase::kExact, false));
    const std::vector<std::string> cooccurringAfter = cooccurrences(true);
    EXPECT_NE(cooccurringAfter, cooccurringBefore);
    EXPECT_EQ(cooccurringAfter, cooccurrences(false));
  }
}

}  // namespace
}  // namespace quillory
