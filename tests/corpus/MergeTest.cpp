// Korpus::db_import: merging corpus databases and legacy corpus files into the open corpus.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"

namespace quillory {
namespace {

using test::RecordingProgress;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// FNV-1a over the file's bytes: proof that a file was left as it was.
std::uint64_t fileHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

std::string legacy(const std::string& name) {
  return std::string(QUILLORY_TEST_DIR) + "/legacy/" + name;
}

// The texte rows as another program sees them: only what was committed.
std::vector<std::string> committedPaths(const std::string& corpus) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(corpus.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<std::string> paths = test::column(db, "SELECT pfad FROM texte ORDER BY pfad");
  sqlite3_close(db);
  return paths;
}

class MergeTest : public ::testing::Test {
 protected:
  // A closed corpus file holding the texts.
  std::string corpusWith(const std::string& name,
                         const std::vector<std::pair<std::string, std::string>>& texts) {
    const std::string path = dir_.file(name);
    Korpus source;
    source.db_new(path);
    for (const auto& [pfad, txt] : texts) source.file_add(pfad, txt);
    source.db_close();
    return path;
  }

  // The open corpus that the tests merge into.
  Korpus& target(const std::vector<std::pair<std::string, std::string>>& texts = {}) {
    targetPath_ = corpusWith("target.crp3", texts);
    korpus_.db_open(targetPath_);
    return korpus_;
  }

  std::string merged(const std::string& file) { return korpus_.file_get(file); }

  TempDir dir_;
  RecordingProgress progress_;
  Korpus korpus_{&progress_};
  std::string targetPath_;
};

TEST_F(MergeTest, ThreeTextsOfACorpusArriveWithTheirCountsAndTheSourceStaysUntouched) {
  const std::string source = corpusWith(
      "source.crp3", {{"a.txt", "Der Hund bellt."}, {"b.txt", "„Haus“ haus"}, {"c.txt", "x x x"}});
  Korpus reference;
  reference.db_open(source);
  const std::uint64_t before = fileHash(source);

  Korpus& korpus = target();
  korpus.db_import(source);

  EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("a.txt", "b.txt", "c.txt"));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_EQ(korpus.getFileInfo(name), reference.getFileInfo(name)) << name;
    EXPECT_EQ(korpus.file_get(name), reference.file_get(name)) << name;
  }
  EXPECT_EQ(test::scalar(korpus.db, "SELECT count(*) FROM wortliste"), "8");
  EXPECT_THAT(progress_.calls, ElementsAre("max 3", "step", "step", "step", "reset"));
  EXPECT_THAT(committedPaths(targetPath_), ElementsAre("a.txt", "b.txt", "c.txt"));
  reference.db_close();
  EXPECT_EQ(fileHash(source), before);
}

// A corpus whose text and token rows an earlier version wrote (a decomposed accent, Hindi split
// at its vowel signs) is read as it stands; merged into a new corpus, its text is composed and
// tokenised by the present rule.
TEST_F(MergeTest, ACorpusOfTheOldTokenRuleStaysAsItIsAndAMergeTokenisesItAnew) {
  const std::string old = corpusWith("old.crp3", {{"a.txt", "placeholder"}});
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "UPDATE texte SET txt = 'cafe' || char(769) || ' ' || "
                     "char(2361, 2367, 2344, 2381, 2342, 2368), anz_tokens = 4, anz_types = 4;"
                     "DELETE FROM wortliste;"
                     "INSERT INTO wortliste (wort, txt_id) SELECT w.column1, t.id FROM texte t, "
                     "(VALUES ('cafe'), (char(2361)), (char(2344)), (char(2342))) w",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
  }
  const std::uint64_t before = fileHash(old);
  const auto forms = [](Korpus& k) {
    std::vector<std::string> out;
    for (const FreqEntry& e : k.getWordFreq(test::typedFreqList("alpha"))) out.push_back(e.form);
    return out;
  };
  Korpus reader;
  reader.db_open(old);
  EXPECT_THAT(forms(reader), ElementsAre("cafe", "\u0926", "\u0928", "\u0939"));
  EXPECT_EQ(reader.file_get("a.txt"), "cafe\u0301 \u0939\u093F\u0928\u094D\u0926\u0940");
  reader.db_close();
  EXPECT_EQ(fileHash(old), before);

  Korpus& korpus = target();
  korpus.db_import(old);
  EXPECT_THAT(forms(korpus), ElementsAre("caf\u00E9", "\u0939\u093F\u0928\u094D\u0926\u0940"));
  EXPECT_EQ(korpus.file_get("a.txt"), "caf\u00E9 \u0939\u093F\u0928\u094D\u0926\u0940");
}

TEST_F(MergeTest, AStopEndsAfterTheTextBeingStoredAndCommitsTheOnesBefore) {
  const std::string source =
      corpusWith("source.crp3", {{"a.txt", "eins"}, {"b.txt", "zwei"}, {"c.txt", "drei"}});
  Korpus& korpus = target({{"own.txt", "eigen"}});
  progress_.stopAfterSteps = 1;
  korpus.db_import(source);
  EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("a.txt", "own.txt"));
  EXPECT_THAT(committedPaths(targetPath_), ElementsAre("a.txt", "own.txt"));
  EXPECT_THAT(progress_.calls, ElementsAre("max 3", "step", "reset"));
}

TEST_F(MergeTest, ASharedSourceNameKeepsOneTextWithTheMergedVersion) {
  const std::string source = corpusWith("source.crp3", {{"same.txt", "neu und neu"}});
  Korpus& korpus = target({{"same.txt", "alt"}, {"own.txt", "eigen"}});
  korpus.db_import(source);
  EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("own.txt", "same.txt"));
  EXPECT_EQ(korpus.file_get("same.txt"), "neu und neu");
  EXPECT_EQ(korpus.getFileInfo("same.txt"), std::make_pair(std::int64_t{3}, std::int64_t{2}));
  EXPECT_EQ(test::scalar(korpus.db, "SELECT count(*) FROM wortliste"), "4");
}

TEST_F(MergeTest, AnEmptyCorpusAddsNothingAndAMissingPathDoesNothing) {
  const std::string empty = corpusWith("empty.crp3", {});
  Korpus& korpus = target({{"own.txt", "eigen"}});
  korpus.db_import(empty);
  EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("own.txt"));
  EXPECT_THAT(progress_.calls, ElementsAre("max 0", "reset"));

  progress_.calls.clear();
  korpus.db_import(dir_.file("nothing-here.crp3"));
  EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("own.txt"));
  EXPECT_TRUE(progress_.calls.empty());
}

// Files that are neither a corpus nor a readable legacy corpus: the merge fails as a whole,
// adds nothing, leaves the file as it was and resets the progress bar.
TEST_F(MergeTest, FilesThatAreNeitherKindFailAndAddNothing) {
  const std::string text = dir_.file("notes.txt");
  std::ofstream(text) << "This is a text, not a corpus.\n";
  const std::string otherDatabase = dir_.file("other.sqlite");
  {
    sqlite3* db = nullptr;
    sqlite3_open(otherDatabase.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::pair<std::string, std::string> cases[] = {
      {text, "does not begin as a legacy corpus file does"},
      {otherDatabase, "not a corpus of this program"},
      {legacy("latin1-string-p0.pickle"), "byte above 127"},
      {legacy("latin1-string-p1.pickle"), "byte above 127"},
      {legacy("hostile-global.pickle"), "refused opcode: GLOBAL"},
      {legacy("hostile-reduce.pickle"), "refused opcode: REDUCE"},
      // Opens with GLOBAL, which no legacy corpus file does: refused before it is read further.
      {legacy("hostile-os-system-p0.pickle"), "does not begin as a legacy corpus file does"},
      {legacy("top-is-list-p3.pickle"), "does not hold a mapping"},
      {legacy("huge-binunicode8.pickle"), "reaches past the end"},
      {legacy("truncated-29.pickle"), "not readable"},
  };
  Korpus& korpus = target({{"own.txt", "eigen"}});
  for (const auto& [file, reason] : cases) {
    progress_.calls.clear();
    const std::uint64_t before = fileHash(file);
    EXPECT_THAT(
        [&] { korpus.db_import(file); },
        testing::ThrowsMessage<Error>(AllOf(HasSubstr("could not be merged"), HasSubstr(reason))))
        << file;
    EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("own.txt")) << file;
    ASSERT_FALSE(progress_.calls.empty());
    EXPECT_EQ(progress_.calls.back(), "reset") << file;
    EXPECT_EQ(fileHash(file), before) << file;
  }
}

// A corpus file whose schema holds more than the corpus tables is refused before any text of it
// is read: a view could hand over other texts, a trigger or a further index would not be there
// only to be read.
TEST_F(MergeTest, FilesWithMoreThanTheCorpusTablesAreRefused) {
  const std::pair<const char*, const char*> extras[] = {
      {"view", "CREATE VIEW texte_alt AS SELECT * FROM texte"},
      {"trigger", "CREATE TRIGGER stamp AFTER UPDATE ON texte BEGIN SELECT 1; END"},
      {"index", "CREATE INDEX by_text ON wortliste (txt_id)"},
  };
  Korpus& korpus = target({{"own.txt", "eigen"}});
  for (const auto& [type, sql] : extras) {
    const std::string source = corpusWith(std::string(type) + ".crp3", {{"fremd.txt", "fremd"}});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
      korpus.db_import(source);
      ADD_FAILURE() << "merged a file with a " << type;
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::NotACorpus) << type;
      EXPECT_THAT(error.what(), AllOf(HasSubstr("not a corpus of this program"), HasSubstr(type),
                                      Not(HasSubstr("legacy"))));
    }
    EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("own.txt")) << type;
  }
}

// Paths that are no regular file would block (a named pipe) or never end (/dev/zero); a large
// file that neither SQLite nor the legacy reader recognises by its first bytes would be read whole.
TEST_F(MergeTest, FilesThatAreNotWhatTheyClaimAreRefusedBeforeTheyAreRead) {
  const std::string pipe = dir_.file("pipe.crp3");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string zeroLink = dir_.file("zero.crp3");
  std::filesystem::create_symlink("/dev/zero", zeroLink);
  const std::string huge = dir_.file("huge.crp3");
  {
    std::ofstream(huge) << "no database";
    std::filesystem::resize_file(huge, std::uint64_t{3} << 30);  // sparse: takes no disk space
  }
  const std::pair<std::string, std::string> cases[] = {
      {pipe, "it is a named pipe (FIFO), not a regular file"},
      {zeroLink, "it is a device, not a regular file"},
      {"/dev/null", "it is a device, not a regular file"},
      {huge, "does not begin as a legacy corpus file does"},
  };
  Korpus& korpus = target({{"own.txt", "eigen"}});
  for (const auto& [file, reason] : cases) {
    EXPECT_THAT([&] { korpus.db_import(file); }, testing::ThrowsMessage<Error>(HasSubstr(reason)))
        << file;
    EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("own.txt")) << file;
    EXPECT_EQ(progress_.calls.back(), "reset") << file;
  }
}

class LegacyProtocols : public MergeTest, public ::testing::WithParamInterface<int> {};

TEST_P(LegacyProtocols, ThreeTextsAreStoredNormalisedWithTokenRows) {
  Korpus& korpus = target();
  korpus.db_import(legacy("three-texts-p" + std::to_string(GetParam()) + ".pickle"));
  EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("/home/ann/alpha.txt", "/home/ann/beta.txt",
                                                   "https://example.org/gamma"));
  EXPECT_EQ(korpus.file_get("/home/ann/beta.txt"), "Ein Ŧext mit Ümlauten - und 😀 Emoji.");
  EXPECT_EQ(korpus.getFileInfo("/home/ann/alpha.txt"),
            std::make_pair(std::int64_t{6}, std::int64_t{4}));
  EXPECT_THAT(progress_.calls, ElementsAre("max 3", "step", "step", "step", "reset"));
  EXPECT_EQ(committedPaths(targetPath_).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Protocols, LegacyProtocols, ::testing::Range(0, 6));

TEST_F(MergeTest, LegacyTypographicQuotesAreStoredNormalised) {
  Korpus& korpus = target();
  korpus.db_import(legacy("typographic-quotes-p2.pickle"));
  EXPECT_EQ(korpus.file_get("quotes-a.txt"), "\"Haus\" und \"Maus\"");
  EXPECT_EQ(korpus.file_get("quotes-b.txt"), "'klein' - 'groß'");
  EXPECT_THAT(test::column(korpus.db, "SELECT wort FROM wortliste ORDER BY id"),
              ElementsAre("Haus", "und", "Maus", "klein", "groß"));
}

// A failure part-way: the texts before it are merged and committed, the rest is not.
TEST_F(MergeTest, ALegacyEntryLackingItsTextStopsTheMergeAfterCommittingTheOnesBefore) {
  Korpus& korpus = target();
  EXPECT_THAT([&] { korpus.db_import(legacy("third-lacks-file-p4.pickle")); },
              testing::ThrowsMessage<Error>(HasSubstr("Entry 3 of the legacy corpus file has no")));
  EXPECT_THAT(committedPaths(targetPath_), ElementsAre("one.txt", "two.txt"));
  EXPECT_THAT(progress_.calls, ElementsAre("max 3", "step", "step", "reset"));
}

TEST_F(MergeTest, ACorpusTextThatCannotBeAddedStopsTheMergeAfterCommittingTheOnesBefore) {
  // An empty text sends file_add back to its source, which is gone: the second row fails.
  const std::string source = dir_.file("source.crp3");
  {
    sqlite3* db = nullptr;
    sqlite3_open(source.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE texte (id INTEGER PRIMARY KEY, pfad TEXT UNIQUE, txt TEXT, "
                 "anz_tokens INTEGER, anz_types INTEGER);"
                 "INSERT INTO texte (pfad, txt) VALUES ('first.txt', 'eins'), "
                 "('/no/such/dir/gone.txt', ''), ('third.txt', 'drei');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::uint64_t before = fileHash(source);
  Korpus& korpus = target();
  // The reason is the one of the corpus alone: that a database is no legacy corpus file says
  // nothing.
  EXPECT_THAT(
      [&] { korpus.db_import(source); },
      testing::ThrowsMessage<Error>(AllOf(HasSubstr("gone.txt"), Not(HasSubstr("legacy")))));
  EXPECT_THAT(committedPaths(targetPath_), ElementsAre("first.txt"));
  EXPECT_EQ(progress_.calls.back(), "reset");
  EXPECT_EQ(fileHash(source), before);
}

// Merging the open corpus into itself, by any spelling of its path, is refused: no text is
// doubled, nothing hangs, the file stays a good corpus.
TEST_F(MergeTest, TheOpenCorpusCannotBeMergedIntoItself) {
  Korpus& korpus = target({{"a.txt", "eins zwei"}, {"b.txt", "drei"}});
  const std::uint64_t before = fileHash(targetPath_);
  const std::filesystem::path path(targetPath_);
  const std::string spellings[] = {targetPath_,
                                   (path.parent_path() / "." / path.filename()).string(),
                                   std::filesystem::relative(path).string()};
  for (const std::string& spelling : spellings) {
    EXPECT_THAT([&] { korpus.db_import(spelling); },
                testing::ThrowsMessage<Error>(HasSubstr("cannot be merged into itself")))
        << spelling;
  }
  EXPECT_THAT(korpus.getDbFileNames(), ElementsAre("a.txt", "b.txt"));
  EXPECT_EQ(test::scalar(korpus.db, "SELECT count(*) FROM wortliste"), "3");
  EXPECT_EQ(progress_.calls.back(), "reset");
  korpus.db_close();
  EXPECT_EQ(fileHash(targetPath_), before);
}

TEST_F(MergeTest, NeedsAnOpenCorpus) {
  Korpus unconnected;
  EXPECT_THROW(unconnected.db_import(legacy("three-texts-p2.pickle")), Error);
}

}  // namespace
}  // namespace quillory
