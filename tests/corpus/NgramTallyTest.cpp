// Counting the n-grams of one size in partitions on two threads, against a plain count: keys that
// share a partition, texts that end between two occurrences of one n-gram, the ids left for the
// next size, forms counted as their classes, and a stop; counted from a temporary file when memory
// is short or the occurrences pass the working budget, with the same ids and counts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/analysis/NgramTally.h"

namespace quillory {
namespace {

// Texts of tokens 0-11 with many repeats; token 11 never survives. Text 3 is empty and text 5
// holds one token, too short for any n-gram.
struct Sequence {
  std::vector<std::uint32_t> tokens;
  std::vector<std::size_t> starts{0};
  std::vector<std::uint8_t> tokenSurvives = std::vector<std::uint8_t>(12, 1);

  Sequence() {
    tokenSurvives[11] = 0;
    unsigned seed = 11;
    const std::size_t lengths[] = {50, 7, 120, 0, 33, 1, 80, 64, 2, 90};
    for (const std::size_t length : lengths) {
      for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245 + 12345;
        tokens.push_back((seed >> 16) % 12);
      }
      starts.push_back(tokens.size());
    }
  }
};

struct Expected {
  std::uint32_t frequency = 0;
  std::set<std::size_t> texts;
  std::uint32_t position = 0;
};

using Key = std::vector<std::uint32_t>;

// The plain count of the n-grams of `size` tokens at the positions where counts(p) is true, those
// that reach the minimums.
template <typename Counts>
std::map<Key, Expected> plainCount(const Sequence& s, int size, NgramMinimums minimums,
                                   Counts counts) {
  std::map<Key, Expected> expected;
  for (std::size_t t = 0; t + 1 < s.starts.size(); ++t) {
    for (std::size_t p = s.starts[t]; p + size <= s.starts[t + 1]; ++p) {
      bool survives = counts(p);
      Key key;
      for (int i = 0; i < size; ++i) {
        key.push_back(s.tokens[p + i]);
        survives = survives && s.tokenSurvives[s.tokens[p + i]];
      }
      if (!survives) continue;
      Expected& e = expected[key];
      if (e.frequency++ == 0) e.position = static_cast<std::uint32_t>(p);
      e.texts.insert(t);
    }
  }
  std::erase_if(expected, [&](const auto& entry) {
    return entry.second.frequency < minimums.frequency ||
           entry.second.texts.size() < minimums.range;
  });
  return expected;
}

bool everywhere(std::size_t) { return true; }

// Checks tally and ids against the plain count: every position with an n-gram kept has the id of
// its key's counts, every other one kDeadNgram.
void expectSame(const NgramTally& tally, const std::vector<std::uint32_t>& ids, const Sequence& s,
                int size, const std::map<Key, Expected>& expected) {
  ASSERT_EQ(tally.size(), expected.size());
  std::map<Key, std::uint32_t> idOf;
  for (std::size_t t = 0; t + 1 < s.starts.size(); ++t) {
    for (std::size_t p = s.starts[t]; p < s.starts[t + 1]; ++p) {
      Key key;
      for (int i = 0; i < size && p + i < s.starts[t + 1]; ++i) key.push_back(s.tokens[p + i]);
      const auto found = expected.find(key);
      if (found == expected.end() || found->second.position > p) {
        EXPECT_EQ(ids[p], kDeadNgram) << "at " << p;
        continue;
      }
      ASSERT_LT(ids[p], tally.size()) << "at " << p;
      const auto [known, added] = idOf.emplace(key, ids[p]);
      EXPECT_EQ(known->second, ids[p]) << "another id for the same n-gram at " << p;
      const NgramCount& c = tally[ids[p]];
      EXPECT_EQ(std::make_tuple(c.frequency, c.range, c.position),
                std::make_tuple(found->second.frequency,
                                static_cast<std::uint32_t>(found->second.texts.size()),
                                found->second.position))
          << "at " << p;
    }
  }
  EXPECT_EQ(idOf.size(), expected.size());
}

// One partition, a few, and one for nearly every key: the counts and ids are the same.
constexpr int kPartitionBits[] = {0, 2, 12};

TEST(NgramTallyTest, ThreeTokenKeysCountLikeAPlainCount) {
  const Sequence s;
  const NgramMinimums minimums[] = {{1, 1}, {2, 1}, {2, 2}, {3, 3}};
  for (const NgramMinimums least : minimums) {
    const auto expected = plainCount(s, 3, least, everywhere);
    ASSERT_FALSE(expected.empty());
    for (const int bits : kPartitionBits) {
      SCOPED_TRACE(testing::Message() << "at least " << least.frequency << " in " << least.range
                                      << ", " << bits << " bits");
      std::vector<std::uint32_t> ids(s.tokens.size(), 12345);
      const NgramKeys keys{s.tokens.data(), s.tokenSurvives.data(), 3, true};
      const NgramTally tally(keys, s.starts, ids.data(), true, least, nullptr, 64, bits);
      expectSame(tally, ids, s, 3, expected);
    }
  }
}

// Bigrams from the tokens (the ids given are not read), then trigrams chained on the bigrams
// kept: those seen three times in two texts, which leaves out some trigrams seen twice.
TEST(NgramTallyTest, ChainedKeysCountOnTheNgramsKeptOfTheSizeBefore) {
  const Sequence s;
  const NgramMinimums twice{2, 1};
  const NgramMinimums threeTimesInTwoTexts{3, 2};
  const auto bigrams = plainCount(s, 2, threeTimesInTwoTexts, everywhere);
  const auto trigrams = plainCount(s, 3, twice, [&](std::size_t p) {
    return bigrams.count(Key{s.tokens[p], s.tokens[p + 1]}) > 0;
  });
  ASSERT_LT(trigrams.size(), plainCount(s, 3, twice, everywhere).size());
  for (const int bits : kPartitionBits) {
    SCOPED_TRACE(bits);
    std::vector<std::uint32_t> ids(s.tokens.size(), kDeadNgram);
    const NgramKeys pairs{s.tokens.data(), s.tokenSurvives.data(), 2, false};
    const NgramTally bigramTally(pairs, s.starts, ids.data(), true, threeTimesInTwoTexts, nullptr,
                                 64, bits);
    expectSame(bigramTally, ids, s, 2, bigrams);
    const NgramKeys triples{s.tokens.data(), s.tokenSurvives.data(), 3, false};
    const NgramTally trigramTally(triples, s.starts, ids.data(), true, twice, nullptr, 64, bits);
    expectSame(trigramTally, ids, s, 3, trigrams);
  }
}

// Forms counted as their classes (as when folding): the same as a count of the classes, with
// three-token and with chained keys.
TEST(NgramTallyTest, FormsThroughTheirClassesCountLikeTheClasses) {
  Sequence forms;
  Sequence classes = forms;
  // Forms 0-11 into classes 0-5; class 5 (forms 5 and 11) never survives.
  const std::vector<std::uint32_t> classOf{0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5};
  for (std::uint32_t& token : classes.tokens) token = classOf[token];
  classes.tokenSurvives = {1, 1, 1, 1, 1, 0};
  for (const bool threeTokens : {true, false}) {
    SCOPED_TRACE(threeTokens ? "three-token keys" : "chained keys");
    std::vector<std::uint32_t> ids(forms.tokens.size(), kDeadNgram);
    if (!threeTokens) {
      const NgramKeys pairs{forms.tokens.data(), classes.tokenSurvives.data(), 2, false,
                            classOf.data()};
      const NgramTally bigrams(pairs, forms.starts, ids.data(), true, {}, nullptr, 64, 2);
      expectSame(bigrams, ids, classes, 2, plainCount(classes, 2, {}, everywhere));
    }
    const NgramKeys triples{forms.tokens.data(), classes.tokenSurvives.data(), 3, threeTokens,
                            classOf.data()};
    const NgramTally trigrams(triples, forms.starts, ids.data(), true, {}, nullptr, 64, 2);
    expectSame(trigrams, ids, classes, 3, plainCount(classes, 3, {}, everywhere));
  }
}

TEST(NgramTallyTest, WithoutKeepingIdsTheyAreLeftAlone) {
  const Sequence s;
  const std::vector<std::uint32_t> before(s.tokens.size(), 7);
  std::vector<std::uint32_t> ids = before;
  const NgramKeys keys{s.tokens.data(), s.tokenSurvives.data(), 3, true};
  const NgramTally tally(keys, s.starts, ids.data(), false, {}, nullptr, 64, 2);
  EXPECT_EQ(tally.size(), plainCount(s, 3, {}, everywhere).size());
  EXPECT_EQ(ids, before);
}

// Steps come while the positions are passed; a stop asked for after the last step still ends
// the count, which the threads then share.
TEST(NgramTallyTest, ReportsStepsAndStops) {
  const Sequence s;
  const NgramKeys keys{s.tokens.data(), s.tokenSurvives.data(), 3, true};
  std::vector<std::uint32_t> ids(s.tokens.size());
  test::RecordingProgress steps;
  const NgramTally tally(keys, s.starts, ids.data(), true, {}, &steps, 64, 2);
  EXPECT_EQ(steps.steps, static_cast<int>(s.tokens.size() / 64));

  test::RecordingProgress stopping;
  stopping.stopAfterSteps = steps.steps;
  try {
    const NgramTally stopped(keys, s.starts, ids.data(), true, {}, &stopping, 64, 2);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Stopped);
  }
}

// A long sequence of few forms in texts of many lengths: its occurrences take megabytes.
Sequence longSequence() {
  Sequence s;
  s.tokens.clear();
  s.starts = {0};
  unsigned seed = 7;
  for (std::size_t text = 0; s.tokens.size() < 400'000; ++text) {
    for (std::size_t i = 0; i < (text * 7919) % 9000; ++i) {
      seed = seed * 1103515245 + 12345;
      s.tokens.push_back((seed >> 16) % 12);
    }
    s.starts.push_back(s.tokens.size());
  }
  return s;
}

// Every count of a tally, by id.
std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> countsOf(
    const NgramTally& tally) {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> counts;
  for (std::uint32_t id = 0; id < tally.size(); ++id)
    counts.emplace_back(tally[id].frequency, tally[id].range, tally[id].position);
  return counts;
}

// Bigrams, then trigrams chained on them, both keeping their ids, as `limit` and the working
// budget allow.
struct ChainedCount {
  std::vector<std::uint32_t> ids;
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> bigrams, trigrams;

  ChainedCount(const Sequence& s, std::uint64_t limit, int bits, Progress* progress = nullptr,
               std::uint64_t workingBytes = kNgramWorkingBytes) {
    MemoryAccount account(limit, "The n-grams");
    const MemoryAccount::Scope scope(&account);
    ids.assign(s.tokens.size(), kDeadNgram);
    const NgramKeys pairs{s.tokens.data(), s.tokenSurvives.data(), 2, false};
    bigrams = countsOf(
        NgramTally(pairs, s.starts, ids.data(), true, {2, 1}, progress, 64, bits, workingBytes));
    const NgramKeys triples{s.tokens.data(), s.tokenSurvives.data(), 3, false};
    trigrams = countsOf(
        NgramTally(triples, s.starts, ids.data(), true, {2, 2}, progress, 64, bits, workingBytes));
  }
  bool operator==(const ChainedCount&) const = default;
};

// TMPDIR set to a folder while it lives, then as it was.
class TemporaryFolderSetting {
 public:
  explicit TemporaryFolderSetting(const std::string& folder) {
    if (const char* given = std::getenv("TMPDIR")) given_ = given;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderSetting() {
    if (given_) {
      setenv("TMPDIR", given_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
  TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

 private:
  std::optional<std::string> given_;
};

// Under a limit below what the occurrences take in memory, or a working budget below it under
// any limit, they are counted from a temporary file in the system's folder for them, which holds
// nothing afterwards, also after a stop: the same ids and counts, whatever the partitions; a
// folder that cannot take the file fails clearly, as does a limit too low for the counts. Counted
// in memory, no folder is needed.
TEST(NgramTallyTest, ShortOfMemoryItCountsFromATemporaryFileWithTheSameResult) {
  const Sequence s = longSequence();
  // An occurrence takes 12 bytes, in memory on large pages of 2 MiB, and the counts take more.
  const std::uint64_t inMemory = s.tokens.size() * 12;
  const std::uint64_t plentyOfMemory = std::uint64_t{1} << 30;
  struct Case {
    const char* what;
    std::uint64_t limit;
    std::uint64_t workingBytes;
    bool fromFile;
  };
  const Case cases[] = {
      {"plenty of memory", plentyOfMemory, kNgramWorkingBytes, false},
      {"a working budget below the occurrences", plentyOfMemory, inMemory / 3, true},
      {"a working budget of one occurrence", plentyOfMemory, 12, true},
      {"a limit a fifth above them", inMemory + inMemory / 5, kNgramWorkingBytes, true},
      {"a limit half above them", inMemory + inMemory / 2, kNgramWorkingBytes, true},
  };
  const test::TempDir scratch;
  const std::string folder = scratch.file("spill");
  std::filesystem::create_directory(folder);
  const auto isEmpty = [&folder] { return std::filesystem::is_empty(folder); };
  for (const int bits : {8, 12}) {
    SCOPED_TRACE(bits);
    const ChainedCount plenty(s, plentyOfMemory, bits);
    ASSERT_GT(plenty.trigrams.size(), 100u);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      {
        const TemporaryFolderSetting spillHere(folder);
        EXPECT_TRUE(ChainedCount(s, c.limit, bits, nullptr, c.workingBytes) == plenty);
        EXPECT_TRUE(isEmpty());
        test::RecordingProgress stopping;
        stopping.stopAfterSteps = static_cast<int>(s.tokens.size() / 64 / 2);
        try {
          ChainedCount(s, c.limit, bits, &stopping, c.workingBytes);
          ADD_FAILURE() << "not stopped";
        } catch (const Error& error) {
          EXPECT_EQ(error.kind(), ErrorKind::Stopped) << error.what();
        }
        EXPECT_TRUE(isEmpty());
      }
      const TemporaryFolderSetting nowhere("/nonexistent/quillory");
      if (!c.fromFile) {
        EXPECT_TRUE(ChainedCount(s, c.limit, bits, nullptr, c.workingBytes) == plenty);
        continue;
      }
      try {
        ChainedCount(s, c.limit, bits, nullptr, c.workingBytes);
        ADD_FAILURE() << "not counted from a file";
      } catch (const Error& error) {
        EXPECT_THAT(error.what(),
                    testing::HasSubstr("The n-grams cannot find the folder for temporary files"));
      }
    }
    try {
      ChainedCount(s, 1 << 20, bits);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::MemoryLimit) << error.what();
    }
  }
}

}  // namespace
}  // namespace quillory
