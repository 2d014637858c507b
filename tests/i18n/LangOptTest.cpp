/*
 * Checks the language tables of the interface and the functions that look up and fill their texts.
 * English is the reference: the parameterized suite runs once per language code and compares keys,
 * placeholders and edge blanks with it. The remaining tests pin the list of languages, the
 * fallback to German, some exact English wordings, and how format and fillNamed treat their
 * arguments. Tables are obtained by code through LangOpt::tableFor and only read, so the tests do
 * not depend on their order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "i18n/EmbeddedTables.h"
#include "i18n/LangOpt.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const LangOpt& english() { return LangOpt::tableFor("en"); }

// Returns the placeholders as they are spelled, in order of appearance and with repeats. Offsets
// are left out because they differ between translations, while a swapped or altered placeholder
// still shows.
std::vector<std::string> placeholderTexts(std::string_view text) {
  std::vector<std::string> found;
  for (const Placeholder& p : scanPlaceholders(text)) {
    found.emplace_back(text.substr(p.offset, p.length));
  }
  return found;
}

// Returns the run of blanks and line breaks at one edge: for "min. and   " the leading run is
// empty and the trailing one has three blanks. A text of nothing but blanks is returned whole for
// either edge. The result is a view into `text` and must not outlive it.
std::string_view edgeBlanks(std::string_view text, bool leading) {
  std::size_t at = leading ? text.find_first_not_of(" \n") : text.find_last_not_of(" \n");
  if (at == std::string_view::npos) return text;
  return leading ? text.substr(0, at) : text.substr(at + 1);
}

// Every check below runs once per table, so a broken translation names its language.
class EveryTable : public ::testing::TestWithParam<std::string_view> {
 protected:
  const LangOpt& table() const { return LangOpt::tableFor(GetParam()); }
};

TEST_P(EveryTable, HoldsExactlyTheKeysOfEnglishInTheSameOrder) {
  // An unknown code silently yields the German table, so without this check a missing language
  // would be tested as German and could pass.
  ASSERT_EQ(table().code(), GetParam());
  std::vector<std::string> keys, englishKeys, missing, extra;
  for (const auto& [key, text] : table().entries()) keys.push_back(key);
  for (const auto& [key, text] : english().entries()) englishKeys.push_back(key);
  // The two lists name the offending keys, which makes a failure readable. The comparison of the
  // whole key lists at the end also catches a different order or a repeated key.
  for (const std::string& key : englishKeys) {
    if (!table().contains(key)) missing.push_back(key);
  }
  for (const std::string& key : keys) {
    if (!english().contains(key)) extra.push_back(key);
  }
  EXPECT_THAT(missing, IsEmpty());
  EXPECT_THAT(extra, IsEmpty());
  EXPECT_EQ(keys, englishKeys);
}

TEST_P(EveryTable, CarriesTheSamePlaceholdersInTheSameOrderAsEnglish) {
  for (const auto& [key, englishText] : english().entries()) {
    if (!table().contains(key)) continue;  // reported by the key check
    EXPECT_EQ(placeholderTexts(table().text(key)), placeholderTexts(englishText)) << key;
  }
}

TEST_P(EveryTable, HasNoEmptyTextAndKeepsTheBlanksAtTheEdgesOfEnglish) {
  for (const auto& [key, englishText] : english().entries()) {
    // Looking up an unknown key throws, which would end the test before the remaining keys are
    // compared.
    if (!table().contains(key)) continue;
    const std::string& text = table().text(key);
    // A translation may be empty only where the English text is empty too; blanks alone do not
    // count as a text.
    if (!englishText.empty()) {
      EXPECT_NE(text.find_first_not_of(" \n"), std::string::npos) << key;
    }
    // The status bar, the citation view and the query builder rely on these blanks.
    EXPECT_EQ(edgeBlanks(text, true), edgeBlanks(englishText, true)) << key;
    EXPECT_EQ(edgeBlanks(text, false), edgeBlanks(englishText, false)) << key;
  }
}

TEST_P(EveryTable, SharesTheProgramDataAndLabelsTheReleaseDate) {
  // These texts are the same in every language, so a translated or mistyped copy in one table
  // fails here.
  for (std::string_view key : {"Titel", "Copyright", "eMail", "ProgURL", "Hilfe"}) {
    EXPECT_EQ(table().text(key), english().text(key)) << key;
  }
  EXPECT_EQ(table().text("Titel"), "Quillory");
  // The version and the date come from the build, never from a table.
  EXPECT_FALSE(table().contains("Version"));
  // The label may differ by language, but it must stand before the date with a blank between them.
  // The size check rules out a table whose text is only " %s".
  const std::string date = table().format("VersionDatum", {"2026-12-15"});
  EXPECT_TRUE(date.ends_with(" 2026-12-15")) << date;
  EXPECT_GT(date.size(), std::string_view(" 2026-12-15").size()) << date;
  EXPECT_THAT(table().text("ImpKorpus"), HasSubstr("(Quillory 2.x)"));
}

TEST_P(EveryTable, FillsTheAboutBoxAndTheExportHeader) {
  // The expected parts are read from the same table, so this checks how the fields are joined, not
  // how they are worded. A field missing from the table would throw.
  std::string about =
      table().fillNamed("%(Titel)s\n\n%(Copyright)s\n%(eMail)s\n\n%(ProgURL)s  \n\n%(ProgInfo)s");
  EXPECT_THAT(about, StartsWith("Quillory\n\n" + table().text("Copyright") + "\n"));
  EXPECT_TRUE(about.ends_with(table().text("ProgInfo")));
  std::string header = table().fillNamed("%(Titel)s\n%(Copyright)s\n(%(ExportHinweis)s)\n\n");
  EXPECT_EQ(header, "Quillory\n" + table().text("Copyright") + "\n(" +
                        table().text("ExportHinweis") + ")\n\n");
}

// This list is written out and not taken from LangOpt::languages(), so a new language must be
// added here to be checked. The last argument names each test after its code; gtest accepts only
// letters, digits and underscores there, so a code with a hyphen would need converting.
INSTANTIATE_TEST_SUITE_P(LangOpt, EveryTable,
                         ::testing::Values("de", "en", "nl", "es", "pt", "fr", "it", "ca", "gl",
                                           "fi", "po", "cs", "tr"),
                         [](const auto& info) { return std::string(info.param); });

TEST(LangOptLanguages, ThirteenInMenuOrderEachWithItsOwnTable) {
  std::vector<std::string_view> codes, labels;
  for (const Language& language : LangOpt::languages()) {
    codes.push_back(language.code);
    labels.push_back(language.label);
    // Detects a language that is listed but has no table, since the lookup would then return
    // German with the code "de".
    EXPECT_EQ(LangOpt::tableFor(language.code).code(), language.code);
  }
  EXPECT_EQ(codes, (std::vector<std::string_view>{"de", "en", "nl", "es", "pt", "fr", "it", "ca",
                                                  "gl", "fi", "po", "cs", "tr"}));
  EXPECT_EQ(labels[0], "Deutsch");
  EXPECT_EQ(labels[10], "Polski");
  EXPECT_EQ(labels[11], "Čeština");
  // The build embeds one table per language and no other.
  std::vector<std::string_view> embedded;
  // Compared as a sequence, so the embedded tables must also come in menu order.
  for (const auto& table : i18n_detail::embeddedTables()) embedded.push_back(table.code);
  EXPECT_EQ(embedded, codes);
}

TEST(LangOptLanguages, EnglishHasTheCatalogueSize) {
  // Adding or removing a key means changing both numbers. The set catches a repeated key, which
  // would leave 233 entries but only 232 distinct ones.
  EXPECT_EQ(english().entries().size(), 233u);
  std::set<std::string> distinct;
  for (const auto& [key, text] : english().entries()) distinct.insert(key);
  EXPECT_EQ(distinct.size(), 233u);
}

TEST(LangOptFallback, PoIsPolishAndEveryUnknownCodeIsGerman) {
  const LangOpt& german = LangOpt::tableFor("de");
  EXPECT_EQ(LangOpt::tableFor("po").code(), "po");
  EXPECT_EQ(LangOpt::tableFor("po").text("Error"), "Błąd");
  EXPECT_EQ(german.text("Error"), "Fehler");
  // Codes must match exactly: "EN" and "en " show that neither case nor blanks are adjusted, and
  // "pl" is unknown because Polish is "po" here. Comparing addresses proves that the fallback is
  // the German table itself and not a copy.
  for (std::string_view code : {"pl", "de", "xx", "", "EN", "en ", "german"}) {
    EXPECT_EQ(&LangOpt::tableFor(code), &german) << '"' << code << '"';
  }
  EXPECT_EQ(english().text("Error"), "Error");
}

TEST(LangOptGerman, SpracheInfoIsFollowedByTheEnglishOneAfterAnEmptyLine) {
  const std::string& german = LangOpt::tableFor("de").text("SpracheInfo");
  const std::string& inEnglish = english().text("SpracheInfo");
  // The check is fatal because the subtraction below needs it: the size is unsigned and would wrap
  // around if the German text were shorter than the English one plus two line breaks.
  ASSERT_TRUE(german.ends_with("\n\n" + inEnglish)) << german;
  // What remains is the German part alone; it must be a single line and must not contain the
  // English text a second time.
  std::string_view own = std::string_view(german).substr(0, german.size() - inEnglish.size() - 2);
  EXPECT_FALSE(own.empty());
  EXPECT_EQ(own.find('\n'), std::string_view::npos);
  EXPECT_EQ(own.find(inEnglish), std::string_view::npos);
  // No other table repeats the English text.
  for (const Language& language : LangOpt::languages()) {
    if (language.code == "de" || language.code == "en") continue;
    EXPECT_THAT(LangOpt::tableFor(language.code).text("SpracheInfo"),
                ::testing::Not(HasSubstr(inEnglish)))
        << language.code;
  }
}

TEST(LangOptEnglish, TextsAreExactlyTheProgramsWordsWithTheirBlanksAndLineBreaks) {
  struct Case {
    std::string_view key;
    std::string_view text;
  };
  // Each element names Case because the type of a braced list in a range-based for is deduced from
  // its elements, and bare braces would give it nothing to go by.
  for (auto [key, text] : {
           Case{"Hilfe", " ? "},
           Case{"StatusNoKorp", " no corpus "},
           Case{"Willkommen", " Welcome to Quillory"},
           Case{"QAbstandMin", "min. and   "},
           Case{"StatusKorpDat", " Corpus: %s  (current CodePage setting: %s)"},
           Case{"ZToeffnen2", "\n(Double click to open file)\n"},
           Case{"ZTInit",
                "\nDouble click one of the hits in the concordance tab to show the same hit here "
                "with more context."},
           Case{"KTinfo",
                "Quillory \n\nPlease create a corpus and add some files (or open existing "
                "corpus)."},
           Case{"DateiInfo2", "File: %s\n\nPath: %s\n\nSize: \n%s tokens\n%s types\n"},
           Case{"FTformInfo",
                "Corpus information\n\nThe corpus contains %s words (tokens)\n\nThe form '%s' "
                "appears %s times \n(= %.4f %%)"},
           Case{"ErrKorpOpen",
                "Corpus file could not be opened!\nAre you sure this is a Quillory corpus file?"},
           Case{"StatusExpFreq", "Frequency list has been exported. \n(TAB separated, UTF-8)"},
           Case{"Titel_lang", "Quillory (Simple Text Analysis Tool)"},
           Case{"VersionDatum", "Version date %s"},
           Case{"History", "History (German)"},
       }) {
    EXPECT_EQ(english().text(key), text) << key;
  }
}

TEST(LangOptEnglish, FormatsTheStatusAndInformationTexts) {
  // Grouping is done by the caller through groupThousands; a plain number is inserted without
  // separators, as 12345 shows below.
  EXPECT_EQ(english().format("StatusFiles", {groupThousands(1234), groupThousands(1234567)}),
            " 1,234 files (1,234,567 words/tokens) ");
  EXPECT_EQ(english().format("StatusTreffer", {0}), " 0 hits ");
  EXPECT_EQ(english().format("StatusTreffer", {12345}), " 12345 hits ");
  // 3.0 / 1000 * 100 is 0.3, which %.4f turns into 0.3000, and %% becomes a single percent sign.
  // The French check shows that the decimal point does not change with the language of the table.
  std::string info = english().format("FTformInfo", {1000, "Haus", 3, 3.0 / 1000 * 100});
  EXPECT_EQ(info,
            "Corpus information\n\nThe corpus contains 1000 words (tokens)\n\nThe form 'Haus' "
            "appears 3 times \n(= 0.3000 %)");
  EXPECT_TRUE(LangOpt::tableFor("fr")
                  .format("FTformInfo", {1000, "Haus", 3, 0.3})
                  .ends_with("(= 0.3000 %)"));
}

TEST(LangOptLookup, AnUnknownKeyIsAProgrammingErrorNamingTheKey) {
  // `contains` answers false without throwing, so it is the way to ask for a key that may be
  // absent.
  EXPECT_FALSE(english().contains("ztinit"));  // keys are case-sensitive
  try {
    english().text("ztinit");
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("ztinit"));
  }
  EXPECT_THROW(english().format("NoSuchKey", {}), std::logic_error);
}

TEST(LangOptFillNamed, ReplacesFieldsWithoutRescanningTheirTexts) {
  // Two blanks follow the name: one from the pattern and one from the start of " ? ".
  EXPECT_EQ(english().fillNamed("%(Titel)s %(Hilfe)s"), "Quillory  ? ");
  EXPECT_EQ(english().fillNamed("100%% %(Hilfe)s"), "100%  ? ");
  // The %s comes from the inserted text and stays as it is, whereas a %s in the pattern itself is
  // an error, as the last check shows.
  EXPECT_EQ(english().fillNamed("%(StatusTreffer)s"), " %s hits ");
  EXPECT_EQ(english().fillNamed("no fields"), "no fields");
  try {
    // The first field is known, so the message must name the second one, which failed.
    english().fillNamed("%(Titel)s %(Nope)s");
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_THAT(e.what(), HasSubstr("Nope"));
  }
  EXPECT_THROW(english().fillNamed("%(Titel)s %s"), std::logic_error);
}

}  // namespace
}  // namespace quillory
