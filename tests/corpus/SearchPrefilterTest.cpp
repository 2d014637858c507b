// The prefilter of the searches over every stored text: the runs a pattern requires, the texts a
// valid index names for them, and the concordance, its count, the dispersion plot and the
// citation with the index exactly as without it.
#include <gtest/gtest.h>
#include <pcre2.h>
#include <sqlite3.h>
#include <unicode/uchar.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Utf8.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/DispersionPlot.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/search/Citation.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/search/RequiredRuns.h"
#include "corpus/search/TextPrefilter.h"

namespace quillory {
namespace {

// The runs as "[a|b][c]", "i:" in front when folded; "none" for none.
std::string shown(const std::optional<RequiredRuns>& runs) {
  // An empty optional must read differently from a present one, because the cases below tell a
  // pattern that yields no runs apart from one that does.
  if (!runs) return "none";
  std::string text = runs->caseless ? "i:" : "";
  for (const std::vector<std::string>& anyOf : runs->allOf) {
    text += '[';
    for (std::size_t k = 0; k < anyOf.size(); ++k) text += (k ? "|" : "") + anyOf[k];
    text += ']';
  }
  return text;
}

// Each case pairs a pattern with the runs a text must hold to match it. Brackets are joined by
// "and", the bars inside them by "or". For ab+c the result is [ab][bc] and not [abc], since abbc
// matches without holding abc. cat|\w+ gives none, because its second branch requires no
// particular characters. The expected runs are in sorted order and not in the pattern's, as the
// Devanagari case shows, so a change to that order breaks these strings.
TEST(RequiredRunsTest, ReadsWhatEveryMatchMustHold) {
  const struct {
    const char* pattern;
    bool ignoreCase;
    const char* runs;
  } cases[] = {
      {"the", false, "[the]"},
      {"\\b\\w+ung\\b", false, "[ung]"},
      {"ab+c", false, "[ab][bc]"},
      {"ab?c", false, "[a][c]"},
      {"colou?r", false, "[colo][r]"},
      {"a{2}b", false, "[ab]"},
      {"a{1}b", false, "[ab]"},
      {"a{0,3}b", false, "[b]"},
      {"a{,3}b", false, "[b]"},
      {"(ab)c", false, "[abc]"},
      {"(?:ab)?c", false, "[c]"},
      {"(?:ab)+c", false, "[abc]"},
      {"cat|dog", false, "[cat|dog]"},
      {"cat|d.g", false, "[cat|d]"},
      {"(?|ab|cd)e", false, "[ab|cd][e]"},
      {"cat|\\w+", false, "none"},
      {"(cat|)s", false, "[s]"},
      {"[abc]def", false, "[def]"},
      {"\\d+ung", false, "[ung]"},
      {"x_1", false, "[x_1]"},
      {"don't", false, "[don][t]"},
      {"a(?=bc)", false, "[a][bc]"},
      {"(?!abc)def", false, "[def]"},
      {"(?<=ab)c", false, "[ab][c]"},
      {"a\\Kb", false, "[ab]"},
      {"a(?#note)b", false, "[ab]"},
      {"(a)\\g{1}b", false, "[a][b]"},
      {"\\x{41}BC", false, "[ABC]"},
      {"\\x41\\x42", false, "[AB]"},
      {"\\Qa.b\\E", false, "[a][b]"},
      {"\\Qab\\E+c", false, "[ab][bc]"},
      {"(?<name>abc)", false, "[abc]"},
      // Scripts the dictionary splits, and combining marks, end a run.
      {"東京", false, "none"},
      {"東京abc", false, "[abc]"},
      {"ไทย", false, "none"},
      {"हिन्दी", false, "[द][न][ह]"},
      {"e\\x{301}te", false, "[te]"},
      {"λόγος|мир", false, "[λόγος|мир]"},
      // Ignoring case: folded, and only characters whose whole case class are run characters.
      {"Kelvin", true, "i:[kelvin]"},
      {"ſt", false, "[ſt]"},
      {"ſt", true, "i:[st]"},
      {"STRAẞE", true, "i:[straße]"},
      {"(?i)abc", false, "i:[abc]"},
      {"x(?i:Y)", false, "i:[xy]"},
      {"aια", true, "i:[a][α]"},
      // Unsure readings give none.
      {"\\1", false, "none"},
      {"(a)\\1b", false, "none"},
      {"(?x)a b", false, "none"},
      {"a(*ACCEPT)bc", false, "none"},
      {"(?(1)a|b)c", false, "none"},
      {"(?R)?abc", false, "none"},
      {"abc{x}", false, "none"},
      {"\\cAabc", false, "none"},
      {"\\012abc", false, "none"},
      {"abc\\", false, "none"},
      {"[abc", false, "none"},
      {"a)|(b", false, "none"},
  };
  for (const auto& c : cases) {
    // The table has too many rows to find a failing one by its values alone, so the trace names
    // the pattern.
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(shown(requiredRuns(c.pattern, c.ignoreCase)), c.runs);
  }
}

// PCRE2 in UTF mode with Unicode properties matches a character caselessly exactly where simple
// case folding makes two characters one: for every character that has another case.
TEST(RequiredRunsTest, CaselessMatchingIsSimpleCaseFolding) {
  // Both sides of a folding pair go in, because foldCase leaves the folded form as it is and the
  // loop would otherwise pass over it: A brings in A and a.
  std::set<char32_t> cased;
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    if (foldCase(cp) != cp) {
      cased.insert(cp);
      cased.insert(foldCase(cp));
    }
  }
  std::string subject;
  // A match reports byte offsets, so this maps an offset back to its character. Continuation bytes
  // hold 0.
  std::vector<char32_t> at;  // the character that begins at each byte of subject
  for (const char32_t cp : cased) {
    const std::size_t begin = subject.size();
    utf8::append(subject, cp);
    at.resize(subject.size(), 0);
    at[begin] = cp;
  }
  // One offset pair is enough, as the patterns have no groups and only the whole match is read.
  // The block is reused for all patterns and freed after the loop.
  pcre2_match_data* match = pcre2_match_data_create(1, nullptr);
  std::size_t differences = 0;
  for (const char32_t c : cased) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "\\x{%X}", static_cast<unsigned>(c));
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(hex), PCRE2_ZERO_TERMINATED,
                      PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &error, &offset, nullptr);
    ASSERT_NE(code, nullptr);
    std::set<char32_t> matched;
    // Walks through all matches in the subject. A match is one whole character, so going on from
    // its end moves forward and stays on a character boundary. The loop ends when PCRE2 returns a
    // negative code for no match.
    for (PCRE2_SIZE start = 0; pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                           subject.size(), start, 0, match, nullptr) > 0;) {
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
      matched.insert(at[ovector[0]]);
      start = ovector[1];
    }
    pcre2_code_free(code);
    // The expected set: the characters that share a folded form with c, including c itself. For k
    // it holds k, K and the Kelvin sign U+212A.
    std::set<char32_t> folded;
    for (const char32_t d : cased)
      if (foldCase(d) == foldCase(c)) folded.insert(d);
    // The counter goes up only when the sets differ, because && stops at the first false operand.
    // The first four differences are named, and the rest show only in the total checked at the
    // end.
    if (matched != folded && ++differences < 5) ADD_FAILURE() << hex;
  }
  pcre2_match_data_free(match);
  EXPECT_EQ(differences, 0u);
}

// Tests below pick corpora by position: kCorpora[2] is the one with removed and replaced texts,
// kCorpora[3] the one with several scripts. New entries belong at the end, or those positions must
// change too.
const struct {
  const char* name;
  std::function<void(Korpus&)> fill;
} kCorpora[] = {
    {"empty corpus", [](Korpus&) {}},
    {"texts without tokens and a NULL text",
     [](Korpus& k) {
       // Two of the three texts hold no word, so the index has to cope with texts that sit around
       // a normal one and give it nothing to find.
       k.file_add("blank", " ");
       k.file_add("words", "the Zeitung of the day");
       k.file_add("blank too", "\n--\n");
     }},
    {"texts removed and replaced",
     [](Korpus& k) {
       k.file_add("one", "Ordnung und Zeitung, the end");
       k.file_add("two", "colour and color");
       k.file_add("three", "cat dog cats");
       k.file_del("two");
       // Adding "one" a second time replaces its text, which takes the word Zeitung out of this
       // corpus. The test of the stale index relies on that.
       k.file_add("one", "Ordnung muss sein; the cat");
       k.file_add("four", "colour of the dog");
     }},
    {"several scripts, marks and folding",
     [](Korpus& k) {
       // Holds é both as one character and as e with U+0301, and the spellings with ſ, ss and ß
       // side by side. Simple folding joins ſ and s but keeps ß apart from ss.
       k.file_add("latin", "ſtraße STRASSE Straße kelvin KELVIN Ünïcode café cafe\u0301");
       // U+0345 is a combining mark that folds to ι, so the search for ιa ignoring case hits this
       // text although no ι stands in it. A prefilter that required the run ιa would lose that
       // hit.
       k.file_add("han", "東京都に行きます。東京abc と 京都 東\u0345a");
       k.file_add("thai", "ภาษาไทย ไทยรัฐ");
       k.file_add("greek", "Σοφία σοφία ΣΟΦΊΑ λόγος ΛΌΓΟΣ ᾳ");
       k.file_add("cyrillic", "Мир мир МИР миру");
       k.file_add("devanagari", "हिन्दी हिंदी भाषा");
       k.file_add("plain", "nothing to see, the end in an hour");
       k.file_add("long s", "ſtrasse alone");
       k.file_add("kelvin sign", "\u212Aelvin alone");
     }},
};

// The searches cover patterns that give runs, patterns such as 東京 that give none, so that the
// index cannot narrow them, and zzz, which no corpus holds.
const struct {
  const char* expression;
  HitBounds bounds;
  bool ignoreCase;
} kSearches[] = {
    {"the", HitBounds::kAnywhere, false},
    {"the", HitBounds::kWholeTokens, true},
    {"\\b\\w+ung\\b", HitBounds::kAnywhere, false},
    {"Zeitung|cat", HitBounds::kWholeWords, false},
    {"colou?r", HitBounds::kAnywhere, false},
    {"(?:colo)?ur", HitBounds::kAnywhere, false},
    {"ſtraße", HitBounds::kAnywhere, true},
    {"STRASSE", HitBounds::kAnywhere, true},
    {"kelvin", HitBounds::kWholeTokens, true},
    {"(?i)KELVIN", HitBounds::kAnywhere, false},
    {"東京", HitBounds::kAnywhere, false},
    {"京都", HitBounds::kWholeTokens, false},
    {"ไทย", HitBounds::kAnywhere, false},
    {"abc", HitBounds::kAnywhere, false},
    {"京abc", HitBounds::kAnywhere, false},
    {"ιa", HitBounds::kAnywhere, true},
    {"σοφία", HitBounds::kWholeWords, true},
    {"ΛΌΓΟΣ", HitBounds::kAnywhere, true},
    {"ι", HitBounds::kAnywhere, true},
    {"мир\\w*", HitBounds::kAnywhere, true},
    {"हिन्दी", HitBounds::kWholeTokens, false},
    {"cafe\\x{301}", HitBounds::kAnywhere, false},
    {"caf\\x{e9}", HitBounds::kAnywhere, true},
    {"nothing|zzz", HitBounds::kAnywhere, false},
    {"zzz", HitBounds::kAnywhere, false},
    {"d[aeiou]g", HitBounds::kAnywhere, false},
};

const char* const kSorts[] = {"", "rechts", "links"};

// Gives each test one corpus path in a temporary directory, which makeIndexedCorpus fills and
// indexes. The tests then open it read-only through fresh Korpus objects, so what they see comes
// from the files and not from the writer's memory.
class SearchPrefilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value left over from the caller's environment would turn the prefilter off, and the
    // comparisons would then set one scan against another and prove nothing.
    unsetenv("QUILLORY_NO_INDEX");
    setenv("XDG_CACHE_HOME", dir_.file("cache").c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  void makeIndexedCorpus(const std::function<void(Korpus&)>& fill) {
    // One test calls this for several corpora on the same path, so the previous index and corpus
    // must go first.
    std::filesystem::remove_all(path_ + ".idx");
    std::filesystem::remove(path_);
    Korpus writer;
    writer.db_new(path_);
    fill(writer);
    writer.db_save();
    // The index is built after the save, so that it describes the texts as they are stored in the
    // file.
    writer.buildIndex(nullptr);
  }

  // Everything the searches give for one search: the lines in every order, each line's
  // citation, the count and the plot's lines.
  std::vector<std::string> results(const std::string& expression, HitBounds bounds, bool ignoreCase,
                                   bool useIndex) {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    reader.useIndex = useIndex;
    std::vector<std::string> out;
    for (const char* sort : kSorts) {
      // The callback reports the number of hits apart from the returned lines. Starting at 0 means
      // that a callback that is not called passes only when there are no lines.
      std::uint64_t counted = 0;
      const std::vector<ConcLine> lines =
          reader.getWordConc(test::typedConcordance(expression, bounds, ignoreCase, "7", "5", sort),
                             [&counted](std::uint64_t count) { counted = count; });
      EXPECT_EQ(counted, lines.size());
      // This is the first entry of the result, and the test of the stale index reads it with
      // front().
      out.push_back("count before lines " + std::to_string(counted));
      for (const ConcLine& line : lines) {
        const Citation citation = reader.getContext(line, 9, 9);
        // The text's id is part of the entry, so equal lines from different texts still differ
        // when the two ways of searching are compared.
        out.push_back(std::string(line.text()) + " @" + std::to_string(line.txt_id()) + " | " +
                      citation.before + "[" + citation.passage + "]" + citation.after);
      }
    }
    out.push_back("count " + std::to_string(reader.countWordConc(
                                 test::typedConcordance(expression, bounds, ignoreCase))));
    // The plot is taken both with the texts that have hits and with all texts, because the second
    // must also show texts the index ruled out.
    for (const PlotTexts texts : {PlotTexts::kWithHits, PlotTexts::kAll}) {
      for (const PlotStrip& strip :
           computeDispersionPlot(reader, {expression, bounds, ignoreCase, texts}))
        out.push_back(figureLine(strip));
    }
    return out;
  }

  IndexStatus status() {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    return CorpusIndex::open(reader.db).status;
  }

  // Declared before path_, which is initialised from it. Members are initialised in the order of
  // declaration.
  test::TempDir dir_;
  const std::string path_ = dir_.file("c.crp3");
};

TEST_F(SearchPrefilterTest, SearchesWithTheIndexFindWhatTheScanFinds) {
  for (const auto& corpus : kCorpora) {
    SCOPED_TRACE(corpus.name);
    makeIndexedCorpus(corpus.fill);
    // Without a valid index both runs below would scan, and their agreement would say nothing
    // about the prefilter.
    ASSERT_EQ(status(), IndexStatus::kValid);
    for (const auto& search : kSearches) {
      SCOPED_TRACE(std::string(search.expression) + (search.ignoreCase ? " ignoring case" : "") +
                   " bounds " + std::to_string(static_cast<int>(search.bounds)));
      EXPECT_EQ(results(search.expression, search.bounds, search.ignoreCase, true),
                results(search.expression, search.bounds, search.ignoreCase, false));
    }
  }
}

TEST_F(SearchPrefilterTest, TheIndexNamesOnlyTheTextsThatCanHoldAHit) {
  // The nine texts get the ids 1 to 9. Searching kelvin with case finds text 1 alone, since text 9
  // begins with the Kelvin sign, which matches k only when case is ignored. That is why \bKELVIN
  // ignoring case names 1 and 9.
  makeIndexedCorpus(kCorpora[3].fill);
  // The ids of the texts in the order they were added, from 1.
  const struct {
    const char* expression;
    bool ignoreCase;
    std::vector<std::int64_t> texts;
  } cases[] = {
      {"kelvin", false, {1}},    {"\\bKELVIN", true, {1, 9}},  {"ſtrasse", true, {1, 8}},
      {"abc", false, {2}},       {"λόγος|мир", false, {4, 5}}, {"ΛΌΓΟΣ", true, {4}},
      {"\\bthe\\b", false, {7}}, {"see(?:ing)?", false, {7}},  {"zzz", false, {}},
  };
  Korpus reader;
  reader.db_open(path_, FileAccess::kReadOnly);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::optional<RequiredRuns> runs = requiredRuns(c.expression, c.ignoreCase);
    ASSERT_TRUE(runs);
    // Set inside the callback, so it stays empty if the callback is not run or no candidates can
    // be named. An empty list is a different answer: it means that no text can hold a hit, as for
    // zzz.
    std::optional<std::vector<std::int64_t>> texts;
    CorpusIndex::openReading(
        reader.db, [&](const CorpusIndex& index) { texts = candidateTexts(index, *runs); });
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, c.texts);
    std::vector<std::int64_t> read;
    // Starts at -1, so that a missing announcement cannot pass for an announced 0.
    std::int64_t announced = -1;
    forEachSearchedText(
        reader.db, true, c.expression, c.ignoreCase,
        [&read](const StoredText& text) { read.push_back(text.id); },
        [&](std::int64_t texts) {
          EXPECT_TRUE(read.empty()) << "announced after a visit";
          announced = texts;
        });
    EXPECT_EQ(read, c.texts);
    // The announced number is the size of the corpus and not of the candidates: for abc one text
    // is visited, yet 9 are announced.
    EXPECT_EQ(announced, 9) << "every text of the corpus";
  }
}

TEST_F(SearchPrefilterTest, AnIndexMadeStaleByAnotherConnectionIsNotUsed) {
  // After the replacement no text here holds Zeitung, so the text added next brings the only hit.
  // Answers taken from the outdated index would miss it and give 0 lines where the scan gives 1.
  makeIndexedCorpus(kCorpora[2].fill);
  {
    // The block closes the second connection before the status is read.
    Korpus other;
    other.db_open(path_);
    other.file_add("five", "the Zeitung of another program");
    other.db_save();
  }
  EXPECT_EQ(status(), IndexStatus::kStale);
  const std::vector<std::string> scanned = results("Zeitung", HitBounds::kAnywhere, false, false);
  EXPECT_EQ(results("Zeitung", HitBounds::kAnywhere, false, true), scanned);
  EXPECT_EQ(scanned.front(), "count before lines 1");
}

TEST_F(SearchPrefilterTest, TheEnvironmentTurnsThePrefilterOff) {
  makeIndexedCorpus(kCorpora[3].fill);
  Korpus reader;
  reader.db_open(path_, FileAccess::kReadOnly);
  // Set before indexUsable() is asked, since its answer is what carries the switch into the
  // search.
  setenv("QUILLORY_NO_INDEX", "1", 1);
  std::vector<std::int64_t> read;
  std::int64_t announced = -1;
  forEachSearchedText(
      reader.db, reader.indexUsable(), "abc", false,
      [&read](const StoredText& text) { read.push_back(text.id); },
      [&announced](std::int64_t texts) { announced = texts; });
  unsetenv("QUILLORY_NO_INDEX");
  // Only text 2 holds abc, so nine visited texts show that the index did not narrow the search.
  EXPECT_EQ(read.size(), 9u);
  EXPECT_EQ(announced, 9);
}

}  // namespace
}  // namespace quillory
