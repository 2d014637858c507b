// Concordances (Korpus::getWordConc): the hits and their contexts, the pattern language, the
// prefilter, progress, failures and the orders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Concordance.h"
#include "corpus/Korpus.h"
#include "corpus/SearchPattern.h"

namespace quillory {
namespace {

using test::RecordingProgress;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// (links, treffer, rechts) of each line, joined by "|".
std::vector<std::string> cut(const std::vector<ConcLine>& lines) {
  std::vector<std::string> out;
  for (const ConcLine& l : lines)
    out.push_back(std::string(l.links()) + "|" + std::string(l.treffer()) + "|" +
                  std::string(l.rechts()));
  return out;
}

class ConcordanceTest : public ::testing::Test {
 protected:
  void SetUp() override { k.db_new(dir.file("conc.crp3")); }
  std::vector<std::string> conc(const std::string& such, int ganzWort = 0, int grossklein = 0,
                                const std::string& cL = "50", const std::string& cR = "50",
                                const std::string& sort = "") {
    return cut(k.getWordConc(such, ganzWort, grossklein, cL, cR, sort));
  }

  test::LocaleEnvironment locale{"de_DE.UTF-8"};
  test::TempDir dir;
  RecordingProgress progress;
  Korpus k{&progress};
};

TEST_F(ConcordanceTest, HitsOverlapAndContextsAreCutByCodePoints) {
  k.file_add("a", "aaaa");
  EXPECT_THAT(conc("aa", 0, 0, "1", "1"), ElementsAre("|aa|a", "a|aa|a", "a|aa|"));
  k.file_add("b", "x*abc");  // its own text, so that "a" above keeps three hits
  k.file_del("a");
  EXPECT_THAT(conc("q*", 0, 0, "1", "1"), ElementsAre("||x", "x||*", "*||a", "a||b", "b||c", "c||"))
      << "a hit of length zero at every position, the end included, and then the scan ends";
  k.file_add("c", "\U0001D518\U0001D518X\U0001D518\U0001D518 ende");
  EXPECT_THAT(conc("X", 0, 0, "1", "1"), ElementsAre("\U0001D518|X|\U0001D518"));
  EXPECT_THAT(conc("X", 0, 0, "-3", "0"), ElementsAre("|X|"));
  EXPECT_THAT(conc("ende", 0, 0, "abc", "2"),
              ElementsAre("\U0001D518\U0001D518X\U0001D518\U0001D518 |ende|"))
      << "a width that is no number makes both widths 50";
  k.file_del("c");
  k.file_add("d", "\u00E9abcYdef\u00F6 \u00E9\u00E9bcYd\u00F6f");
  EXPECT_THAT(conc("Y", 0, 0, "3", "3"), ElementsAre("abc|Y|def", "\u00E9bc|Y|d\u00F6f"))
      << "plain ASCII next to other characters, and other characters inside the widths";
}

TEST_F(ConcordanceTest, WholeWordsCaseAndLineBreaks) {
  k.file_add("a", "aaaa aa Haus HAUS haus Hausflur Bahnhof Hofe");
  k.file_add("b", "a\nb");
  k.file_add("c", "Rechnung und Zahlung");
  EXPECT_THAT(conc("aa", 1, 0, "0", "0"), ElementsAre("|aa|"));
  EXPECT_THAT(conc("haus", 0, 1, "0", "0"), ElementsAre("|Haus|", "|HAUS|", "|haus|", "|Haus|"));
  EXPECT_THAT(conc("Haus|Hof", 1, 1, "0", "0", "rechts"),
              ElementsAre("|Haus|", "|HAUS|", "|haus|", "|Haus|", "|hof|"))
      << "the boundaries go on the first and the last alternative only";
  EXPECT_THAT(conc("a.b", 0, 0, "0", "0"), ElementsAre("|a\nb|"));
  EXPECT_THAT(conc("\\bung", 0, 0, "0", "0"), IsEmpty())
      << "a search from inside a word sees the letter before it";
  EXPECT_THAT(conc("^\\w+", 0, 0, "0", "0"), ElementsAre("|a|", "|aaaa|", "|Rechnung|"))
      << "^ matches only at the real start of a text, not at later starting points";
  EXPECT_THAT(conc("Zahl{,1}ung|Rechn{,}ung", 0, 0, "0", "0"),
              ElementsAre("|Rechnung|", "|Zahlung|"));
  EXPECT_THAT(conc("[äöü]", 0, 1, "0", "0"), IsEmpty());
  EXPECT_THAT(k.getWordConc("haus", 0, 1, "0", "0", "", 1).size(), 4u)
      << "markKonk changes nothing";
}

TEST_F(ConcordanceTest, UnicodeWordCharactersAndCaseRules) {
  k.file_add("a", "Über übel ÜBEL Straße STRASSE İ ǅ \U0001D518x");
  EXPECT_THAT(conc("\\w+", 1, 0, "0", "0"),
              ElementsAre("|ǅ|", "|İ|", "|STRASSE|", "|Straße|", "|übel|", "|ÜBEL|", "|Über|",
                          "|\U0001D518x|"))
      << "by hit in German order: ǅ as dž, İ as i, ß as ss, 𝔘 as u";
  EXPECT_THAT(conc("übel", 1, 1, "0", "0"), ElementsAre("|übel|", "|ÜBEL|"));
}

TEST_F(ConcordanceTest, ProgressCountsEveryTextAndStepsPerScannedText) {
  k.file_add("a", "Haus");
  k.file_add("b", "Hof");
  k.file_add("c", "Haus und Haus");
  k.file_add("d", "Haus");
  ASSERT_EQ(
      sqlite3_exec(k.db, "UPDATE texte SET txt = NULL WHERE pfad = 'd'", nullptr, nullptr, nullptr),
      SQLITE_OK);
  progress.calls.clear();
  EXPECT_EQ(conc("Haus").size(), 3u);
  EXPECT_THAT(progress.calls, ElementsAre("max 4", "step", "step", "reset"));
  EXPECT_EQ(conc("q*", 0, 0, "0", "0").size(), 5u + 4u + 14u)
      << "a text that is NULL has no lines, not even the empty hit of an empty text";
}

TEST_F(ConcordanceTest, FailuresAreNeverSilent) {
  k.file_add("a", "Haus");
  conc("Haus");
  progress.calls.clear();
  try {
    k.getWordConc("(ab", 1, 1);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"(ab\" is not valid at character 4"));
  }
  EXPECT_EQ(k.concListe.size(), 1u) << "a pattern that does not compile changes nothing";
  EXPECT_THAT(progress.calls, IsEmpty());

  // The prefilter finds "b" at once; the scan from the next character backtracks without end.
  k.file_add("b", "b" + std::string(40, 'a') + "c");
  try {
    k.getWordConc("b|(a|aa)+$");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("match limit"));
  }
  EXPECT_THAT(k.concListe, IsEmpty());
  EXPECT_THROW(k.getWordConc("(a|aa)+$"), Error) << "the prefilter itself runs into the limit";

  // A text that is not UTF-8 (written past the store) is an error, never read blindly.
  ASSERT_EQ(sqlite3_exec(k.db, "UPDATE texte SET txt = CAST(X'48617573FF' AS TEXT)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_THROW(k.getWordConc("Haus"), Error);
}

// A pattern that backtracks through a long word from every starting point stops at the time
// limit of one text, with a message naming the text; one whose overlapping hits are long would
// need memory growing with the square of the text for sorting them, and stops at the memory
// limit before it sorts.
TEST_F(ConcordanceTest, RunawaySearchesStopAtALimitNamingTheText) {
  k.file_add("kurz", "aa");
  k.file_add("lang", std::string(20'000, 'a'));
  SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds(100));
  try {
    k.getWordConc("(\\w+)\\1");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("In the text \"lang\", the regular-expression search ran "
                                    "into its time limit of 0.1 seconds"));
  }
  SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds(0));
  EXPECT_THAT(k.concListe, IsEmpty());

  k.memoryLimit = 50'000'000;  // far more than 20,000 lines and their passages take
  try {
    k.getWordConc("(a+)+\\1");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::MemoryLimit);
  }
}

// A search whose lines would not fit the memory the program allows itself stops early, with a
// kind a program can show, and leaves no result behind; within the limit the same search works.
TEST_F(ConcordanceTest, LinesBeyondTheMemoryLimitStopTheSearchEarly) {
  for (int i = 0; i < 20; ++i) k.file_add("t" + std::to_string(i), std::string(1000, 'x'));
  conc("x", 0, 0, "0", "0");
  ASSERT_EQ(k.concListe.size(), 20000u);
  k.memoryLimit = 100'000;  // about the lines of one text
  progress.calls.clear();
  try {
    k.getWordConc(".");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::MemoryLimit);
    EXPECT_THAT(e.what(), HasSubstr("memory that the program allows itself"));
  }
  EXPECT_THAT(k.concListe, IsEmpty());
  EXPECT_LT(std::count(progress.calls.begin(), progress.calls.end(), "step"), 20)
      << "it stops long before the last text";
  EXPECT_EQ(progress.calls.back(), "reset");

  k.memoryLimit = 100'000'000;
  EXPECT_EQ(conc(".", 0, 0, "5", "5").size(), 20000u);
}

// Texts enough to fill many of the batches that go to the thread writing the lines, more than
// are ever in flight, with a hit near the end of each: every line comes from its own text.
TEST_F(ConcordanceTest, ManyLongTextsKeepTheirOwnLines) {
  constexpr int kTexts = 40;
  for (int i = 0; i < kTexts; ++i) {
    k.file_add("t" + std::to_string(i), std::string(30000 + 100 * i, 'x') + " ende" +
                                            std::to_string(i) + " " + std::string(i, 'y'));
  }
  const std::vector<ConcLine>& lines = k.getWordConc("ende\\d+ y*", 0, 0, "2", "5");
  ASSERT_EQ(lines.size(), std::size_t{kTexts});
  for (const ConcLine& line : lines) {
    const std::string i(line.pfad().substr(1));
    EXPECT_EQ(line.links(), "x ") << line.pfad();
    EXPECT_EQ(line.treffer(), "ende" + i + " " + std::string(std::stoul(i), 'y')) << line.pfad();
    EXPECT_EQ(line.rechts(), "") << line.pfad();
    EXPECT_EQ(line.txt_id(), std::stoll(i) + 1) << line.pfad();
  }
}

TEST_F(ConcordanceTest, ResultIsKeptUntilTheCorpusChanges) {
  EXPECT_THAT(conc("x"), IsEmpty()) << "an empty corpus";
  k.file_add("a", "Haus");
  EXPECT_EQ(conc("Haus").size(), 1u);
  EXPECT_EQ(k.concListe[0].pfad(), "a");
  EXPECT_EQ(k.concListe[0].txt_id(), 1);
  k.file_add("b", "Hof");
  EXPECT_THAT(k.concListe, IsEmpty());
}

TEST_F(ConcordanceTest, AStoppedConcordanceThrowsAndKeepsThePreviousLines) {
  k.file_add("a", "Haus Hof");
  k.file_add("b", "Haus");
  ASSERT_EQ(conc("Haus").size(), 2u);
  progress.stopAfterSteps = progress.steps + 1;
  try {
    k.getWordConc("Hof");
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  ASSERT_EQ(k.concListe.size(), 2u);
  EXPECT_EQ(k.concListe[1].pfad(), "b");
  EXPECT_EQ(progress.calls.back(), "reset");
}

TEST_F(ConcordanceTest, SortsAreStableAndUseTheLocale) {
  k.file_add("a", "Zebra ähnlich Apfel apfel Äpfel zebra");
  k.file_add("b", "Apfel, Birne. Rechnung; Apfel Birne");
  // By hit (lower-cased, German order: ä with a), equal keys in text and position order.
  EXPECT_THAT(conc("\\w+", 1, 0, "0", "0"),
              ElementsAre("|ähnlich|", "|Apfel|", "|apfel|", "|Apfel|", "|Apfel|", "|Äpfel|",
                          "|Birne|", "|Birne|", "|Rechnung|", "|Zebra|", "|zebra|"));
  EXPECT_THAT(conc("Apfel", 0, 0, "0", "3", "rechts"),
              ElementsAre("|Apfel| ap", "|Apfel| Bi", "|Apfel|, B"));
  // A right context sorts as it is shown: a tab or a run of line breaks counts as one space.
  k.file_add("c", "Kiwi\tzart Kiwi alt Kiwi\n\nmild");
  EXPECT_THAT(conc("Kiwi", 0, 0, "0", "5", "rechts"),
              ElementsAre("|Kiwi| alt ", "|Kiwi|\n\nmil", "|Kiwi|\tzart"));
  // By the word before the hit; lines without one come first, in scan order.
  EXPECT_THAT(conc("Birne|ung|Zebra", 0, 0, "7", "0", "links"),
              ElementsAre("|Zebra|", " Apfel |Birne|", "Apfel, |Birne|", ". Rechn|ung|"));
}

TEST(LastWordTest, LastRunOfNonWhiteSpace) {
  const std::pair<std::string, std::string> cases[] = {
      {"der Hund, ", "Hund,"},
      {"Rechn", "Rechn"},
      {"", ""},
      {" \t\n", ""},
      {"a\u3000b", "b"},
      {"a\u001Cb", "b"},
      {"a\u00A0b\u2029", "b"},
      {"a\u200Bb", "a\u200Bb"},
      {"x \U0001D518\U0001D518", "\U0001D518\U0001D518"},
  };
  for (const auto& [links, word] : cases) EXPECT_EQ(lastWord(links), word) << links;
}

}  // namespace
}  // namespace quillory
