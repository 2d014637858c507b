// The collations `lokal` and `retro` on the store's connection, and the locale they follow.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "corpus/Korpus.h"
#include "corpus/store/Collation.h"
#include "corpus/store/Locale.h"

namespace quillory {
namespace {

using test::LocaleEnvironment;
using ::testing::ElementsAreArray;

// Checks how names for the collating locale are derived from the environment, then how words are
// ordered under them, first through SQL on a connected store and then directly through
// TextCollator and wordListRanks. The SQL tests go through the fixture: connect sets the locale
// variables and opens a new store, and sorted lets SQLite order a list of words by a named
// collation on that store's connection. The locale is taken up while connecting, so the variables
// must be set before the store is opened, and changing them afterwards must not alter an open
// store.
TEST(LocaleTest, PosixNamesBecomeIcuNames) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"de_DE.UTF-8", "de_DE"},
      {"de_DE@euro", "de_DE"},
      {"de_DE.ISO-8859-15@euro", "de_DE"},
      {"sv_SE", "sv_SE"},
      {"sr_RS@latin", "sr_RS"},
      {"C", ""},
      {"POSIX", ""},
      {"C.UTF-8", ""},
      {"C.utf8", ""},
      {"", ""},
  };
  for (const auto& [posix, icu] : cases) EXPECT_EQ(icuLocaleName(posix), icu) << posix;
}

TEST(LocaleTest, FirstNonEmptyOfLcAllLcCollateAndLang) {
  struct Case {
    const char* lcAll;
    const char* lcCollate;
    const char* lang;
    const char* expected;
  };
  // An empty variable counts as unset and the search goes on, but C.UTF-8 is not empty: it wins
  // over LC_COLLATE and LANG although its ICU name is the empty string.
  const std::vector<Case> cases = {
      {"sv_SE.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "sv_SE"},
      {"", "de_DE.UTF-8", "fr_FR.UTF-8", "de_DE"},
      {nullptr, "", "fr_FR.UTF-8", "fr_FR"},
      {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    LocaleEnvironment environment(c.lcAll, c.lcCollate, c.lang);
    EXPECT_EQ(collationLocaleFromEnvironment(), c.expected) << c.expected;
  }
}

class CollationTest : public ::testing::Test {
 protected:
  // Connects a store to a fresh corpus under the given LC_ALL (nullptr: all locale variables
  // unset); the collations read the locale at that moment.
  Korpus& connect(const char* lcAll) {
    LocaleEnvironment environment(lcAll);
    // The stores are held by pointer so that a reference returned earlier stays valid when the
    // vector grows; one test uses two stores side by side.
    stores.push_back(std::make_unique<Korpus>());
    // The size is taken after the push, so the files are k1.crp3, k2.crp3 and so on, and no two
    // stores of a test share one.
    stores.back()->db_new(dir.file("k" + std::to_string(stores.size()) + ".crp3"));
    return *stores.back();
  }

  static std::vector<std::string> sorted(Korpus& k, const char* collation,
                                         const std::vector<std::string>& words) {
    std::string values;
    // Builds ('a'), ('b') from a and b. The words are not escaped, so a word with an apostrophe
    // would break the statement.
    for (const std::string& word : words) values += (values.empty() ? "('" : ", ('") + word + "')";
    return test::column(
        k.db, "SELECT column1 FROM (VALUES " + values + ") ORDER BY column1 COLLATE " + collation);
  }

  // Declared before the stores, so it is destroyed after them and the databases are gone before
  // their directory.
  test::TempDir dir;
  std::vector<std::unique_ptr<Korpus>> stores;
};

struct OrderCase {
  const char* lcAll;
  const char* collation;
  std::vector<std::string> expected;  // the input is this order reversed
};

TEST_F(CollationTest, OrderFollowsTheLocale) {
  const std::vector<OrderCase> cases = {
      // Lower-case forms, then code points: "Zebra" after "apfel", "Ä" after "z".
      {"C", "lokal", {"apfel", "Birne", "Zebra", "Ärger"}},
      {"POSIX", "lokal", {"a", "b", "z", "Ä"}},
      {"C.UTF-8", "lokal", {"a", "b", "z", "Ä"}},
      {nullptr, "lokal", {"a", "b", "z", "Ä"}},
      // Code-point order beyond U+FFFF, where UTF-16 order would put U+1F600 first.
      {"C.UTF-8", "lokal", {"\uFF5A", "\uFFFD", "\U0001F600"}},
      {"de_DE.UTF-8", "lokal", {"a", "Ä", "b", "z"}},
      {"de_DE.UTF-8", "lokal", {"apfel", "Ärger", "Birne", "Zebra"}},
      {"sv_SE.UTF-8", "lokal", {"a", "b", "z", "Ä"}},
      {"C", "retro", {"aus", "Haus", "Maus"}},
      {"de_DE.UTF-8", "retro", {"aus", "Haus", "Maus"}},
      // Reversed by code points, not bytes: ÿ U+00FF before ā U+0101 (their bytes would swap).
      {"C", "retro", {"xÿ", "xā"}},
      {"de_DE.UTF-8", "retro", {"Bär", "Tor", "Bus"}},
  };
  for (const OrderCase& c : cases) {
    // The null check is needed because a std::string must not be built from a null pointer.
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "(unset)") + " " + c.collation + " " +
                 c.expected.front());
    Korpus& k = connect(c.lcAll);
    // The input runs backwards, so a collation that left the rows as they came would fail.
    const std::vector<std::string> input(c.expected.rbegin(), c.expected.rend());
    EXPECT_THAT(sorted(k, c.collation, input), ElementsAreArray(c.expected));
  }
}

TEST_F(CollationTest, LetterCaseDoesNotCount) {
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    Korpus& k = connect(locale);
    for (const char* collation : {"lokal", "retro"}) {
      SCOPED_TRACE(std::string(locale) + " " + collation);
      // The Greek and umlaut pairs need full Unicode lower-casing; SQLite's built-in NOCASE folds
      // ASCII letters only.
      const std::string is = std::string(" COLLATE ") + collation;
      EXPECT_EQ(
          test::scalar(k.db, "SELECT 'Apfel' = 'apfel'" + is + " AND 'APFEL' = 'apfel'" + is +
                                 " AND 'ÜBER' = 'über'" + is + " AND 'Ελλάδα' = 'ΕΛΛΆΔΑ'" + is),
          "1");
      EXPECT_EQ(test::scalar(k.db, "SELECT 'Apfel' = 'Apfelx'" + is), "0");
      // DISTINCT compares through the collation, so the three spellings of Haus collapse into one
      // and Maus is the second.
      EXPECT_EQ(test::scalar(k.db, "SELECT count(DISTINCT w" + is +
                                       ") FROM (SELECT 'Haus' AS w UNION ALL SELECT 'HAUS' UNION "
                                       "ALL SELECT 'haus' UNION ALL SELECT 'Maus')"),
                "2");
    }
  }
}

TEST_F(CollationTest, LocaleIsReadWhenConnecting) {
  Korpus& swedish = connect("sv_SE.UTF-8");
  // Changes the environment while the Swedish store is open; that store must still put ä after b.
  LocaleEnvironment later("de_DE.UTF-8");
  Korpus& german = connect("de_DE.UTF-8");
  EXPECT_THAT(sorted(swedish, "lokal", {"b", "ä", "a"}), ElementsAreArray({"a", "b", "ä"}));
  EXPECT_THAT(sorted(german, "lokal", {"b", "ä", "a"}), ElementsAreArray({"a", "ä", "b"}));
}

TEST(TextCollatorTest, ComparesLowerCaseFormsThreeWay) {
  TextCollator codePoints("");
  TextCollator german("de_DE");
  for (TextCollator* collator : {&codePoints, &german}) {
    EXPECT_EQ(collator->compare("Apfel", "APFEL"), 0);
    EXPECT_LT(collator->compare("apfel", "Zebra"), 0);
    EXPECT_GT(collator->compare("Zebra", "apfel"), 0);
    // Read from the end these are sua and suah, and the shorter one, a prefix of the other, comes
    // first.
    EXPECT_LT(collator->compareReversed("aus", "Haus"), 0);
    EXPECT_GT(collator->compareReversed("Maus", "HAUS"), 0);
    EXPECT_EQ(collator->compareReversed("", ""), 0);
  }
  EXPECT_GT(codePoints.compare("ä", "b"), 0);
  EXPECT_LT(german.compare("ä", "b"), 0);
}

TEST(WordListRanksTest, RankAsTheAlphabeticalWordList) {
  struct Case {
    const char* locale;
    std::vector<std::string_view> texts;
    // The rank at an index belongs to the text at that index. Equal texts share a rank and the
    // next distinct text gets the following number, so Haus, Haus, haus give 0, 0, 1 and not 0, 0,
    // 2.
    std::vector<std::uint32_t> ranks;
  };
  const std::vector<Case> cases = {
      // Lower-cased forms first ("apfel" before "Zug"), then code points ("Zug" before "zug").
      {"de_DE", {"zug", "Zug", "apfel", "\u00c4rger", "Birne"}, {4, 3, 0, 1, 2}},
      {"", {"zug", "Zug", "apfel", "\u00c4rger", "Birne"}, {3, 2, 0, 4, 1}},
      // Digits as the word list has them: one character after another.
      {"de_DE", {"2", "10", "1", "11"}, {3, 1, 0, 2}},
      {"de_DE", {"Haus", "Haus", "haus"}, {0, 0, 1}},
      {"de_DE", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.texts.size()));
    EXPECT_THAT(wordListRanks(c.texts, c.locale), ElementsAreArray(c.ranks));
  }
}

}  // namespace
}  // namespace quillory
