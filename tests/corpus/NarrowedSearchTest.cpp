// The narrowed search of patterns that consume word characters only: which patterns it takes,
// and that it finds exactly the hits, in the same order, that the search from every starting
// point finds, on a table of texts and on many made-up ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/NarrowedSearch.h"
#include "corpus/search/SearchPattern.h"

namespace quillory {
namespace {

using Hits = std::vector<std::pair<std::size_t, std::size_t>>;

// Every hit as the concordance finds them: from 0, and again one character after each hit.
Hits allHits(PatternSearcher& searcher, std::string_view text) {
  Hits hits;
  bool checked = false;
  for (std::size_t start = 0;;) {
    const auto hit = searcher.find(text, start, checked);
    checked = true;
    if (!hit) break;
    hits.push_back(*hit);
    if (hit->first >= text.size()) break;
    start = hit->first + 1;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
  }
  return hits;
}

struct Pattern {
  const char* such;
  HitBounds bounds = HitBounds::kAnywhere;
};

TEST(NarrowedSearchTest, TakesOnlyPatternsThatConsumeWordCharacters) {
  const struct {
    Pattern pattern;
    bool ignoreCase;
    bool narrowed;
  } cases[] = {
      {{"\\b\\w+ung\\b"}, false, true},
      {{"\\w+ung", HitBounds::kWholeWords}, false, true},
      {{"\\w*+(ung|heit)$"}, false, true},
      {{"^\\d{2,}x_\\w{,3}\\B"}, false, true},
      {{"\\w+\u00fcng(?>\\w)?"}, false, true},
      {{"\\b\\w+ung\\b"}, true, false},                      // ignoring case
      {{"\\w+ung", HitBounds::kWholeTokens}, false, false},  // the bounds consume joiners
      {{"ung"}, false, false},                               // PCRE2 knows the first character
      {{"\\w+"}, false, false},                              // no run required
      {{"\\w+ ung"}, false, false},                          // a space
      {{"\\w+.ung"}, false, false},
      {{"[a-z]+ung"}, false, false},
      {{"\\w+(?=ung)"}, false, false},
      {{"(?i)\\w+ung"}, false, false},
      {{"\\w+\\Qung\\E"}, false, false},
      {{"\\w+\\x{75}ng"}, false, false},
      {{"\\w+\\sung"}, false, false},
      {{"\\w+ung{"}, false, false},      // a literal brace
      {{"\\w+ung{2,x}"}, false, false},  // also
      {{"\\w+ung-"}, false, false},
      {{"(?<n>\\w)+ung"}, false, false},
  };
  for (const auto& c : cases) {
    const bool narrowed =
        SearchNarrowing::forConcordance(c.pattern.such, c.pattern.bounds, c.ignoreCase) != nullptr;
    EXPECT_EQ(narrowed, c.narrowed) << c.pattern.such << (c.ignoreCase ? " ignoring case" : "");
  }
}

TEST(NarrowedSearchTest, ReadsQuantifiersAndGroupsAsPcre2Does) {
  const auto isWord = [](std::string_view character) {
    return character.size() > 1 || (character[0] >= 'a' && character[0] <= 'z');
  };
  const struct {
    const char* such;
    bool confined;
  } cases[] = {
      {"a+b*c?d{2}e{2,}f{2,3}g{,3}h{,}", true},
      {"a+?b*+c??", true},
      {"(a|b(?:c|(?>d)))+", true},
      {"\u00e4\u4e2d", true},
      {"a{}", false},  // literal braces
      {"a{x}", false},
      {"{2}a", false},  // nothing to repeat: literal
      {"a|*b", false},
      {"a+++", false},
      {"(a))", false},
      {"((a)", false},
      {"a\\", false},
      {"(*UTF)a", false},
      {"\\1a", false},
      {"a#", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(consumesOnlyWordCharacters(c.such, isWord), c.confined) << c.such;
}

// Texts with runs of word characters of every kind around the anchors "ung", "heit" and "x_".
const std::vector<std::string>& someTexts() {
  static const std::vector<std::string> texts = {
      "",
      "ung",
      "Zeitung und Meinung, Ungunst; ungung Hungungung-ung.",
      "Freiheit\nKindheit Zeitungheit x_x_1 1x_ __x_",
      "\u00dcbung \u00fcbung Fr\u00fchst\u00fccksung Zeitu\u0308ng \u0308ung a\u0308ung",
      "\u4e2d\u6587ung\u4e2dung \u05e9\u05dcung \u0939\u093fung\u0902",
      "12ung 3\u0663ung _ung \u00b7ung 'ung' ung\u2019s",
      std::string(3000, 'a') + "ung" + std::string(2000, 'u') + "ngung",
      "ung\n",
      "\u0301ung",
  };
  return texts;
}

const std::vector<Pattern>& narrowedPatterns() {
  static const std::vector<Pattern> patterns = {
      {"\\b\\w+ung\\b"},
      {"\\w+ung"},
      {"\\w*ung"},
      {"\\w{2,}ung\\b"},
      {"(?:\\w\\w)+ung"},
      {"\\w+?ung"},
      {"\\w++ung"},
      {"\\w*\\Bung\\w*"},
      {"^\\w+ung"},
      {"\\w+ung$"},
      {"\\w+(ung|heit)"},
      {"\\w*\u00fc\\w*"},
      {"\\d+\\w*ung"},
      {"\\w+u\\w*ng"},
      {"\\w*x_\\w?"},
      {"\\w+ung", HitBounds::kWholeWords},
      {"\\w+(?:ung|heit)\\w*", HitBounds::kWholeWords},
  };
  return patterns;
}

// The hits with and without the narrowing, for every pattern on every text.
void expectSameHits(const std::vector<std::string>& texts) {
  for (const Pattern& pattern : narrowedPatterns()) {
    const std::unique_ptr<const SearchNarrowing> narrowing =
        SearchNarrowing::forConcordance(pattern.such, pattern.bounds, false);
    ASSERT_NE(narrowing, nullptr) << pattern.such << " is not narrowed";
    const CompiledPattern code = compileConcordancePattern(pattern.such, pattern.bounds, false);
    PatternSearcher full(code.get());
    PatternSearcher narrowed(code.get(), narrowing.get());
    for (const std::string& text : texts)
      ASSERT_EQ(allHits(narrowed, text), allHits(full, text))
          << pattern.such << " in \"" << text.substr(0, 80) << '"';
  }
}

TEST(NarrowedSearchTest, FindsWhatTheSearchFromEveryStartingPointFinds) {
  expectSameHits(someTexts());
}

TEST(NarrowedSearchTest, FindsWhatTheSearchFromEveryStartingPointFindsInMadeUpTexts) {
  // Pieces that make and break runs of word characters: letters, the anchors, a combining mark,
  // a letter outside ASCII, Han, digits, the low line, joiners, white space and punctuation.
  const std::vector<std::string> pieces = {"u",  "n",      "g",      "ung", "heit",   "x",
                                           "_",  "\u00fc", "\u0308", "1",   "\u4e2d", " ",
                                           "\n", "-",      "'",      ".",   "\u00b7", "e"};
  std::mt19937 random(24);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 30);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int k = length(random); k > 0; --k) text += pieces[piece(random)];
    texts.push_back(std::move(text));
  }
  expectSameHits(texts);
}

TEST(NarrowedSearchTest, IllFormedUtf8FailsAsWithoutTheNarrowing) {
  const std::unique_ptr<const SearchNarrowing> narrowing =
      SearchNarrowing::forConcordance("\\w+ung", HitBounds::kAnywhere, false);
  ASSERT_NE(narrowing, nullptr);
  const CompiledPattern code = compileConcordancePattern("\\w+ung", HitBounds::kAnywhere, false);
  for (const std::string text : {"Zeitung \xff", "\xc3(ung", "abc\xed\xa0\x80ung"}) {
    PatternSearcher narrowed(code.get(), narrowing.get());
    try {
      narrowed.find(text, 0, false);
      ADD_FAILURE() << "no failure for ill-formed UTF-8";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::CorpusDamaged);
    }
  }
}

}  // namespace
}  // namespace quillory
