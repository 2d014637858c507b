// Frequency lists (Korpus::getWordFreq): the rules for bounds, folding, filter and order, and a
// differential test proving the in-memory counts give exactly what the plain statement gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "base/WholeNumber.h"
#include "corpus/Korpus.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/WordCounts.h"

namespace quillory {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using List = std::vector<std::pair<std::string, std::int64_t>>;

// Keeps the order of the entries, so comparing two results checks the sorting as well as the
// counts.
List asPairs(const std::vector<FreqEntry>& entries) {
  List pairs;
  for (const FreqEntry& e : entries) pairs.emplace_back(e.form, e.freq);
  return pairs;
}

// What the plain statement gives, with the bounds applied to its rows in delivery order.
List plainList(sqlite3* db, const std::string& sort, bool fold, const std::string& minFreq,
               const std::string& maxFreq, const std::string& filterTyped) {
  // Starts as the typed filter and is replaced by its lower-cased form only when folding, because
  // the forms it is matched with are then lower-cased too.
  std::string filter = filterTyped;
  if (fold) lowerCase(filterTyped, filter);
  // An unreadable bound becomes 0, which is no bound on either side: every count reaches a minimum
  // of 0, and a maximum of 0 is left out of the test below.
  const std::int64_t min = readWholeNumber(minFreq).value_or(0);
  const std::int64_t max = readWholeNumber(maxFreq).value_or(0);
  const std::string sql = plainFreqStatement(freqOrderOf(sort), fold, !filter.empty());
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
  // The statement has a parameter only when there is a filter. SQLITE_STATIC makes SQLite use the
  // string without copying it, so filter must stay unchanged until the statement is finalized.
  if (!filter.empty()) sqlite3_bind_text(stmt, 1, filter.data(), filter.size(), SQLITE_STATIC);
  List rows;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const std::int64_t count = sqlite3_column_int64(stmt, 1);
    // Only a maximum of exactly 0 means none: with -1 every count is too large and the list is
    // empty.
    if (count < min || (max != 0 && count > max)) continue;
    // A NULL form is listed as the empty string. The text is fetched before its byte count, so
    // that the length is that of the text form.
    const auto* form = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    rows.emplace_back(form ? std::string(form, sqlite3_column_bytes(stmt, 0)) : "", count);
  }
  sqlite3_finalize(stmt);
  return rows;
}

// Runs sql on a second connection to the same file and commits, as another program would.
void changeFromOutside(const std::string& file, const std::string& sql) {
  // There is no BEGIN here, so each statement commits by itself unless sql opens a transaction.
  // Save or close the corpus under test first: a write transaction still open there would lock
  // this connection out.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(other);
}

// Members are built in the order they are declared: file needs dir, and k comes last, so it is
// made under the German locale and destroyed before the directory and the locale object.
class FreqListTest : public ::testing::Test {
 protected:
  void SetUp() override { k.db_new(file); }
  void add(const std::string& name, const std::string& text) { k.file_add(name, text); }
  // The defaults ask for the whole list, by frequency, without folding. Only fold == 1 folds.
  List freq(const std::string& sort = "freq", int fold = 0, const std::string& min = "0",
            const std::string& max = "0", const std::string& filter = "") {
    return asPairs(k.getWordFreq(test::typedFreqList(sort, fold == 1, min, max, filter)));
  }

  test::LocaleEnvironment locale{"de_DE.UTF-8"};
  test::TempDir dir;
  std::string file = dir.file("freq.crp3");
  Korpus k;
};

TEST_F(FreqListTest, AStoppedListThrows) {
  test::RecordingProgress progress;
  // A corpus of its own, because the fixture's k is built without a progress object and so could
  // not be asked to stop.
  Korpus stoppable(&progress);
  stoppable.db_new(dir.file("stop.crp3"));
  stoppable.file_add("a", "Hund Katze Hund");
  ASSERT_EQ(stoppable.getWordFreq({}).size(), 2u);
  stoppable.forgetWordCounts();  // the next list reads the token rows again, where a stop is asked
  progress.stopAfterSteps = 0;
  try {
    stoppable.getWordFreq({});
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  // Takes the request back. The stopped count must not have left a partial result behind: both
  // forms have to be there again.
  progress.stopAfterSteps = -1;
  EXPECT_EQ(stoppable.getWordFreq(test::typedFreqList("alpha")).size(), 2u)
      << "the next list counts again";
}

// The counts keep to the store's memory limit: past it the list stops with the memory error and
// the next list, under a limit that is large enough, is the whole list.
TEST_F(FreqListTest, TheCountsKeepToTheMemoryLimit) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "form" + std::to_string(i) + " ";
  add("a", text);
  // Without this the list could come from counts already held. The limit is lowered only after the
  // text is stored, so that it meets the list and not the adding.
  k.forgetWordCounts();
  k.memoryLimit = 64 * 1024;
  try {
    k.getWordFreq({});
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::MemoryLimit);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("The frequency list"));
  }
  k.memoryLimit = std::uint64_t{1} << 30;
  EXPECT_EQ(k.getWordFreq({}).size(), 3000u);
}

TEST_F(FreqListTest, BoundsAreInclusiveAndUnreadableOnesAreNoBound) {
  add("a", "eins zwei zwei drei drei drei vier vier vier vier fünf fünf fünf fünf fünf");
  const List all = freq();
  ASSERT_EQ(all.size(), 5u);
  struct Case {
    std::string min, max;
    List expected;
  };
  const List fiveOnly = {{"fünf", 5}};
  const List upToThree = {{"drei", 3}, {"zwei", 2}, {"eins", 1}};
  // The bounds are typed text. In {"0", "-1"} the maximum is a real bound that no count can meet,
  // while "5.0" and "abc" are unreadable and bound nothing. The minimum of 23 digits is clamped to
  // the largest 64-bit number, which no count reaches, and the ideographic space and line
  // separator around the 2 are dropped.
  const Case cases[] = {
      {"---", "---", all},
      {"0", "0", all},
      {"", "", all},
      {"5", "---", fiveOnly},
      {"---", "3", upToThree},
      {" +3 ", " 3\t", {{"drei", 3}}},
      {"10", "5", {}},
      {"abc", "0", all},
      {"5.0", "0", all},
      {"4", "4", {{"vier", 4}}},
      {"-7", "0", all},
      {"0", "-1", {}},
      {"99999999999999999999999", "0", {}},
      {"\u3000"
       "2\u2028",
       "0",
       {{"fünf", 5}, {"vier", 4}, {"drei", 3}, {"zwei", 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(freq("freq", 0, c.min, c.max), c.expected) << c.min << " / " << c.max;
  }
}

TEST_F(FreqListTest, CaseFoldingGroupsUnicodeFormsAndFoldsTheFilter) {
  // Folded, "Haus" (twice), "haus" and "HAUS" make 4. "Straße" and "STRASSE" stay two forms,
  // because lower-casing does not turn "ß" into "ss".
  add("a", "Haus haus Haus HAUS hause Hauses Über über ÜBER Straße STRASSE");
  EXPECT_EQ(
      freq("freq", 1),
      (List{{"haus", 4}, {"über", 3}, {"hause", 1}, {"hauses", 1}, {"strasse", 1}, {"straße", 1}}))
      << "\"ß\" sorts as \"ss\" with a smaller difference after it";
  // The typed "Haus*" works as "haus*" here. Left as typed, it would match none of the lower-cased
  // forms.
  EXPECT_EQ(freq("alpha", 1, "0", "0", "Haus*"), (List{{"haus", 4}, {"hause", 1}, {"hauses", 1}}));
  EXPECT_EQ(freq("alpha", 0, "0", "0", "haus*"), (List{{"haus", 1}, {"hause", 1}}))
      << "without folding the filter is case-sensitive";
  EXPECT_EQ(freq("alpha", 1, "0", "0", "ÜBER"), (List{{"über", 3}}));
}

TEST_F(FreqListTest, CanonicallyEqualSpellingsAreOneForm) {
  // Decomposed and precomposed é, Greek alpha with oxia, with tonos and with a combining acute,
  // the Kelvin sign and the letter K.
  add("a", "cafe\u0301 caf\u00E9 cafe\u0301 \u1F71\u03BB\u03C6\u03B1 \u03AC\u03BB\u03C6\u03B1");
  add("b", "\u03B1\u0301\u03BB\u03C6\u03B1 \u212A K \u212A \u212A");
  // Without any folding: the Kelvin sign is canonically equal to the letter K, so its three tokens
  // and the one K make 4. The three spellings of the first Greek letter likewise give one form
  // with a count of 3.
  EXPECT_EQ(freq(), (List{{"K", 4}, {"caf\u00E9", 3}, {"\u03AC\u03BB\u03C6\u03B1", 3}}));
}

TEST_F(FreqListTest, OrdersWithCodePointTieBreak) {
  add("a", "birne Apfel Birne Zahn an Bahn HAUS Haus haus");
  // "Birne" and "birne" differ only in case, and the code point decides: B (U+0042) comes before b
  // (U+0062).
  EXPECT_EQ(freq("alpha", 0, "0", "0", "[ABab]*"),
            (List{{"an", 1}, {"Apfel", 1}, {"Bahn", 1}, {"Birne", 1}, {"birne", 1}}));
  // The retrograde order compares from the end of the word: "na" before "nhaB" before "nhaZ".
  EXPECT_EQ(freq("retro", 0, "0", "0", "*n"), (List{{"an", 1}, {"Bahn", 1}, {"Zahn", 1}}));
  EXPECT_EQ(freq("alpha", 0, "0", "0", "[Hh][Aa][Uu][Ss]"),
            (List{{"HAUS", 1}, {"Haus", 1}, {"haus", 1}}));
  add("b", "Haus Haus haus haus");
  // One token of each from text a and two from text b give 3. Folded, the single "HAUS" joins
  // them: 3 + 3 + 1 = 7.
  EXPECT_EQ(freq("freq", 0, "3", "3"), (List{{"Haus", 3}, {"haus", 3}}));
  EXPECT_EQ(freq("freq", 1, "0", "0", "haus"), (List{{"haus", 7}}));
  // A sort name that is not known gives the order by frequency.
  EXPECT_EQ(freq("anything", 0, "3", "0"), freq("freq", 0, "3", "0"));
}

TEST_F(FreqListTest, FilterIsOnlyEverAPattern) {
  add("a", "Haus Hof");
  k.db_save();
  // In SQL a doubled quote stands for one, so the stored forms are 's and x'); DROP TABLE texte;
  // --, which the lists below must find as plain text.
  changeFromOutside(file,
                    "INSERT INTO wortliste (wort, txt_id) VALUES ('''s', 1), ('x''); "
                    "DROP TABLE texte; --', 1)");
  EXPECT_EQ(freq("freq", 0, "0", "0", "'s"), (List{{"'s", 1}}));
  EXPECT_EQ(freq("freq", 0, "0", "0", "x'); DROP TABLE texte; --"),
            (List{{"x'); DROP TABLE texte; --", 1}}));
  EXPECT_EQ(freq("alpha", 0, "0", "0", "*"), freq("alpha"));
  EXPECT_EQ(freq("alpha", 0, "0", "0", "[^H]*"),
            (List{{"'s", 1}, {"x'); DROP TABLE texte; --", 1}}));
  EXPECT_THAT(freq("freq", 0, "0", "0", "nichts*"), IsEmpty());
  // The one text is still counted, so the DROP TABLE in the filter was only matched and never run.
  EXPECT_EQ(k.getDbLength(), 1);
}

TEST_F(FreqListTest, EachListCountsTheCorpusAsItIsNow) {
  EXPECT_THAT(freq(), IsEmpty()) << "an empty corpus";
  add("a", "eins zwei zwei");
  // Held on to while the corpus changes below, to show that later changes do not reach a list
  // already handed out.
  const std::vector<FreqEntry> before = k.getWordFreq({});
  EXPECT_EQ(asPairs(before), (List{{"zwei", 2}, {"eins", 1}}));
  add("b", "drei");
  k.file_del("a");
  EXPECT_EQ(freq(), (List{{"drei", 1}}));
  EXPECT_EQ(asPairs(before), (List{{"zwei", 2}, {"eins", 1}})) << "a list is a value";
}

// Random corpora over a vocabulary that provokes every rule: letter case, Unicode case mappings,
// forms that a collation counts as equal, characters beyond U+FFFF, GLOB metacharacters.
std::string randomText(std::mt19937& random, int tokens) {
  static const std::vector<std::string> words = {
      "Haus",     "haus",    "HAUS",  "Häuser", "häuser", "Über", "über",  "ÜBER",  "Straße",
      "STRASSE",  "strasse", "an",    "Bahn",   "Zahn",   "zahn", "Apfel", "apfel", "İstanbul",
      "istanbul", "ΣΟΦΟΣ",   "σοφος", "σοφοσ",  "𝔘ber",   "𝔲ber", "co-op", "coop",  "Co-op",
      "it's",     "its",     "a·b",   "ab",     "x_1",    "X_1",  "42",    "٤٢",    "naïve",
      "naive",    "Æsir",    "aesir", "ǅemal",  "ǆemal",  "ﬁle",  "file"};
  // Both ends of this distribution are included, hence the - 1.
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  // Weights for the four gaps: a plain blank comes 8 times in 11 on average, each of the others
  // once.
  std::discrete_distribution<int> gap({8, 1, 1, 1});
  static const char* gaps[] = {" ", ", ", "\n", " - "};
  std::string text;
  for (int i = 0; i < tokens; ++i) {
    // Zipf-like: low indexes far more often.
    const std::size_t w = std::min(word(random), word(random));
    text += words[w];
    text += gaps[gap(random)];
  }
  return text;
}

// Compares 3 sorts, 2 foldings, 9 filters and 6 pairs of bounds, 324 lists in all. The first
// difference ends this function but not the test that called it; stage tells at which point of
// that test it arose.
void expectSameAsStatement(Korpus& k, const std::string& stage) {
  const char* sorts[] = {"freq", "alpha", "retro"};
  const char* filters[] = {"", "*", "h*", "[a-hA-H]*", "*s", "?????", "'s", "Ü*", "[^a-z]*"};
  const std::pair<const char*, const char*> bounds[] = {{"0", "0"},     {"2", "---"}, {"---", "3"},
                                                        {"abc", "5.0"}, {"10", "5"},  {"3", "40"}};
  for (const char* sort : sorts) {
    for (const int fold : {0, 1}) {
      for (const char* filter : filters) {
        for (const auto& [min, max] : bounds) {
          ASSERT_EQ(asPairs(k.getWordFreq(test::typedFreqList(sort, fold == 1, min, max, filter))),
                    plainList(k.db, sort, fold == 1, min, max, filter))
              << stage << ": sort " << sort << " fold " << fold << " filter " << filter
              << " bounds " << min << "/" << max;
        }
      }
    }
  }
}

// The parameter is the name of the locale that the whole test runs under.
class FreqListDifferentialTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FreqListDifferentialTest, CountsInMemoryGiveExactlyThePlainStatement) {
  // Set before the corpus is created, so that the corpus meets this locale from the start.
  test::LocaleEnvironment locale(GetParam());
  test::TempDir dir;
  const std::string file = dir.file("diff.crp3");
  Korpus k;
  k.db_new(file);
  // The seed is fixed, so repeated runs with the same standard library build the same corpus. The
  // expected lists are computed from that corpus and do not depend on which words were drawn.
  std::mt19937 random(4711);
  // Twelve texts, growing from 40 words to 370.
  for (int i = 0; i < 12; ++i) k.file_add("t" + std::to_string(i), randomText(random, 40 + i * 30));
  expectSameAsStatement(k, "after adding");

  k.file_del("t3");
  k.file_del("t7");
  k.file_add("t5", randomText(random, 200));  // replaces a stored text
  expectSameAsStatement(k, "after removing and replacing");

  // Makes storing a text fail part-way: the row of the form "boom" aborts the insert. As a TEMP
  // trigger it belongs to this connection alone and is not written to the corpus file.
  ASSERT_EQ(sqlite3_exec(k.db,
                         "CREATE TEMP TRIGGER boom AFTER INSERT ON wortliste WHEN NEW.wort='boom' "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // What came before "boom" in this text must not remain in the counts, which the comparison that
  // follows would show.
  EXPECT_THROW(k.file_add("t9", "Haus Über boom"), Error);
  expectSameAsStatement(k, "after a text failed part-way");

  k.db_save();
  // Adds NULL, empty and nearly equal forms and removes every row whose id is divisible by 7.
  // Counts remembered from the stage before would now be wrong, so the list has to notice a change
  // that did not go through k.
  changeFromOutside(
      file,
      "INSERT INTO wortliste (wort, txt_id) VALUES (NULL, 1), (NULL, 2), ('', 1), "
      "('Ab', 1), ('a\u00ADb', 1), ('''s', 2); DELETE FROM wortliste WHERE id % 7 = 0");
  expectSameAsStatement(k, "after another program changed the file");
}

// The token rows are read on one thread and counted on another, a few thousand forms at a time: a
// corpus of many such batches, NULL rows among them, counts exactly as the statement does.
// Enough rows to be read by two readers at once, split at the middle row id: forms of both
// halves, forms only the later half holds, forms longer than a batch and NULL forms there.
class LargeFreqListTest : public FreqListTest {
 protected:
  void SetUp() override {
    // Creates the corpus that the text is added to, so it has to run first.
    FreqListTest::SetUp();
    std::mt19937 random(99);
    std::string text = randomText(random, 20000);
    // 50000 words over 7000 forms: w0 to w999 come 8 times and the others 7 times.
    for (int i = 0; i < 50000; ++i) text += " w" + std::to_string(i % 7000);
    // These follow some 70000 other words, so their rows lie well inside the later half.
    for (int i = 0; i < 3000; ++i) text += " later" + std::to_string(i % 13);
    text += " " + std::string(100000, 'q') + " " + std::string(70000, 'r');  // longer than a batch
    add("big", text);
    k.db_save();
  }
};

TEST_F(LargeFreqListTest, ManyBatchesOfRowsCountExactlyAsTheStatement) {
  // The new rows go to the end of the table, so the reader of the later half meets the NULL forms.
  // They count as the empty form.
  changeFromOutside(file, "INSERT INTO wortliste (wort, txt_id) VALUES (NULL, 1), (NULL, 1)");
  for (const char* sort : {"freq", "alpha", "retro"}) {
    for (const int fold : {0, 1}) {
      EXPECT_EQ(freq(sort, fold), plainList(k.db, sort, fold == 1, "0", "0", ""))
          << sort << " fold " << fold;
    }
  }
}

// A row that cannot be, in either half, stops the list: it never counts.
TEST_F(LargeFreqListTest, ARowThatCannotBeInEitherHalfSaysTheCorpusIsDamaged) {
  // The blob 4261ff is "Ba" followed by the byte FF, which occurs nowhere in UTF-8. Text 9 does
  // not exist, since the corpus has a single text. Of some 73000 rows, 10 lies in the first half
  // and 70000 in the second, so each reader has to report damage of both kinds.
  const struct {
    const char* what;
    const char* sql;
  } cases[] = {
      {"a form that is not UTF-8, early", "UPDATE wortliste SET wort = x'4261ff' WHERE id = 10"},
      {"a form that is not UTF-8, late", "UPDATE wortliste SET wort = x'4261ff' WHERE id = 70000"},
      {"a row of no text, early", "UPDATE wortliste SET txt_id = 9 WHERE id = 10"},
      {"a row of no text, late", "UPDATE wortliste SET txt_id = 9 WHERE id = 70000"},
  };
  const std::string undamaged = file + ".undamaged";
  std::filesystem::copy_file(file, undamaged);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The corpus has to let go of the file before it is overwritten. Starting from the undamaged
    // copy each time keeps the damage of one case out of the next.
    k.db_close();
    std::filesystem::copy_file(undamaged, file, std::filesystem::copy_options::overwrite_existing);
    changeFromOutside(file, c.sql);
    k.db_open(file);
    try {
      freq();
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::CorpusDamaged) << error.what();
    }
  }
}

// The differential test runs once under each of these locales, whose rules for order and letter
// case differ. It needs no expected lists per locale, because both sides are computed under the
// same one.
INSTANTIATE_TEST_SUITE_P(Locales, FreqListDifferentialTest,
                         ::testing::Values("de_DE.UTF-8", "sv_SE.UTF-8", "tr_TR.UTF-8", "C"));

}  // namespace
}  // namespace quillory
