// The search language turned into PCRE2 syntax, and compile errors named by the user's position.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Error.h"
#include "corpus/search/PatternTranslation.h"
#include "corpus/search/SearchPattern.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

TEST(PatternTranslationTest, OpenLowerBoundsGetTheirZero) {
  const std::pair<std::string, std::string> cases[] = {
      {"a{,3}", "a{0,3}"},
      {"a{,}", "a{0,}"},
      {"(ab){,2}?c", "(ab){0,2}?c"},
      {"[xy]{,12}", "[xy]{0,12}"},
      {"x\\d{,3}\\s", "x\\d{0,3}\\s"},
      {"a{2,3}b{2,}c{2}", "a{2,3}b{2,}c{2}"},
      // Not quantifiers: nothing to repeat, inside a class, escaped, quoted, in a comment.
      {"{,3}a", "{,3}a"},
      {"a|{,3}", "a|{,3}"},
      {"({,3})", "({,3})"},
      {"[{,3}]", "[{,3}]"},
      {"[]{,3}]", "[]{,3}]"},
      {"[^]{,3}]x{,1}", "[^]{,3}]x{0,1}"},
      {"[[:alpha:]{,3}]", "[[:alpha:]{,3}]"},
      {"\\{,3}", "\\{,3}"},
      {"\\Qa{,3}\\E{,3}", "\\Qa{,3}\\E{0,3}"},
      {"\\x{41}{,3}", "\\x{41}{0,3}"},
      {"\\p{L}{,3}", "\\p{L}{0,3}"},
      {"(?#a{,3})", "(?#a{,3})"},
      {"a{,3x}", "a{,3x}"},
      {"a{, 3}", "a{, 3}"},
      {"ü{,2}", "ü{0,2}"},
  };
  for (const auto& [pattern, expected] : cases) {
    EXPECT_EQ(translateSearchPattern(pattern).pcre2, expected) << pattern;
  }
}

bool matchesWhole(const std::string& pattern, const std::string& text) {
  const CompiledPattern code = compileSearchPattern(pattern);
  // The searcher is given only the pointer from get(), so code is kept in a local that outlives
  // it.
  PatternSearcher searcher(code.get());
  const auto hit = searcher.find(text, 0, false);
  // Only the first hit is looked at: a pattern that could match the whole text but first finds a
  // shorter hit counts as not matching.
  return hit && hit->first == 0 && hit->second == text.size();
}

TEST(PatternTranslationTest, CompiledPatternsFollowTheLanguage) {
  EXPECT_TRUE(matchesWhole("ab{,2}c", "ac"));
  EXPECT_TRUE(matchesWhole("ab{,2}c", "abbc"));
  EXPECT_FALSE(matchesWhole("ab{,2}c", "abbbc"));
  EXPECT_TRUE(matchesWhole("ab{,}c", "abbbbbbc"));
  EXPECT_TRUE(matchesWhole("\\w+", "Straße\U0001D518"));
  EXPECT_TRUE(matchesWhole("(?i)über", "ÜBER"));
  EXPECT_TRUE(matchesWhole("a.b", "a\nb"));
  EXPECT_TRUE(matchesWhole("^.$", "\U0001D518")) << "one character beyond U+FFFF";
}

// \w, \W, \b, \B and the POSIX word class count combining marks as word characters, as the
// tokeniser does: a vowel sign or a decomposed accent does not end a word.
TEST(PatternTranslationTest, WordClassesHoldCombiningMarks) {
  const std::string hindi = "\u0939\u093F\u0928\u094D\u0926\u0940";  // four letters, marks between
  const std::string cafe = "cafe\u0301";
  struct Case {
    std::string pattern, text;
    bool matches;
  };
  const Case cases[] = {
      {"\\w+", hindi, true},
      {"\\w+", cafe, true},
      {"\\w", "\u0301", true},
      {"\\W", "\u0301", false},
      {"\\W", " ", true},
      {"\\bcafe\\b", cafe, false},
      {"\\bcafe\u0301\\b", cafe, true},
      {"e\\B\u0301", cafe.substr(3), true},
      {"\u0939\\b.*", hindi, false},
      {"[\\w]+", hindi, true},
      {"[[:word:]]+", hindi, true},
      {"[\\W]", "\u093F", false},
      {"[\\W]", ".", true},
      {"[[:^word:]]", "\u094D", false},
      {"[x\\W]", "x", true},
      {"[x\\W]", "\u0301", false},
      {"[^\\W]", "\u0301", true},
      {"[^\\W]", "-", false},
      {"[^x\\W]", "y", true},
      {"[^x\\W]", "x", false},
      {"[^x\\W]", "\u0301", true},
      {"[\\W^]", "^", true},
      {"[\\W^]", "a", false},
      {"[]\\W]+", "] ]", true},
      {"[\\b]", "\b", true},  // inside a class, \b is the backspace
  };
  for (const auto& c : cases) EXPECT_EQ(matchesWhole(c.pattern, c.text), c.matches) << c.pattern;
}

TEST(PatternTranslationTest, ErrorsNameThePositionInThePatternAsTyped) {
  const std::pair<std::string, std::string> cases[] = {
      {"a{,3}(b", "at character 8"},
      {"x{,}{,}[", "at character 9"},
      {"üü(", "at character 4"},
      {"ä\\C", "at character 2: \\C matches single bytes, which would split characters"},
      {"(?<=\\C)x", "at character 5: \\C matches single bytes"},
      {"\\w\\b(", "at character 6"},
      {"[x\\W](", "at character 7"},
      {"[\\W", "at character 4"},
  };
  for (const auto& [pattern, where] : cases) {
    try {
      compileSearchPattern(pattern);
      ADD_FAILURE() << "no error for " << pattern;
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(where)) << pattern;
      EXPECT_THAT(e.what(), HasSubstr("\"" + pattern + "\""));
    }
  }
}

TEST(PatternTranslationTest, SingleBytesAreRefusedAsTheyCanSplitACharacter) {
  for (const std::string pattern : {"\\C", "K\\C+se", "(?<=\\C)x", "[a]|\\C{2}"}) {
    try {
      compileSearchPattern(pattern);
      ADD_FAILURE() << "no error for " << pattern;
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr("\\C matches single bytes")) << pattern;
    }
  }
  // Escaped or quoted, it is the letter C.
  EXPECT_TRUE(matchesWhole("\\\\C\\QC\\E", "\\CC"));
}

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx, which the mask tests.
// The end of the text counts as a boundary and is checked first, as there is no byte to read
// there.
bool isCharacterBoundary(std::string_view text, std::size_t pos) {
  return pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

// Patterns that the fuzz target fuzz/pattern found to break a rule, one per file: each is refused
// or gives hits inside the text that begin and end between characters, searched hit after hit as
// the concordance does.
TEST(PatternSearcherTest, PatternsFoundByFuzzingKeepHitsBetweenCharacters) {
  // Holds characters of one, two, three and four bytes, so a hit can go wrong inside each length.
  const std::string text = "Käse – 𝔘 日本語\nÄpfel";
  const std::filesystem::path folder = std::filesystem::path(QUILLORY_TEST_DIR) / "fuzz-found";
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.path().filename().string().starts_with("pattern-")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string pattern{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ++checked;
    CompiledPattern code;
    // Refusing the pattern is a valid outcome. An Error from the search further down is not caught
    // and fails the test.
    try {
      code = compileSearchPattern(pattern);
    } catch (const Error&) {
      continue;
    }
    PatternSearcher searcher(code.get());
    for (std::size_t start = 0; start < text.size();) {
      const auto hit = searcher.find(text, start, false);
      if (!hit) break;
      EXPECT_TRUE(isCharacterBoundary(text, hit->first)) << entry.path() << " at " << hit->first;
      EXPECT_TRUE(isCharacterBoundary(text, hit->second)) << entry.path() << " at " << hit->second;
      start = hit->first + 1;
      while (!isCharacterBoundary(text, start)) ++start;
    }
  }
  // Without this, a folder with no matching files would let the test pass unnoticed.
  EXPECT_GT(checked, 0) << "no pattern in " << folder;
}

TEST(PatternSearcherTest, IllFormedTextAndRunawayPatternsAreErrors) {
  // A run of a's can be split into "a" and "aa" in a number of ways that grows exponentially with
  // its length. The final "b" makes all of them fail at the "$", so 60 a's exhaust the match
  // limit.
  const CompiledPattern code = compileSearchPattern("(a|aa)+$");
  PatternSearcher searcher(code.get());
  EXPECT_THROW(searcher.find("a\xFF", 0, false), Error);
  try {
    searcher.find(std::string(60, 'a') + "b", 0, false);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("match limit"));
  }
}

// The searches in one text together stop at the time limit, though none of them runs into the
// match limit: the backreference tried at every length, from every character after a hit, is
// quadratic in the text, and one search of a text without a match compares at every length from
// every starting point (PCRE2 does not count the comparisons of a backreference).
TEST(PatternSearcherTest, SearchesInOneTextStopAtTheTimeLimit) {
  SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds(100));
  const std::string text(20'000, 'a');
  struct Case {
    const char* pattern;
    bool everyStart;  // searched again from every character after a hit
  };
  for (const Case& c :
       {Case{"(\\w+)\\1", true}, Case{"(\\w+)\\1\\d", false}, Case{"(?<w>\\w+)\\k<w>\\d", false}}) {
    const CompiledPattern code = compileSearchPattern(c.pattern);
    PatternSearcher searcher(code.get());
    try {
      for (std::size_t start = 0; searcher.find(text, start, start > 0) && c.everyStart; ++start) {
      }
      ADD_FAILURE() << c.pattern << ": no error";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr("time limit of 0.1 seconds")) << c.pattern;
    }
  }
  SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds(0));
}

// Without the JIT, PCRE2 keeps its backtracking points on the heap: the heap limit bounds them.
TEST(PatternSearcherTest, SearchWithoutJitKeepsToTheHeapLimit) {
  const std::string pattern = "^(?:a|b)*\\d";
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  const CompiledPattern code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                           pattern.size(), 0, &errorCode, &errorOffset, nullptr));
  ASSERT_TRUE(code);
  const std::string text(300'000, 'a');  // about 80 MB of backtracking points
  const SearchLimits limits;
  pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
  const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                             PCRE2_NO_JIT, data, limits.context());
  pcre2_match_data_free(data);
  EXPECT_EQ(rc, PCRE2_ERROR_HEAPLIMIT);
  EXPECT_THAT(searchFailure(rc, limits), HasSubstr("heap limit exceeded"));
}

}  // namespace
}  // namespace quillory
