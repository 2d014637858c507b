// The corpus store: the file it writes, its lifecycle, the info queries and adding, removing and
// reading texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "base/RegularFile.h"
#include "corpus/Korpus.h"

namespace quillory {
namespace {

using test::column;
using test::scalar;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Counts = std::pair<std::int64_t, std::int64_t>;

// Throws unless call throws a quillory::Error whose message contains part.
void expectError(const std::function<void()>& call, const std::string& part) {
  // A missing error is recorded as a test failure and the test runs on. Only quillory::Error is
  // caught; an exception of another type leaves the function and fails the test through the
  // framework.
  try {
    call();
    ADD_FAILURE() << "no error, expected one containing: " << part;
  } catch (const Error& e) {
    EXPECT_THAT(e.what(), HasSubstr(part));
  }
}

// Sends the store's diagnostics into a string for the length of one test, so that tests can check
// what was written and what was not. The stream is set for the whole class Korpus, so it also
// covers the stores that tests create beside k.
class KorpusTest : public ::testing::Test {
 protected:
  KorpusTest() { Korpus::setDiagnostics(diagnostics); }
  // The body of a destructor runs before the members are destroyed, so the class lets go of the
  // string stream while it still exists.
  ~KorpusTest() override { Korpus::setDiagnostics(std::cout); }

  std::string path(const std::string& name = "test.crp3") const { return dir.file(name); }

  // Every row of wortliste as "wort/txt_id", in row order.
  std::vector<std::string> tokenRows() const {
    // Reads through the store's own connection and so also sees rows that are not committed yet.
    // Ordering by id gives the tokens in the order they were inserted.
    return column(k.db, "SELECT wort || '/' || txt_id FROM wortliste ORDER BY id");
  }
  // Ids are looked up and not assumed, because adding a source again gives it a new one.
  std::int64_t idOf(const std::string& pfad) const {
    return std::stoll(scalar(k.db, "SELECT id FROM texte WHERE pfad='" + pfad + "'"));
  }

  // Declared first and so destroyed last: k lets go of its file before the directory goes.
  test::TempDir dir;
  std::ostringstream diagnostics;
  Korpus k;
};

TEST_F(KorpusTest, NewCorpusHoldsExactlyTheTwoEmptyTables) {
  // The whole content of the schema is compared, not just the two tables looked for, because a
  // file with further objects is refused when it is opened.
  k.db_new(path());
  // The UNIQUE constraint of pfad brings its own index, which belongs to the table.
  EXPECT_THAT(column(k.db, "SELECT type || ' ' || name || ' ' || tbl_name FROM sqlite_master"),
              ElementsAre("table texte texte", "index sqlite_autoindex_texte_1 texte",
                          "table wortliste wortliste"));
  // SQLite keeps the column list as it was written, so even a change of spacing in the statements
  // shows here. Other programs may rely on these columns, their types and their order.
  EXPECT_THAT(column(k.db, "SELECT sql FROM sqlite_master WHERE type='table'"),
              ElementsAre("CREATE TABLE texte (id INTEGER PRIMARY KEY, pfad TEXT UNIQUE, txt "
                          "TEXT, anz_tokens INTEGER, anz_types INTEGER)",
                          "CREATE TABLE wortliste (id INTEGER PRIMARY KEY, wort TEXT, lemma TEXT, "
                          "pos TEXT, txt_id INTEGER)"));
  EXPECT_EQ(scalar(k.db, "SELECT count(*) FROM texte"), "0");
  EXPECT_EQ(scalar(k.db, "SELECT count(*) FROM wortliste"), "0");
  EXPECT_EQ(scalar(k.db, "PRAGMA user_version"), "0");
  // In this mode the rollback journal is a file beside the corpus that is deleted on commit, which
  // the transaction test further down looks for.
  EXPECT_EQ(scalar(k.db, "PRAGMA journal_mode"), "delete");
  EXPECT_TRUE(sqlite3_get_autocommit(k.db)) << "db_new commits";
  EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(KorpusTest, EmptyCorpusReopensWithNoTexts) {
  k.db_new(path("leer.crp3"));
  k.db_close();
  EXPECT_EQ(k.db, nullptr);
  EXPECT_FALSE(k.dbFile);
  EXPECT_FALSE(k.dbName);

  // A second store is used so that the answers come from the file and not from anything k still
  // remembers.
  Korpus reopened;
  reopened.db_open(path("leer.crp3"));
  EXPECT_EQ(reopened.getDbName(), "leer.crp3");
  EXPECT_EQ(reopened.dbFile, path("leer.crp3"));
  EXPECT_EQ(reopened.getDbLength(), 0);
  // Without texts the size is no value at all, not a pair of zeros, whereas the number of texts is
  // plainly 0.
  EXPECT_EQ(reopened.getDbSize(), std::nullopt);
  EXPECT_TRUE(reopened.getDbFileNames().empty());
  EXPECT_EQ(scalar(reopened.db, "PRAGMA integrity_check"), "ok");
}

TEST_F(KorpusTest, ZeroLengthFileConnectsAndFailsAtTheFirstListing) {
  // SQLite takes a file of length 0 for an empty database. Connecting therefore succeeds, and the
  // missing tables are noticed only by the first query that needs them.
  std::ofstream(path("leer.crp3")).close();
  k.db_open(path("leer.crp3"));
  EXPECT_NE(k.db, nullptr);
  EXPECT_EQ(diagnostics.str(), "");
  expectError([&] { k.getDbFileNames(); }, "no such table: texte");
  EXPECT_EQ(std::filesystem::file_size(path("leer.crp3")), 0u) << "connecting writes nothing";
}

TEST_F(KorpusTest, FailedConnectionWritesTheDiagnosticAndLeavesTheStoreUnconnected) {
  // The text is longer than SQLite's 100-byte file header, so it is turned down for what it says
  // and not for being too short.
  std::ofstream(path("text.crp3")) << "Dies ist keine Datenbank, sondern ein gewöhnlicher Text, "
                                      "der lang genug ist, um einen Dateikopf zu füllen.\n";
  std::filesystem::create_directory(path("ordner.crp3"));
  const std::string locked = path("locked.crp3");
  Korpus{}.db_new(locked);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(locked.c_str(), &other), SQLITE_OK);
  // An exclusive transaction in this journal mode shuts out readers as well, so the store cannot
  // even look at the schema.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  // Four different causes, namely no database, a directory, a missing parent folder and a lock,
  // must end in the same state: one line of diagnostics, no connection and no name.
  for (const std::string& file :
       {path("text.crp3"), path("ordner.crp3"), path("fehlt/neu.crp3"), locked}) {
    SCOPED_TRACE(file);
    // Cleared in every round, since the comparison below is with the whole text written so far.
    diagnostics.str("");
    Korpus store;
    // db_open does not throw when it fails. The caller learns of it from db being null, and later
    // operations throw.
    store.db_open(file);
    EXPECT_EQ(diagnostics.str(), "Database error!\n");
    EXPECT_EQ(store.db, nullptr);
    EXPECT_FALSE(store.dbFile);
    EXPECT_FALSE(store.dbName);
    expectError([&] { store.getDbFileNames(); }, "No corpus is open.");
    expectError([&] { store.file_add("a", "Text"); }, "No corpus is open.");
    store.db_close();  // safe when unconnected
  }
  sqlite3_close(other);

  diagnostics.str("");
  // db_new differs from db_open here: it writes the same diagnostic but throws as well, as a
  // caller could not go on without the new file.
  expectError([&] { k.db_new(path("fehlt/neu.crp3")); }, "could not be created");
  EXPECT_EQ(diagnostics.str(), "Database error!\n");
}

// Overwrites the byte at offset of the file at path.
void setByte(const std::string& path, std::int64_t offset, char value) {
  // Opened for reading and writing together, because opening for output alone would empty the
  // file. Its length stays the same.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(offset);
  file.put(value);
}

// Why a connection failed stays with the store, with its kind, for a program to show.
TEST_F(KorpusTest, AFailedConnectionKeepsItsReasonAndKind) {
  std::ofstream(path("text.crp3")) << "Dies ist keine Datenbank, sondern ein gewöhnlicher Text, "
                                      "der lang genug ist, um einen Dateikopf zu füllen.\n";
  const std::string locked = path("locked.crp3");
  Korpus{}.db_new(locked);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(locked.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string damaged = path("damaged.crp3");
  Korpus{}.db_new(damaged);
  // The file header takes the first 100 bytes, so the first page's own header starts at offset 100
  // with the byte for its type. 0x42 is none of the types SQLite knows.
  setByte(damaged, 100, '\x42');  // the page type of the schema's own table

  const std::tuple<std::string, ErrorKind, std::string> cases[] = {
      {path("text.crp3"), ErrorKind::NotACorpus, "not an SQLite database"},
      {locked, ErrorKind::CorpusLocked, "locked by another program; try again"},
      {damaged, ErrorKind::CorpusDamaged, "The corpus file is damaged."},
  };
  for (const auto& [file, kind, reason] : cases) {
    SCOPED_TRACE(file);
    Korpus store;
    // The call returns normally in these cases too; the reason is then fetched from
    // connectionFailure(), whose kind lets a program tell a lock, which may pass, from damage,
    // which will not.
    store.db_open(file);
    EXPECT_EQ(store.db, nullptr);
    ASSERT_NE(store.connectionFailure(), nullptr);
    EXPECT_EQ(store.connectionFailure()->kind(), kind);
    EXPECT_THAT(store.connectionFailure()->what(), HasSubstr(reason));
  }
  // Closing the connection ends its exclusive transaction. The file refused as locked a moment ago
  // can now be opened, so the failure was not the file's own.
  sqlite3_close(other);
  k.db_open(locked);
  EXPECT_EQ(k.connectionFailure(), nullptr) << "a connection that succeeds has no failure";
}

// A read that meets a damaged page fails with the kind of damage.
TEST_F(KorpusTest, DamageMetByAReadIsReportedAsSuch) {
  k.db_new(path());
  k.file_add("a", "eins zwei");
  k.db_close();
  // The test counts on pages of 4096 bytes. Offset 4096 is then the first byte of page two, and as
  // only page one has the file header in front of it, the page type stands right there.
  const std::int64_t pageSize = 4096;
  setByte(path(), pageSize * 1, '\x42');  // the page type of texte, the second page
  // Connecting still works, because the schema on page one is whole. The damage is met only when
  // file_get reads the table.
  k.db_open(path());
  ASSERT_NE(k.db, nullptr);
  try {
    k.file_get("a");
    ADD_FAILURE() << "read a damaged page";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::CorpusDamaged);
    EXPECT_THAT(error.what(), HasSubstr("The corpus file is damaged."));
  }
}

// A corpus file from elsewhere may carry objects that SQLite would run or keep up to date on the
// store's own reads and writes: a trigger that deletes other texts on every add, for one.
TEST_F(KorpusTest, FilesWithMoreThanTheCorpusTablesAreRefused) {
  // The first string serves twice: as the name of the file and as the word the refusal must
  // contain, so the user is told what kind of object is in the way.
  const std::pair<const char*, const char*> extras[] = {
      {"trigger",
       "CREATE TRIGGER wipe AFTER INSERT ON wortliste BEGIN DELETE FROM texte WHERE id <> "
       "NEW.txt_id; END"},
      {"view", "CREATE VIEW alle AS SELECT * FROM texte"},
      {"index", "CREATE INDEX by_text ON wortliste (txt_id)"},
      {"table", "CREATE TABLE notes (x)"},
  };
  for (const auto& [type, sql] : extras) {
    SCOPED_TRACE(type);
    const std::string file = path(std::string(type) + ".crp3");
    {
      // A proper corpus is written and closed first. The extra object is then the only thing that
      // sets the file apart from one that opens.
      Korpus store;
      store.db_new(file);
      store.file_add("a", "eins");
      store.db_close();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    Korpus store;
    store.db_open(file);
    // The refusal comes with the connection, before a read or write of the store could set the
    // object to work. An index someone added counts as foreign too, unlike the one that SQLite
    // makes for the UNIQUE column.
    EXPECT_EQ(store.db, nullptr);
    ASSERT_NE(store.connectionFailure(), nullptr);
    EXPECT_EQ(store.connectionFailure()->kind(), ErrorKind::NotACorpus);
    EXPECT_THAT(store.connectionFailure()->what(),
                AllOf(HasSubstr("not a corpus of this program"), HasSubstr(type)));
  }
}

TEST_F(KorpusTest, EveryConnectionDistrustsTheSchemaOfTheFile) {
  k.db_new(path());
  // Both start at -1, which is neither on nor off, so a value that was never filled in cannot pass
  // for a setting. The -1 passed to sqlite3_db_config asks for the current value without changing
  // it.
  int defensive = -1, trusted = -1;
  sqlite3_db_config(k.db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
  sqlite3_db_config(k.db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
  EXPECT_EQ(defensive, 1);
  EXPECT_EQ(trusted, 0);
  // Defensive: the schema cannot be written around SQLite's checks.
  EXPECT_NE(sqlite3_exec(k.db, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql='x'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
}

// A text longer than SQLite holds in one value is refused with a reason, and a plain-text file
// already too long for one is refused before it is read (this one would fail to decode).
TEST_F(KorpusTest, TextsLongerThanTheStoreHoldsAreRefused) {
  k.db_new(path());
  // The limit is lowered for this connection, so that 1200 bytes are enough to go over it and no
  // huge text is needed.
  sqlite3_limit(k.db, SQLITE_LIMIT_LENGTH, 1000);
  std::ofstream(path("long.txt")) << std::string(1200, 'a') << "\xFC";
  expectError([&] { k.file_add(path("long.txt")); }, "longer than the corpus can hold");
  expectError([&] { k.file_add("given", std::string(1001, 'a')); },
              "longer than the corpus can hold");
  // 900 and not 1000, because SQLite applies the limit to the whole row as well, and the row also
  // holds the source name and the counts.
  k.file_add("fits", std::string(900, 'a'));
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("fits"));
}

TEST_F(KorpusTest, EveryOperationOnAnUnconnectedStoreFails) {
  // The calls are stored with k captured by reference and run in the loop below, on a store that
  // was never opened. db_close is not among them, since closing an unconnected store is allowed.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"db_save", [&] { k.db_save(); }},
      {"getDbName", [&] { k.getDbName(); }},
      {"getDbFileNames", [&] { k.getDbFileNames(); }},
      {"getDbLength", [&] { k.getDbLength(); }},
      {"getDbSize", [&] { k.getDbSize(); }},
      {"getFileInfo", [&] { k.getFileInfo("a"); }},
      {"file_add", [&] { k.file_add("a", "Text"); }},
      {"file_del", [&] { k.file_del("a"); }},
      {"file_get", [&] { k.file_get("a"); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    expectError(operation, "No corpus is open.");
  }
}

TEST_F(KorpusTest, InfoQueries) {
  k.db_new(path());
  for (const char* name : {"a.txt", "http://example.org/", "B.txt", "/home/u/z.txt", "C:\\x.txt"})
    k.file_add(name, "a b");
  // The names come sorted by their character codes, not in the order they were added: "/" before
  // "B" and "C", and capitals before "a" and "h".
  EXPECT_THAT(k.getDbFileNames(),
              ElementsAre("/home/u/z.txt", "B.txt", "C:\\x.txt", "a.txt", "http://example.org/"));
  EXPECT_EQ(k.getDbLength(), 5);

  Korpus two;
  two.db_new(path("zwei.crp3"));
  two.file_add("eins", "a b");
  two.file_add("zwei", "a c");
  // Each text has 2 types. Over both there are only three different words, a, b and c, but the sum
  // 2 + 2 = 4 is what the store reports.
  EXPECT_EQ(two.getDbSize(), (Counts{4, 4})) << "types are summed per text";
  EXPECT_EQ(two.getFileInfo("zwei"), (Counts{2, 2}));
  // An unknown source is answered with no value here, while file_get and file_del throw for it.
  EXPECT_EQ(two.getFileInfo("drei"), std::nullopt);
}

// One text with what the store must make of it. types counts different spellings, so "Haus" and
// "haus" are two.
struct AddCase {
  const char* text;
  std::int64_t tokens;
  std::int64_t types;
  std::vector<std::string> rows;  // wort of each wortliste row, in order
};

TEST_F(KorpusTest, AddedTextIsStoredWithItsCountsAndOneRowPerToken) {
  // The cases cover case-sensitive types, punctuation, texts without a word and typographic marks.
  // A text without tokens is still stored, with counts of 0 and no rows. In the last one the long
  // dash becomes a hyphen and ties "kam-und" into one token, which leaves 4 tokens and 3 types.
  const std::vector<AddCase> cases = {
      {"Ab ab AB", 3, 3, {"Ab", "ab", "AB"}},
      {"Haus haus", 2, 2, {"Haus", "haus"}},
      {"der Hund, der Hund und der Hund.",
       7,
       3,
       {"der", "Hund", "der", "Hund", "und", "der", "Hund"}},
      {"\n", 0, 0, {}},
      {"-- ' … !", 0, 0, {}},
      {"„Haus“ und »Haus« kam—und", 4, 3, {"Haus", "und", "Haus", "kam-und"}},
  };
  k.db_new(path());
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The same source name is used every time, so each text replaces the one before. That is why
    // tokenRows() may be compared with the rows of the current case alone.
    k.file_add("quelle", c.text);
    EXPECT_EQ(k.getFileInfo("quelle"), (Counts{c.tokens, c.types}));
    std::vector<std::string> expectedRows;
    for (const std::string& wort : c.rows)
      expectedRows.push_back(wort + "/" + std::to_string(idOf("quelle")));
    EXPECT_EQ(tokenRows(), expectedRows);
  }
  // The two columns exist in the file, but adding a text leaves them NULL.
  EXPECT_EQ(scalar(k.db,
                   "SELECT count(*) FROM wortliste WHERE lemma IS NOT NULL OR pos IS NOT "
                   "NULL"),
            "0");
}

TEST_F(KorpusTest, TypographicQuotesAndDashesAreStoredNormalised) {
  k.db_new(path());
  k.file_add("q", "„Haus“ und »Haus« – ‚Maus‘");
  // What comes back is the normalised text, not the one handed in. Anyone comparing a stored text
  // with its source has to allow for that.
  EXPECT_EQ(k.file_get("q"), "\"Haus\" und \"Haus\" - 'Maus'");
  EXPECT_EQ(scalar(k.db, "SELECT count(*) FROM texte WHERE txt GLOB '*[„“»«–‚‘]*'"), "0");
}

TEST_F(KorpusTest, AddingASourceAgainReplacesTextCountsRowsAndId) {
  k.db_new(path());
  k.file_add("andere", "bleibt hier");
  k.file_add("t.txt", "alter Text");
  const std::int64_t oldId = idOf("t.txt");
  k.file_add("t.txt", "neu neu");
  const std::int64_t newId = idOf("t.txt");
  // SQLite by itself gives a new row the largest id in the table plus one. With "andere" at 1 and
  // "t.txt" at 2, deleting the old row and then inserting would hand out 2 again, so a greater id
  // has to be ensured by the store.
  EXPECT_GT(newId, oldId);
  EXPECT_EQ(k.getDbLength(), 2);
  EXPECT_EQ(k.file_get("t.txt"), "neu neu");
  EXPECT_EQ(k.getFileInfo("t.txt"), (Counts{2, 1}));
  const std::string other = std::to_string(idOf("andere"));
  const std::string neu = std::to_string(newId);
  // The rows of the other text keep their id and place, and no row of the old version is left
  // over.
  EXPECT_THAT(tokenRows(),
              ElementsAre("bleibt/" + other, "hier/" + other, "neu/" + neu, "neu/" + neu));
}

TEST_F(KorpusTest, UnreadableTextsAreRefusedAndNothingIsWritten) {
  k.db_new(path());
  const std::vector<std::pair<std::function<void()>, std::string>> refusals = {
      {[&] { k.file_add("leer", ""); }, "File not added to database. Text could not be read."},
      {[&] { k.file_add(); }, "File not added to database. Text could not be read."},
      {[&] {
         k.file_add("kaputt",
                    "ab\xFF"
                    "cd");
       },
       "not valid UTF-8"},
      {[&] { k.file_add(dir.file("fehlt.txt")); }, ""},  // the conversion's own error
  };
  for (const auto& [call, message] : refusals) {
    SCOPED_TRACE(message);
    expectError(call, message);
    // The refusal has to come before a transaction is begun. Otherwise a failed add would leave
    // the file locked for writing with nothing to save.
    EXPECT_TRUE(sqlite3_get_autocommit(k.db)) << "no transaction was begun";
    EXPECT_EQ(k.getDbLength(), 0);
  }
  // A lone line break counts as a text, though it has no tokens, so there is something stored for
  // the next refusal to leave alone.
  k.file_add("leer", "\n");
  expectError([&] { k.file_add("leer", ""); }, "Text could not be read.");
  EXPECT_EQ(k.file_get("leer"), "\n") << "a refused text leaves the stored one alone";
}

TEST_F(KorpusTest, EmptyTextIsReadFromTheNamedFile) {
  const std::string source = std::string(QUILLORY_TEST_DIR) + "/data/haus.txt";
  k.db_new(path());
  k.file_add(source, "");
  EXPECT_EQ(k.file_get(source), "\"Haus\" und \"Maus\" - zwei Wörter.\n");
  // The tokens are Haus, und, Maus, zwei and Wörter; the free-standing dash is not one.
  EXPECT_EQ(k.getFileInfo(source), (Counts{5, 5}));
}

TEST_F(KorpusTest, RemovingATextRemovesExactlyItsRows) {
  k.db_new(path());
  k.file_add("a", "eins zwei");
  k.file_add("b", "drei vier fünf");
  k.file_add("c", "sechs");
  const std::string a = std::to_string(idOf("a"));
  const std::string c = std::to_string(idOf("c"));

  // The middle text goes, so that rows both before and after it would show a deletion that reaches
  // too far.
  k.file_del("b");
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("a", "c"));
  EXPECT_THAT(tokenRows(), ElementsAre("eins/" + a, "zwei/" + a, "sechs/" + c));

  // When an id is given it alone decides: the name belongs to no text, and still "a" is removed
  // without an error.
  k.file_del("ignored", idOf("a"));
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("c"));
  EXPECT_THAT(tokenRows(), ElementsAre("sechs/" + c));
}

TEST_F(KorpusTest, UnknownSourceNameFailsAndLeavesTheStoreAlone) {
  k.db_new(path());
  k.file_add("a", "eins zwei");
  // Saved so that no transaction is open. The check for autocommit below can then show that the
  // failed calls left none behind.
  k.db_save();
  expectError([&] { k.file_del("b"); }, "The text \"b\" is not in the corpus.");
  expectError([&] { k.file_get("b"); }, "The text \"b\" is not in the corpus.");
  EXPECT_TRUE(sqlite3_get_autocommit(k.db));
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("a"));
  EXPECT_EQ(tokenRows().size(), 2u);
}

TEST_F(KorpusTest, ChangesStayInOneOpenTransactionUntilSaved) {
  k.db_new(path());
  k.file_add("a", "eins zwei");
  k.file_add("b", "drei");
  // The first change begins the transaction and the later ones join it. Autocommit is off for as
  // long as it is open.
  EXPECT_FALSE(sqlite3_get_autocommit(k.db));
  EXPECT_TRUE(std::filesystem::exists(path() + "-journal")) << "the journal is a file on disk";

  sqlite3* reader = nullptr;
  // A second connection sees only what is committed, which makes it the witness for what is really
  // in the file. It can read while k holds uncommitted changes, because those do not shut readers
  // out before the commit.
  ASSERT_EQ(sqlite3_open(path().c_str(), &reader), SQLITE_OK);
  EXPECT_EQ(scalar(reader, "SELECT count(*) FROM texte"), "0") << "nothing committed yet";
  k.db_save();
  EXPECT_TRUE(sqlite3_get_autocommit(k.db));
  EXPECT_FALSE(std::filesystem::exists(path() + "-journal"));
  EXPECT_EQ(scalar(reader, "SELECT count(*) FROM texte"), "2");

  k.file_del("a");
  k.db_close();
  EXPECT_EQ(scalar(reader, "SELECT group_concat(pfad) FROM texte"), "b") << "db_close commits";
  sqlite3_close(reader);
}

TEST_F(KorpusTest, SaveThatMeetsALockKeepsTheChangeForTheNextSave) {
  k.db_new(path());
  k.file_add("a", "eins");
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &reader), SQLITE_OK);
  // BEGIN alone takes no lock in SQLite; the SELECT after it does, and the transaction then holds
  // it. A commit needs the file to itself and so cannot finish.
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM texte", nullptr, nullptr, nullptr),
            SQLITE_OK);  // an open read transaction holds a shared lock until it ends

  expectError([&] { k.db_save(); }, "database is locked");
  // Closing commits too and meets the same lock. It must fail rather than drop the connection, as
  // the unsaved text would be lost with it.
  expectError([&] { k.db_close(); }, "database is locked");
  EXPECT_NE(k.db, nullptr) << "a close that cannot commit stays connected";
  EXPECT_FALSE(sqlite3_get_autocommit(k.db));

  ASSERT_EQ(sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  // Once the reader is done the same call goes through, and the text added before both failures is
  // in the file.
  k.db_close();
  EXPECT_EQ(scalar(reader, "SELECT group_concat(pfad) FROM texte"), "a");
  sqlite3_close(reader);
}

TEST_F(KorpusTest, DroppingTheStoreTakesBackWhatWasNotSaved) {
  {
    Korpus store;
    store.db_new(path());
    store.file_add("a", "gespeichert");
    store.db_save();
    // An added and a removed text are both left unsaved when the block ends without db_close. The
    // destructor must commit neither, so afterwards "b" is missing and "a" is back with its token
    // rows.
    store.file_add("b", "verworfen");
    store.file_del("a");
  }
  k.db_open(path());
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("a"));
  EXPECT_THAT(column(k.db, "SELECT wort FROM wortliste"), ElementsAre("gespeichert"));
}

// A text whose token rows fail part-way (here a TEMP trigger stands in for a full disk: temporary
// objects live beside the connection, not in the file) leaves nothing of itself behind.
TEST_F(KorpusTest, TextThatFailsPartWayIsTakenBackWhole) {
  k.db_new(path());
  k.file_add("alt", "alte Wörter ohne Knall");
  k.db_save();
  // As a TEMP object the trigger is gone when the connection closes and never enters the file, so
  // the reopening at the end is not refused for a foreign trigger.
  ASSERT_EQ(sqlite3_exec(k.db,
                         "CREATE TEMP TRIGGER boom AFTER INSERT ON wortliste WHEN NEW.wort='boom' "
                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // This text is added without saving. It must outlive the failures below, so undoing a failed
  // text may not roll back the whole transaction.
  k.file_add("eins", "vorher da");
  const std::vector<std::string> before = tokenRows();

  // Three words come before "boom", so the failure strikes in the middle of the token rows and not
  // at the first.
  expectError([&] { k.file_add("zwei", "erst dies dann boom und mehr"); }, "disk full");
  // Here the failing text would replace a stored one. The old version with its rows must be back
  // afterwards, even though the replacement had already begun.
  expectError([&] { k.file_add("alt", "neue Wörter mit boom"); }, "disk full");

  EXPECT_FALSE(sqlite3_get_autocommit(k.db)) << "the open transaction goes on";
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("alt", "eins"));
  EXPECT_EQ(k.file_get("alt"), "alte Wörter ohne Knall");
  EXPECT_EQ(tokenRows(), before);

  // Closing commits what the transaction still holds, so the reopened file shows that "eins" was
  // kept and that no remains of "zwei" were written.
  k.db_close();
  k.db_open(path());
  EXPECT_THAT(k.getDbFileNames(), ElementsAre("alt", "eins"));
  EXPECT_EQ(tokenRows(), before);
}

// The readers refuse sources larger than kLargestTextBytes before reading them; the store must
// be able to hold a text of that size, or they would let through what it then refuses.
TEST_F(KorpusTest, TheStoreHoldsTheLargestTextTheReadersLetThrough) {
  k.db_new(path());
  // Passing -1 reads the limit without changing it. The two sizes are equal, so raising the
  // readers' bound without the store's limit makes this test fail.
  EXPECT_EQ(static_cast<std::uint64_t>(sqlite3_limit(k.db, SQLITE_LIMIT_LENGTH, -1)),
            kLargestTextBytes);
}

}  // namespace
}  // namespace quillory
