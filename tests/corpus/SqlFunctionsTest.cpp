// lower() and REGEXP on the store's connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "corpus/Korpus.h"
#include "corpus/search/SqlFunctions.h"

namespace quillory {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs statements on the connection of a newly made corpus, since the functions under test belong
// to that connection and a plain SQLite connection need not have them.
class SqlFunctionsTest : public ::testing::Test {
 protected:
  SqlFunctionsTest() { k.db_new(dir.file("k.crp3")); }

  // Runs sql with its ? bound to the texts in order. Returns the first column of the first row
  // ("NULL" for NULL), or "error: " and SQLite's message when the statement fails.
  std::string run(const std::string& sql, const std::vector<std::string>& parameters = {}) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(k.db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(k.db);
    // SQLite counts parameters from 1. The texts are bound without a copy, which holds because
    // they outlive the statement finalized below.
    for (std::size_t i = 0; i < parameters.size(); ++i)
      sqlite3_bind_text(stmt, static_cast<int>(i + 1), parameters[i].data(),
                        static_cast<int>(parameters[i].size()), SQLITE_STATIC);
    std::string result;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      // The pointer is null for an SQL NULL, and it is valid only until the statement is
      // finalized, so the text is copied into result first.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      result = text ? text : "NULL";
    } else if (rc != SQLITE_DONE) {
      // Fetched before the finalize, so that the message is still that of the failed step.
      result = std::string("error: ") + sqlite3_errmsg(k.db);
    }
    sqlite3_finalize(stmt);
    return result;
  }

  test::TempDir dir;
  Korpus k;
};

// Some results are not a mapping of one character to one: İ becomes two characters, and the second
// Σ of ΣΑΣ becomes ς because it ends the word.
TEST_F(SqlFunctionsTest, LowerMapsAllOfUnicode) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ÜBER", "über"},
      {"ABC xyz", "abc xyz"},
      {"ΣΑΣ", "σας"},
      {"İ", "i\u0307"},
      {"ǅ", "ǆ"},
      {"ÆØÅ Ⅷ", "æøå ⅷ"},
      {"\U00010400", "\U00010428"},                // Deseret, beyond U+FFFF
      {"\377\303\204B\303", "\377\303\244b\303"},  // ill-formed bytes around ÄB pass unchanged
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(run("SELECT lower(?)", {text}), lower) << text;
  EXPECT_EQ(run("SELECT lower(NULL)"), "NULL");
  EXPECT_EQ(run("SELECT lower(42)"), "42");
}

TEST_F(SqlFunctionsTest, RegexpSearchesAnywhereInTheText) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* matches;
  };
  const std::vector<Case> cases = {
      {"Haus", "aus", "1"},
      {"Haus", "^aus", "0"},
      {"über", "(?i)Über", "1"},
      {"ÜBER", "(?i)über", "1"},
      {"über", "Über", "0"},
      {"eins\nzwei", "eins.zwei", "1"},  // "." takes line breaks
      {"ä", "^\\w$", "1"},               // \w knows Unicode letters
      {"Straße", "\\bStraße\\b", "1"},
      {"Hausmaus", "\\bmaus\\b", "0"},
      {"x", "y", "0"},
      {"", "^$", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run("SELECT ? REGEXP ?", {c.text, c.pattern}), c.matches)
        << c.text << " REGEXP " << c.pattern;
  }
  // NULL on either side gives NULL and not 0, as with SQLite's own comparisons.
  EXPECT_EQ(run("SELECT NULL REGEXP 'a'"), "NULL");
  EXPECT_EQ(run("SELECT 'a' REGEXP NULL"), "NULL");
}

TEST_F(SqlFunctionsTest, RegexpSelectsTheTextsThatMatch) {
  k.file_add("a", "Das Haus steht.");
  k.file_add("b", "Die Hausmaus schläft.");
  k.file_add("c", "HAUS und Hof");
  k.file_add("d", "Nichts hier.");
  // Text b is left out because no word boundary follows Haus in Hausmaus. Text c is found through
  // (?i).
  const std::vector<std::string> hits =
      test::column(k.db, "SELECT pfad FROM texte WHERE txt REGEXP '(?i)\\bhaus\\b' ORDER BY pfad");
  EXPECT_THAT(hits, ElementsAre("a", "c"));
}

TEST_F(SqlFunctionsTest, PatternThatDoesNotCompileFailsTheStatement) {
  // Positions count from 1, so an error at the end of the two characters (a is at character 3.
  EXPECT_THAT(run("SELECT 'abc' REGEXP ?", {"(a"}),
              AllOf(HasSubstr("error: "), HasSubstr("\"(a\""), HasSubstr("at character 3"),
                    HasSubstr("missing closing parenthesis")));
  // The pattern has four characters but six bytes. The expected 5 shows that the position is
  // counted in characters.
  EXPECT_THAT(run("SELECT 'abc' REGEXP ?", {"äö[b"}),
              AllOf(HasSubstr("at character 5"), HasSubstr("missing terminating ]")));
}

TEST_F(SqlFunctionsTest, RunawaySearchFailsInsteadOfAnsweringNo) {
  k.file_add("harmlos", "kurz");
  // The final "!" keeps $ from matching, so PCRE2 tries the many ways to split 40 letters into a
  // and aa. The error has to fail the whole count, as a number would pass this text off as not
  // matching.
  k.file_add("lang", std::string(40, 'a') + "!");
  // Nested quantifiers on a text that almost matches backtrack exponentially until PCRE2's
  // match limit stops them.
  EXPECT_THAT(run("SELECT count(*) FROM texte WHERE txt REGEXP ?", {"(a|aa)+$"}),
              AllOf(HasSubstr("error: "), HasSubstr("match limit")));
}

}  // namespace
}  // namespace quillory
