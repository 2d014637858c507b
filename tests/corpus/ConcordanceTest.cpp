// Concordances (Korpus::getWordConc): the hits and their contexts, the pattern language, the
// prefilter, progress, failures and the orders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/SearchPattern.h"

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
    return cut(k.getWordConc(test::typedConcordance(such, static_cast<HitBounds>(ganzWort),
                                                    grossklein == 1, cL, cR, sort)));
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

// A context cut never leaves a combining mark without the character it sits on: the left one
// goes back to that character, the right one takes the marks of its last character along.
TEST_F(ConcordanceTest, ContextsKeepCombiningMarksWithTheirCharacter) {
  k.file_add("a", "aq\u0323\u0301Xq\u0323\u0301b");
  EXPECT_THAT(conc("X", 0, 0, "1", "1"), ElementsAre("q\u0323\u0301|X|q\u0323\u0301"));
  EXPECT_THAT(conc("X", 0, 0, "2", "2"), ElementsAre("q\u0323\u0301|X|q\u0323\u0301"));
  EXPECT_THAT(conc("X", 0, 0, "0", "0"), ElementsAre("|X|"));
  k.file_del("a");
  // "Hindi is a language": two characters before the second word are the space and a vowel sign.
  k.file_add("b", "\u0939\u093F\u0928\u094D\u0926\u0940 \u092D\u093E\u0937\u093E \u0939\u0948");
  EXPECT_THAT(conc("\u092D\u093E\u0937\u093E", 1, 0, "2", "1"),
              ElementsAre("\u0926\u0940 |\u092D\u093E\u0937\u093E| "));
  EXPECT_THAT(conc("\u092D\u093E\u0937\u093E", 1, 0, "0", "2"),
              ElementsAre("|\u092D\u093E\u0937\u093E| \u0939\u0948"));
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
  EXPECT_THAT(
      k.getWordConc(test::typedConcordance("haus", HitBounds::kAnywhere, true, "0", "0")).size(),
      4u)
      << "markKonk changes nothing";
}

TEST_F(ConcordanceTest, WholeTokensAreCutAsTheTokeniserCutsThem) {
  k.file_add("a",
             "of end-of-file of's 'of' --of-- of- -of _of of_ of2 2of o'of of\u00B7a of, OF (of)");
  k.file_add("b", "o'clock clock 'o' x-o-y o 3-4 4 \u00B7a\u00B7 a");
  struct Case {
    const char* such;
    int grossklein;
    std::vector<std::string> hits;  // of every line, as "links|treffer|rechts" with widths 1
  };
  const Case cases[] = {
      {"of", 0, {"|of| ", "'|of|'", "-|of|-", " |of|-", "-|of| ", " |of|,", "(|of|)"}},
      {"of", 1, {"|of| ", "'|of|'", "-|of|-", " |of|-", "-|of| ", " |of|,", " |OF| ", "(|of|)"}},
      {"clock|o", 0, {" |clock| ", "'|o|'", " |o| "}},
      {"4", 0, {" |4| "}},
      {"a", 0, {"\u00B7|a|\u00B7", " |a|"}},
      {"o'of|end-of-file|of\u00B7a", 0, {" |end-of-file| ", " |o'of| ", " |of\u00B7a| "}},
      // Only the ends of the hit are bounds: "\W+" may run through joiners.
      {"of\\W+of", 0, {"'|of' --of|-", "-|of-- of|-", " |of- -of| "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> hits = conc(c.such, 2, c.grossklein, "1", "1");
    std::sort(hits.begin(), hits.end());
    std::vector<std::string> expected = c.hits;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hits, expected) << c.such << " ignoring case " << c.grossklein;
  }
}

TEST_F(ConcordanceTest, UnicodeWordCharactersAndCaseRules) {
  k.file_add("a", "Über übel ÜBEL Straße STRASSE İ ǅ \U0001D518x");
  EXPECT_THAT(conc("\\w+", 1, 0, "0", "0"),
              ElementsAre("|ǅ|", "|İ|", "|STRASSE|", "|Straße|", "|übel|", "|ÜBEL|", "|Über|",
                          "|\U0001D518x|"))
      << "by hit in German order: ǅ as dž, İ as i, ß as ss, 𝔘 as u";
  EXPECT_THAT(conc("übel", 1, 1, "0", "0"), ElementsAre("|übel|", "|ÜBEL|"));
}

// Vowel signs and the virama are marks inside a word: a whole-word search finds a Hindi word where
// it stands alone, and neither it nor its stem inside a longer word.
TEST_F(ConcordanceTest, WholeWordsInScriptsWithCombiningMarks) {
  const std::string hindi = "\u0939\u093F\u0928\u094D\u0926\u0940";  // Hindi (language)
  const std::string bhasha = "\u092D\u093E\u0937\u093E";             // language
  const std::string bhash = "\u092D\u093E\u0937";                    // its stem, ends in a letter
  const std::string hindiSpeaker = hindi + "\u092D\u093E\u0937\u0940";  // one word
  k.file_add("a", hindi + " " + bhasha + ", " + hindiSpeaker + " " + hindi + ".");
  EXPECT_THAT(conc(hindi, 1, 0, "0", "0"), ElementsAre("|" + hindi + "|", "|" + hindi + "|"));
  EXPECT_THAT(conc(bhash, 1, 0, "0", "0"), IsEmpty());
  EXPECT_THAT(conc(bhash, 0, 0, "0", "0"), ::testing::SizeIs(2)) << "found as a part of words";
  EXPECT_THAT(conc(hindi + " " + bhasha, 1, 0, "1", "1"),
              ElementsAre("|" + hindi + " " + bhasha + "|,"));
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
    k.getWordConc(test::typedConcordance("(ab", HitBounds::kWholeWords, true));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"(ab\" is not valid at character 4"));
  }
  EXPECT_THAT(progress.calls, IsEmpty()) << "a pattern that does not compile changes nothing";

  // The prefilter finds "b" at once; the scan from the next character backtracks without end.
  k.file_add("b", "b" + std::string(40, 'a') + "c");
  try {
    k.getWordConc(test::typedConcordance("b|(a|aa)+$"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("match limit"));
  }
  EXPECT_THROW(k.getWordConc(test::typedConcordance("(a|aa)+$")), Error)
      << "the prefilter itself runs into the limit";

  // A text that is not UTF-8 (written past the store) is an error, never read blindly.
  ASSERT_EQ(sqlite3_exec(k.db, "UPDATE texte SET txt = CAST(X'48617573FF' AS TEXT)", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  EXPECT_THROW(k.getWordConc(test::typedConcordance("Haus")), Error);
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
    k.getWordConc(test::typedConcordance("(\\w+)\\1"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("In the text \"lang\", the regular-expression search ran "
                                    "into its time limit of 0.1 seconds"));
  }
  SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds(0));

  k.memoryLimit = 50'000'000;  // far more than 20,000 lines and their passages take
  try {
    k.getWordConc(test::typedConcordance("(a+)+\\1"));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::MemoryLimit);
  }
}

// A search whose lines would not fit the memory the program allows itself stops early, with a
// kind a program can show; within the limit the same search works.
TEST_F(ConcordanceTest, LinesBeyondTheMemoryLimitStopTheSearchEarly) {
  for (int i = 0; i < 20; ++i) k.file_add("t" + std::to_string(i), std::string(1000, 'x'));
  ASSERT_EQ(conc("x", 0, 0, "0", "0").size(), 20000u);
  k.memoryLimit = 100'000;  // about the lines of one text
  progress.calls.clear();
  try {
    k.getWordConc(test::typedConcordance("."));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::MemoryLimit);
    EXPECT_THAT(e.what(), HasSubstr("memory that the program allows itself"));
  }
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
  const std::vector<ConcLine> lines =
      k.getWordConc({"ende\\d+ y*", HitBounds::kAnywhere, false, {2, 5, ConcordanceOrder::kHit}});
  ASSERT_EQ(lines.size(), std::size_t{kTexts});
  for (const ConcLine& line : lines) {
    const std::string i(line.pfad().substr(1));
    EXPECT_EQ(line.links(), "x ") << line.pfad();
    EXPECT_EQ(line.treffer(), "ende" + i + " " + std::string(std::stoul(i), 'y')) << line.pfad();
    EXPECT_EQ(line.rechts(), "") << line.pfad();
    EXPECT_EQ(line.txt_id(), std::stoll(i) + 1) << line.pfad();
  }
}

// A concordance is a value: its lines name their texts and outlive a change of the corpus.
TEST_F(ConcordanceTest, LinesNameTheirTextsAndOutliveAChange) {
  EXPECT_THAT(conc("x"), IsEmpty()) << "an empty corpus";
  k.file_add("a", "Haus");
  const std::vector<ConcLine> lines = k.getWordConc(test::typedConcordance("Haus"));
  ASSERT_EQ(lines.size(), 1u);
  k.file_del("a");
  EXPECT_EQ(lines[0].pfad(), "a");
  EXPECT_EQ(lines[0].txt_id(), 1);
  EXPECT_EQ(lines[0].treffer(), "Haus");
}

TEST_F(ConcordanceTest, AStoppedConcordanceThrows) {
  k.file_add("a", "Haus Hof");
  k.file_add("b", "Haus");
  ASSERT_EQ(conc("Haus").size(), 2u);
  progress.stopAfterSteps = progress.steps + 1;
  try {
    k.getWordConc(test::typedConcordance("Hof"));
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  EXPECT_EQ(progress.calls.back(), "reset");
}

// Says stop from its n-th question on, and counts the questions (never stops when n is 0); the
// questions may come from two threads.
class StopAtQuestion : public Progress {
 public:
  explicit StopAtQuestion(int n) : stopAt_(n) {}
  void setMaximum(std::int64_t) override {}
  void step() override {}
  void reset() override {}
  bool stopRequested() const override {
    const int asked = ++questions;
    return stopAt_ > 0 && asked >= stopAt_;
  }
  mutable std::atomic<int> questions = 0;

 private:
  const int stopAt_;
};

template <typename Run>
void expectStopped(Run run, const std::string& what) {
  try {
    run();
    ADD_FAILURE() << what << ": no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped) << what << ": " << error.what();
  }
}

// The last phase of a search, when every text has been read: a stop asked for after the last text
// still ends the search, for every order.
TEST_F(ConcordanceTest, AStopAfterTheLastTextEndsTheSearch) {
  k.file_add("a", "Haus Hof");
  k.file_add("b", "Haus");
  ASSERT_EQ(conc("Haus").size(), 2u);
  for (const char* sort : {"alpha", "rechts", "links"}) {
    progress.stopAfterSteps = progress.steps + 2;  // the steps of both texts, then a stop
    expectStopped(
        [&] {
          k.getWordConc(
              test::typedConcordance("Haus|Hof", HitBounds::kAnywhere, false, "50", "50", sort));
        },
        sort);
    EXPECT_EQ(progress.calls.back(), "reset") << sort;
  }
}

// The sort asks for a stop while it makes its keys (every 1,024 lines) and while it compares them
// (about n log n comparisons), not only at its start: a stop at any of its questions ends it, with
// the lines as they were.
TEST(SortConcordanceTest, AStopAtAnyQuestionEndsTheSortAndKeepsTheLines) {
  constexpr int kLines = 10'000;
  std::vector<ConcLine> lines;
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string((i * 7919) % kLines);
    lines.emplace_back("l" + n + " ", "h" + n, " r" + n, "t", 1);
  }
  TextCollator collator("");
  for (const char* sort : {"alpha", "rechts", "links"}) {
    StopAtQuestion counting(0);
    std::vector<ConcLine> sorted = lines;
    sortConcordance(sorted, concordanceOrderOf(sort), collator, &counting);
    ASSERT_NE(cut(sorted), cut(lines)) << sort;
    const int questions = counting.questions;
    ASSERT_GT(questions, kLines / 1024 + 1) << sort << ": the comparisons ask as well";
    for (const int stopAt : {1, questions / 2, questions}) {
      StopAtQuestion stop(stopAt);
      std::vector<ConcLine> stopped = lines;
      expectStopped([&] { sortConcordance(stopped, concordanceOrderOf(sort), collator, &stop); },
                    std::string(sort) + " at question " + std::to_string(stopAt));
      EXPECT_EQ(cut(stopped), cut(lines)) << sort << " at question " << stopAt;
    }
  }
}

// Finding the hits of a text and writing their lines ask for a stop too, each on its own thread,
// at the first hit and line and again every 4,096: a text with a great many hits ends soon after
// the stop. Texts this short go to the writing thread only at finish(), so the questions come in
// a known order.
TEST(ConcordanceCollectorTest, AStopEndsTheSearchOfATextOrTheWritingOfItsLines) {
  const CompiledPattern code = compileConcordancePattern("a", HitBounds::kAnywhere, false);
  PatternSearcher searcher(code.get());
  std::string text;
  for (int i = 0; i < 3'000; ++i) text += "a ";
  {
    // Questions at hits 0 and 4,096: the second text's search stops.
    StopAtQuestion stop(2);
    ConcordanceCollector collector(searcher, 5, 5, 1'000'000'000, &stop);
    EXPECT_TRUE(collector.add(text, "t", 1));
    expectStopped([&] { collector.add(text, "t", 2); }, "the search");
  }
  {
    // Then at lines 0 and 4,096 of the writing: finish() stops.
    StopAtQuestion stop(4);
    ConcordanceCollector collector(searcher, 5, 5, 1'000'000'000, &stop);
    EXPECT_TRUE(collector.add(text, "t", 1));
    EXPECT_TRUE(collector.add(text, "t", 2));
    expectStopped([&] { collector.finish(); }, "the writing");
  }
  StopAtQuestion never(0);
  ConcordanceCollector collector(searcher, 5, 5, 1'000'000'000, &never);
  EXPECT_TRUE(collector.add(text, "t", 1));
  EXPECT_TRUE(collector.add(text, "t", 2));
  EXPECT_EQ(collector.finish().size(), 6'000u);
  EXPECT_EQ(never.questions, 4);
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
