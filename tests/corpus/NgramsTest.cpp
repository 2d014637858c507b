// N-grams on tiny corpora: counts and range, no n-gram across texts, sizes, anchors, folding and
// the orders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Ngrams.h"
#include "corpus/analysis/TokenIndex.h"

namespace quillory {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Feeds small corpora to countNgrams and compares the whole result list, so contents, counts and
// order are checked together. A test adds texts to korpus_, whose file lies in a temporary folder.
// ngrams() then gets the token index for that corpus from cache_, counts, and turns each n-gram
// into a line such as "a b 3 2", which is form, frequency and range. The options come from sized()
// and anchoredAt(), and tests change single fields afterwards. googletest builds a new fixture
// object for each test, so no texts carry over from one to the next.
class NgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("c.crp3"));
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without an
    // open database.
    ASSERT_NE(korpus_.db, nullptr);
  }

  // "form freq range" per n-gram, in the result's order.
  std::vector<std::string> ngrams(NgramOptions options) {
    std::vector<std::string> lines;
    // The lines keep the order in which countNgrams returned them. Sorting here would hide
    // ordering mistakes from the ElementsAre checks.
    for (const Ngram& n : countNgrams(cache_.of(korpus_, nullptr), options, "", nullptr))
      lines.push_back(std::string(n.form) + " " + std::to_string(n.frequency) + " " +
                      std::to_string(n.range));
    return lines;
  }

  static NgramOptions sized(int minSize, int maxSize) {
    NgramOptions options;
    options.minSize = minSize;
    options.maxSize = maxSize;
    // With a minimum of 1, n-grams seen once are listed too. Tests of the minimums raise this
    // field on the returned options.
    options.minFrequency = 1;
    return options;
  }

  // Sizes 2 and 3 with the anchor "b". The number is passed only by the tests that use kNumbered.
  static NgramOptions anchoredAt(AnchorPosition at, int number = 1) {
    NgramOptions options = sized(2, 3);
    options.anchor = "b";
    options.anchorAt = at;
    options.anchorNumber = number;
    return options;
  }

  // Members are destroyed in reverse order, so the folder is declared first to outlive the corpus
  // whose file lies in it.
  test::TempDir dir_;
  Korpus korpus_;
  TokenIndexCache cache_;
};

// The count keeps to the memory limit of the store: below what it needs it stops with the
// concordance's kind of error; with room enough the list is the same as with the default limit.
TEST_F(NgramsTest, KeepsToTheMemoryLimitOfTheStore) {
  korpus_.file_add("a", "a b c a b c d");
  korpus_.file_add("b", "b c d e");
  for (const NgramOrder order : {NgramOrder::kFrequency, NgramOrder::kAlphabetical}) {
    NgramOptions options = sized(2, 4);
    options.order = order;
    korpus_.memoryLimit = defaultMemoryLimit();
    const std::vector<std::string> expected = ngrams(options);
    ASSERT_FALSE(expected.empty());
    korpus_.memoryLimit = 1'000'000;  // the token index fits, the count's first array does not
    try {
      ngrams(options);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::MemoryLimit);
      EXPECT_THAT(e.what(), HasSubstr("The n-grams would take more than the 1.0 MB of memory"));
    }
    korpus_.memoryLimit = 100'000'000;
    EXPECT_EQ(ngrams(options), expected);
  }
}

// One n-gram over and over puts all its occurrences in one partition of the count, whose tables
// then take about 10 MB for 200,000 tokens, as much as the arrays on large pages: they count
// against the limit too.
TEST_F(NgramsTest, TheTablesOfOneRepeatedNgramKeepToTheMemoryLimit) {
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "a ";
  korpus_.file_add("a", text);
  korpus_.memoryLimit = 16'000'000;
  try {
    ngrams(sized(2, 2));
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::MemoryLimit);
    EXPECT_THAT(e.what(), HasSubstr("The n-grams would take more than the 16.0 MB of memory"));
  }
  korpus_.memoryLimit = 64 << 20;
  EXPECT_THAT(ngrams(sized(2, 2)), ElementsAre("a a 199999 1"));
}

TEST_F(NgramsTest, CountsFrequencyAndRangeWithinTexts) {
  korpus_.file_add("one", "a b c, a b c");
  korpus_.file_add("two", "a b d");
  // The comma does not part an n-gram: "c a" comes from "c, a" inside the first text. "a b" occurs
  // twice in the first text and once in the second, hence frequency 3 and range 2.
  EXPECT_THAT(ngrams(sized(2, 2)), ElementsAre("a b 3 2", "b c 2 1", "b d 1 1", "c a 1 1"))
      << "\"c a\" once: the end of one text and the start of the next are no n-gram";
  EXPECT_THAT(ngrams(sized(3, 3)), ElementsAre("a b c 2 1", "a b d 1 1", "b c a 1 1", "c a b 1 1"));
  // Both sizes share one order: "a b c" and "b c" tie at frequency 2 and range 1, so the form
  // decides and the trigram stands between the bigrams.
  NgramOptions minimums = sized(2, 3);
  minimums.minFrequency = 2;
  EXPECT_THAT(ngrams(minimums), ElementsAre("a b 3 2", "a b c 2 1", "b c 2 1"))
      << "every size of the range in one list";
  minimums.minRange = 2;
  EXPECT_THAT(ngrams(minimums), ElementsAre("a b 3 2"));
}

TEST_F(NgramsTest, OrdersByFrequencyRangeOrAlphabet) {
  korpus_.file_add("one", "x y x y x y B a");
  korpus_.file_add("two", "a b A b B a");
  korpus_.file_add("three", "a b");
  NgramOptions options = sized(2, 2);  // collated in code-point order of the lower-case forms
  // Equal frequencies are decided by range, then by the form in code-point order. "B a" precedes
  // "a b" because a capital B has a lower code point than a small a, although in the alphabet it
  // would follow.
  EXPECT_THAT(ngrams(options), ElementsAre("x y 3 1", "B a 2 2", "a b 2 2", "y x 2 1", "A b 1 1",
                                           "b A 1 1", "b B 1 1", "y B 1 1"));
  // Now range leads and frequency only breaks ties: "x y" has the highest frequency, 3, but occurs
  // in one text and falls behind the two n-grams with range 2.
  options.order = NgramOrder::kRange;
  EXPECT_THAT(ngrams(options), ElementsAre("B a 2 2", "a b 2 2", "x y 3 1", "y x 2 1", "A b 1 1",
                                           "b A 1 1", "b B 1 1", "y B 1 1"));
  options.order = NgramOrder::kAlphabetical;
  EXPECT_THAT(ngrams(options), ElementsAre("A b 1 1", "a b 2 2", "B a 2 2", "b A 1 1", "b B 1 1",
                                           "x y 3 1", "y B 1 1", "y x 2 1"))
      << "lower-cased forms in the collation, equal ones in code-point order";
}

TEST_F(NgramsTest, FoldingGroupsTheLowerCaseForms) {
  korpus_.file_add("one", "The Cat sat");
  korpus_.file_add("two", "the cat");
  NgramOptions options = sized(2, 2);
  EXPECT_THAT(ngrams(options), ElementsAre("Cat sat 1 1", "The Cat 1 1", "the cat 1 1"));
  // Folding adds up the counts and the range: "The Cat" and "the cat", one each, become "the cat"
  // with frequency 2 in 2 texts, and the lower-case form is what is listed.
  options.fold = true;
  EXPECT_THAT(ngrams(options), ElementsAre("the cat 2 2", "cat sat 1 1"));
  options.anchor = "CAT";
  options.anchorAt = AnchorPosition::kFirst;
  EXPECT_THAT(ngrams(options), ElementsAre("cat sat 1 1")) << "the anchor ignores case too";
}

// The bigrams "c a" and "d bb" hold no token "b", so they are missing from all the lists below,
// even from the one for kAny.
TEST_F(NgramsTest, AnchorsStandWhereAsked) {
  korpus_.file_add("one", "a b c a b d bb");
  EXPECT_THAT(ngrams(anchoredAt(AnchorPosition::kFirst)),
              ElementsAre("b c 1 1", "b c a 1 1", "b d 1 1", "b d bb 1 1"));
  EXPECT_THAT(ngrams(anchoredAt(AnchorPosition::kLast)), ElementsAre("a b 2 1", "c a b 1 1"))
      << "the anchor matches whole tokens: not \"bb\"";
  EXPECT_THAT(ngrams(anchoredAt(AnchorPosition::kAny)),
              ElementsAre("a b 2 1", "a b c 1 1", "a b d 1 1", "b c 1 1", "b c a 1 1", "b d 1 1",
                          "b d bb 1 1", "c a b 1 1"));
  // Token numbers count from 1: with number 2 the "b" must be the second token, as in "a b" and "a
  // b d".
  EXPECT_THAT(ngrams(anchoredAt(AnchorPosition::kNumbered, 2)),
              ElementsAre("a b 2 1", "a b c 1 1", "a b d 1 1"));
  EXPECT_THAT(ngrams(anchoredAt(AnchorPosition::kNumbered, 3)), ElementsAre("c a b 1 1"))
      << "a bigram has no third token and is left out";
}

// The sizes are counted one after the other, each on the ones before: a longer n-gram must keep
// what the minimums allow, whichever sizes are listed, with folding and with anchors.
TEST_F(NgramsTest, MinimumsHoldForEverySizeCountedOnTheShorterOnes) {
  // "a b" occurs three times here and once in the second text, "a b c" twice and once. "The cat"
  // and "the cat" differ in case, so they reach a minimum of 2 only when folded.
  korpus_.file_add("one", "a b c a b c a b d The cat");
  korpus_.file_add("two", "x a b c y the cat");
  const auto options = [](int minSize, int maxSize, std::int64_t minFrequency,
                          std::int64_t minRange) {
    NgramOptions o = sized(minSize, maxSize);
    o.minFrequency = minFrequency;
    o.minRange = minRange;
    return o;
  };
  NgramOptions lastIsC = options(2, 3, 2, 1);
  lastIsC.anchor = "c";
  lastIsC.anchorAt = AnchorPosition::kLast;
  NgramOptions folded = options(2, 2, 2, 1);
  folded.fold = true;
  // The message names the case, and EXPECT_EQ lets the remaining cases run after a failure.
  const struct {
    const char* what;
    NgramOptions options;
    std::vector<std::string> expected;
  } cases[] = {
      {"only size 4", options(4, 4, 2, 1), {"a b c a 2 1", "b c a b 2 1"}},
      {"range 2 from size 2 on", options(2, 4, 1, 2), {"a b 4 2", "a b c 3 2", "b c 3 2"}},
      {"\"a b\" never ends in the anchor, \"a b c\" does", lastIsC, {"a b c 3 2", "b c 3 2"}},
      {"\"The\" and \"the\" together reach the minimum",
       folded,
       {"a b 4 2", "b c 3 2", "the cat 2 2", "c a 2 1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ngrams(c.options), c.expected) << c.what;
}

// Thousands of n-grams of sizes 2 to 5 with many ties against a plain count of every n-gram: the
// sort compares the first tokens by their places and the rest token by token, sorts halves apart
// and merges them, so ties between prefixes ("a b" before "a b a") and forms differing only late
// are where it can go wrong.
TEST_F(NgramsTest, MatchesAPlainCountOfEveryNgram) {
  // Some words are prefixes of others, and the two-byte "ä" must sort after "z", as its first byte
  // 0xC3 is greater than 0x7A.
  const std::vector<std::string> words = {"a", "aa", "ab", "b", "ba", "c", "\xC3\xA4", "z"};
  std::vector<std::vector<std::string>> texts;
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  unsigned seed = 7;
  for (int t = 0; t < 30; ++t) {
    std::vector<std::string> text;
    for (int i = 0; i < 40; ++i) {
      // Unsigned arithmetic wraps without undefined behaviour. The word is picked from the bits
      // above the lowest 16, since the low bits of such a generator repeat after very few steps.
      seed = seed * 1103515245 + 12345;
      text.push_back(words[(seed >> 16) % words.size()]);
    }
    std::string joined;
    for (const std::string& w : text) joined += w + " ";
    korpus_.file_add("text" + std::to_string(t), joined);
    texts.push_back(text);
  }
  struct Counted {
    std::int64_t frequency = 0;
    // A set of text numbers, so an n-gram repeated within one text still adds only 1 to the range.
    std::set<std::size_t> texts;
  };
  std::map<std::string, Counted> plain;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    for (std::size_t n = 2; n <= 5; ++n) {
      // A text of 40 tokens gives 39 bigrams down to 36 n-grams of size 5. Windows stay inside one
      // text, as they must in countNgrams.
      for (std::size_t p = 0; p + n <= texts[t].size(); ++p) {
        std::string form = texts[t][p];
        for (std::size_t i = 1; i < n; ++i) form += " " + texts[t][p + i];
        ++plain[form].frequency;
        plain[form].texts.insert(t);
      }
    }
  }
  for (const NgramOrder order : {NgramOrder::kFrequency, NgramOrder::kRange}) {
    std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> sorted;
    for (const auto& [form, counted] : plain) {
      const auto range = static_cast<std::int64_t>(counted.texts.size());
      // Counts are negated so that one ascending sort puts high counts first and still orders the
      // forms upwards. The loop below undoes the sign and, for kRange, the swapped places.
      if (order == NgramOrder::kFrequency)
        sorted.emplace_back(-counted.frequency, -range, form);
      else
        sorted.emplace_back(-range, -counted.frequency, form);
    }
    std::sort(sorted.begin(), sorted.end());  // std::string compares bytes: code-point order
    std::vector<std::string> expected;
    for (const auto& [first, second, form] : sorted) {
      const std::int64_t frequency = order == NgramOrder::kFrequency ? -first : -second;
      const std::int64_t range = order == NgramOrder::kFrequency ? -second : -first;
      expected.push_back(form + " " + std::to_string(frequency) + " " + std::to_string(range));
    }
    // Guards the test itself: with few distinct n-grams the comparison would prove little about
    // sorting and merging.
    ASSERT_GT(expected.size(), 2000u);
    // From size 3 on the trigrams are counted first, without the bigrams before them; with a
    // minimum frequency above 1, n-grams seen too rarely are left out before they are counted.
    const struct {
      int minSize, maxSize;
      std::int64_t minFrequency;
    } lists[] = {{2, 5, 1}, {3, 5, 1}, {3, 3, 1}, {2, 5, 2}, {3, 5, 2}, {3, 4, 3}};
    // Leaving lines out of a sorted list keeps it sorted, so the one expected list serves all
    // combinations of sizes and minimums.
    for (const auto& list : lists) {
      NgramOptions options = sized(list.minSize, list.maxSize);
      options.minFrequency = list.minFrequency;
      options.order = order;
      std::vector<std::string> listed;
      for (const std::string& line : expected) {
        // Cuts the line before its last two fields: "a b c 3 2" leaves " 3 2", from which the
        // frequency 3 is read.
        std::istringstream fields(line.substr(line.rfind(' ', line.rfind(' ') - 1)));
        std::int64_t frequency = 0;
        fields >> frequency;
        // "a b c 3 2" has 4 blanks, so 3 words.
        const auto words = std::count(line.begin(), line.end(), ' ') - 1;  // and two counts
        if (words >= list.minSize && words <= list.maxSize && frequency >= list.minFrequency)
          listed.push_back(line);
      }
      EXPECT_EQ(ngrams(options), listed)
          << list.minSize << "-" << list.maxSize << ", at least " << list.minFrequency;
    }
  }
}

TEST_F(NgramsTest, RejectsBadSizesAndAnchors) {
  korpus_.file_add("one", "a b c");
  EXPECT_THROW(ngrams(sized(1, 2)), Error);
  // The 9 is what is refused here, since 3 is accepted as a size in the tests above.
  EXPECT_THROW(ngrams(sized(3, 9)), Error);
  EXPECT_THROW(ngrams(sized(4, 3)), Error);
  EXPECT_THROW(ngrams(anchoredAt(AnchorPosition::kNumbered, 0)), Error);
  NgramOptions bad = sized(2, 2);
  // The anchor is read as a pattern. This one has an unclosed class, and the error is placed just
  // behind its two characters, at 3.
  bad.anchor = "[b";
  try {
    ngrams(bad);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr("at character 3"));
  }
}

TEST_F(NgramsTest, AStopRequestEndsTheCount) {
  korpus_.file_add("one", "a b c");
  struct Stopping : test::RecordingProgress {
    bool stopRequested() const override { return true; }
  } progress;
  try {
    // Called directly because ngrams() passes no progress object. The kind is checked so that an
    // error for some other reason does not pass as a stop.
    countNgrams(cache_.of(korpus_, nullptr), sized(2, 2), "", &progress);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Stopped);
  }
}

}  // namespace
}  // namespace quillory
