// checkIntegrity: whether a corpus file is sound, with progress by pages and a way to stop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/store/IntegrityCheck.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

// Corpora of many pages, so that the progress has enough steps to count and to stop between.
class IntegrityCheckTest : public ::testing::Test {
 protected:
  // A closed corpus of many pages: texts and their token rows.
  std::string corpus(const std::string& name) {
    const std::string path = dir_.file(name);
    Korpus store;
    store.db_new(path);
    // Each of the 40 texts has 500 tokens, and i * 1000 + j keeps all 20,000 forms distinct: text
    // 0 holds Wort0 to Wort499, text 1 Wort1000 to Wort1499.
    for (int i = 0; i < 40; ++i) {
      std::string text;
      for (int j = 0; j < 500; ++j) text += "Wort" + std::to_string(i * 1000 + j) + " ";
      store.file_add("text-" + std::to_string(i), text);
    }
    // Closed before the path is handed out, because the tests open the file on connections of
    // their own or write to its bytes directly.
    store.db_close();
    return path;
  }

  // Asks SQLite itself for the number of pages, so that the expected progress does not rest on the
  // checker's own count.
  std::int64_t pageCount(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::int64_t pages = std::stoll(test::scalar(db, "PRAGMA page_count"));
    sqlite3_close(db);
    return pages;
  }

  test::TempDir dir_;
};

// The progress is a contract of three parts: the maximum is announced first, each page and each
// text gives one step, and a reset comes last. A file of 300 pages would announce "max 340" and
// then step 340 times.
TEST_F(IntegrityCheckTest, ASoundCorpusIsSoundAndProgressCountsItsPagesAndTexts) {
  const std::string path = corpus("sound.crp3");
  test::RecordingProgress progress;
  const IntegrityReport report = checkIntegrity(path, &progress);
  EXPECT_TRUE(report.sound);
  EXPECT_TRUE(report.problems.empty());
  const std::int64_t units = pageCount(path) + 40;
  // Must end the test when it fails, since front() and back() below need a list that is not empty.
  ASSERT_GE(progress.calls.size(), 3u);
  EXPECT_EQ(progress.calls.front(), "max " + std::to_string(units));
  EXPECT_EQ(progress.calls.back(), "reset");
  const auto steps = std::count(progress.calls.begin(), progress.calls.end(), "step");
  EXPECT_EQ(steps, units);
}

TEST_F(IntegrityCheckTest, DamageThatReadsDoNotMeetIsFound) {
  const std::string path = corpus("damaged.crp3");
  {
    // Token rows of a text that does not exist would be consistent for SQLite; a row missing
    // from the index of pfad is not. Changing the key of one index entry around SQLite makes
    // one.
    sqlite3* db = nullptr;
    // The root page is looked up through SQLite while the file is still whole, and the connection
    // is closed before the bytes change, so that no cached page stands between the damage and the
    // check.
    sqlite3_open(path.c_str(), &db);
    const std::int64_t root =
        std::stoll(test::scalar(db,
                                "SELECT rootpage FROM sqlite_master WHERE name = "
                                "'sqlite_autoindex_texte_1'"));
    sqlite3_close(db);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // SQLite numbers pages from 1, so page `root` begins at (root - 1) * 4096 and the sum gives
    // its last byte: 20479 for page 5. Cells fill a page from its end, so this byte belongs to an
    // index entry and not to the page header. The sum holds for pages of 4096 bytes.
    file.seekp((root - 1) * 4096 + 4095);
    file.put('\x7f');
  }
  const IntegrityReport report = checkIntegrity(path);
  // Damage is a result and not an error: the check returns normally with a report that names the
  // index concerned.
  EXPECT_FALSE(report.sound);
  ASSERT_FALSE(report.problems.empty());
  EXPECT_THAT(report.problems.front(), HasSubstr("sqlite_autoindex_texte_1"));
}

// Asks to stop from the first time it is questioned, while the calls are still recorded by the
// base class.
class StoppingProgress : public test::RecordingProgress {
 public:
  bool stopRequested() const override { return true; }
};

// A stop has to arrive as an Error of kind Stopped, whether it is asked for at the very start or
// late, and the progress has to be reset even though the check ends by an exception.
TEST_F(IntegrityCheckTest, AStopRequestEndsTheCheck) {
  StoppingProgress progress;
  try {
    checkIntegrity(corpus("stopped.crp3"), &progress);
    ADD_FAILURE() << "the check did not stop";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  EXPECT_EQ(progress.calls.back(), "reset");

  // A stop while the texts are compared with their rows, after two of them.
  const std::string path = corpus("stopped-later.crp3");
  test::RecordingProgress later;
  // Page steps come before text steps, so with 300 pages the request falls at step 302, past all
  // the pages and within the 40 texts.
  later.stopAfterSteps = static_cast<int>(pageCount(path)) + 2;
  try {
    checkIntegrity(path, &later);
    ADD_FAILURE() << "the check did not stop";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  // Equality shows that the request is heeded at once: a check that looked for it less often would
  // have stepped further.
  EXPECT_EQ(later.steps, later.stopAfterSteps);
  EXPECT_EQ(later.calls.back(), "reset");
}

// Two ways of being no corpus: bytes that are no database at all, and a sound corpus to which a
// view was added. Both must throw NotACorpus and not return a report of problems.
TEST_F(IntegrityCheckTest, FilesThatAreNoCorpusAreErrors) {
  const std::string text = dir_.file("text.crp3");
  // The temporary stream is destroyed at the end of the statement, which writes and closes the
  // file before it is checked.
  std::ofstream(text) << std::string(200, 'x');
  const std::string extra = corpus("extra.crp3");
  {
    sqlite3* db = nullptr;
    sqlite3_open(extra.c_str(), &db);
    sqlite3_exec(db, "CREATE VIEW v AS SELECT 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  for (const std::string& path : {text, extra}) {
    try {
      checkIntegrity(path);
      ADD_FAILURE() << path;
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::NotACorpus) << path;
    }
  }
}

}  // namespace
}  // namespace quillory

namespace quillory {
namespace {

// A small corpus, changed behind the store's back by `sql` on a connection of its own.
class CorpusContentCheckTest : public ::testing::Test {
 protected:
  // Makes a fresh corpus, runs sql on it and returns its path with both connections closed.
  std::string changedCorpus(const std::string& name, const std::string& sql) {
    const std::string path = dir_.file(name);
    {
      Korpus store;
      store.db_new(path);
      // The cases below name rows by number. This text gives the rows 1 to 9, with 7 distinct
      // forms as Der and Baum come twice, and the full stops give none; the next text gives the
      // rows 10 to 12.
      store.file_add("a.txt", "Der Baum steht im Garten. Der Baum ist alt.");
      store.file_add("b.txt", "Haus und Baum");
      store.db_close();
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* message = nullptr;
    // A statement that failed would leave the corpus unchanged or half changed, and the case would
    // then test something else; the failure is therefore reported here with SQLite's message.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << name << ": " << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    return path;
  }

  test::TempDir dir_;
};

// One change to the small corpus and the start of what the check must say of it. The name serves
// only to tell the cases apart in failure messages.
struct ContentCase {
  const char* name;
  const char* sql;
  const char* finding;  // a part of the first finding; empty when the corpus is sound
};

// Rows as an earlier version tokenised them (marks separating tokens) or split otherwise.
constexpr const char* kEarlierRows =
    "UPDATE texte SET txt = 'cafe' || char(769) || ' ' || char(2361, 2367, 2344, 2381, 2342, "
    "2368), anz_tokens = 4, anz_types = 4 WHERE id = 2;"
    "DELETE FROM wortliste WHERE txt_id = 2;"
    "INSERT INTO wortliste (wort, txt_id) VALUES ('cafe', 2), (char(2361), 2), (char(2344), 2), "
    "(char(2342), 2);";

TEST_F(CorpusContentCheckTest, FindsEveryDepartureFromTheLayoutAndTheTokenRows) {
  // Expected numbers follow from the rows 1 to 12 of the two texts. An added row becomes 13. Where
  // the rows of text 2 are deleted first, new ones start again at 10, so the second of them is row
  // 11. The first text is 43 bytes long, so a byte appended to it stands at offset 43, counted
  // from 0.
  const ContentCase cases[] = {
      {"sound", "", ""},
      {"earlier rule, not composed", kEarlierRows, ""},
      {"rows of two texts interleaved",
       "UPDATE texte SET txt = 'a b', anz_tokens = 2, anz_types = 2 WHERE id = 1;"
       "UPDATE texte SET txt = 'c d', anz_tokens = 2, anz_types = 2 WHERE id = 2;"
       "DELETE FROM wortliste; INSERT INTO wortliste (wort, txt_id) VALUES ('a', 1), ('c', 2), "
       "('b', 1), ('d', 2);",
       ""},
      {"rows of either rule mixed",
       "UPDATE texte SET txt = 'cafe' || char(769) || ' ' || char(2361, 2367), anz_tokens = 2, "
       "anz_types = 2 WHERE id = 2; DELETE FROM wortliste WHERE txt_id = 2;"
       "INSERT INTO wortliste (wort, txt_id) VALUES ('cafe', 2), (char(2361, 2367), 2);",
       "do not match its tokens: row 11 holds \"\u0939\u093F\" where the text has \"\u0939\""},
      {"renamed column", "ALTER TABLE texte RENAME COLUMN anz_types TO anz_typen",
       "The column 5 of the table texte is anz_typen where a corpus has anz_types"},
      {"missing column", "ALTER TABLE texte DROP COLUMN anz_types",
       "The table texte lacks the column anz_types INTEGER"},
      {"column of another type",
       "ALTER TABLE wortliste RENAME TO old; CREATE TABLE wortliste (id INTEGER PRIMARY KEY, wort "
       "BLOB, lemma TEXT, pos TEXT, txt_id INTEGER); INSERT INTO wortliste SELECT * FROM old; "
       "DROP TABLE old",
       "wort, is declared \"BLOB\" where a corpus declares it \"TEXT\""},
      {"another collation",
       "ALTER TABLE wortliste RENAME TO old; CREATE TABLE wortliste (id INTEGER PRIMARY KEY, wort "
       "TEXT COLLATE NOCASE, lemma TEXT, pos TEXT, txt_id INTEGER); INSERT INTO wortliste SELECT "
       "* FROM old; DROP TABLE old",
       "The table wortliste was created by"},
      {"missing table", "DROP TABLE wortliste", "The file holds no table wortliste."},
      {"form not UTF-8", "UPDATE wortliste SET wort = CAST(x'4261ff' AS TEXT) WHERE id = 2",
       "The form of the token row 2 is not valid UTF-8: \"Ba\\xFF\""},
      {"text not UTF-8", "UPDATE texte SET txt = txt || CAST(x'ff' AS TEXT) WHERE id = 1",
       "The content of the text 1 (\"a.txt\") is not valid UTF-8 (at byte 43)"},
      {"a path of bytes that are no UTF-8, as a file name may be",
       "UPDATE texte SET pfad = CAST(x'61ff' AS TEXT) WHERE id = 1", ""},
      {"text as a blob", "UPDATE texte SET txt = CAST(txt AS BLOB) WHERE id = 2",
       "The values of the text 2 (\"b.txt\") are not of the types"},
      {"lemma filled", "UPDATE wortliste SET lemma = 'x' WHERE id = 3",
       "The values of the token row 3 are not of the types"},
      {"a form changed", "UPDATE wortliste SET wort = 'aum' WHERE id = 2",
       "do not match its tokens: row 2 holds \"aum\" where the text has \"Baum\""},
      {"a row missing", "DELETE FROM wortliste WHERE id = 9",
       "the text has the token \"alt\" after its last row 8"},
      {"a row too many", "INSERT INTO wortliste (wort, txt_id) VALUES ('Baum', 2)",
       "row 13 holds \"Baum\" after the last token of the text"},
      {"no rows", "DELETE FROM wortliste WHERE txt_id = 2",
       "the text has the token \"Haus\" after no row at all"},
      {"rows of no text", "UPDATE wortliste SET txt_id = 7 WHERE id > 10",
       "The token rows 11 to 12 name the text 7, which does not exist."},
      {"token count", "UPDATE texte SET anz_tokens = 8 WHERE id = 1",
       "(anz_tokens) is 8, but it has 9 token rows"},
      {"type count", "UPDATE texte SET anz_types = 6 WHERE id = 1",
       "The count of distinct forms of the text 1 (\"a.txt\") (anz_types) is 6, but its token "
       "rows hold 7."},
  };
  // Gives each case a file of its own (c0.crp3, c1.crp3 and so on), so no change carries over into
  // the next case.
  int n = 0;
  for (const ContentCase& c : cases) {
    const IntegrityReport report =
        checkIntegrity(changedCorpus("c" + std::to_string(n++) + ".crp3", c.sql));
    if (*c.finding == '\0') {
      // A sound report has no problems, so the message may take the first one only after looking
      // whether there is one.
      EXPECT_TRUE(report.sound) << c.name << ": "
                                << (report.problems.empty() ? "" : report.problems.front());
      continue;
    }
    EXPECT_FALSE(report.sound) << c.name;
    // Leaves the whole test, later cases included, because front() may not be called on an empty
    // list.
    ASSERT_FALSE(report.problems.empty()) << c.name;
    // Only the first finding is compared, so the order of the findings matters. Giving the rows 11
    // and 12 to text 7 also leaves text 2 short of two tokens, yet the rows without a text must be
    // named first.
    EXPECT_THAT(report.problems.front(), HasSubstr(c.finding)) << c.name;
  }
}

// What is no corpus file at all is refused, saying what it is; links are followed.
TEST_F(CorpusContentCheckTest, RefusesWhatIsNoCorpusFileSayingWhatItIs) {
  const std::string sound = changedCorpus("sound.crp3", "");
  const std::string empty = dir_.file("empty.crp3");
  // The braces matter: with parentheses this would declare a variable named empty instead of
  // creating the file.
  std::ofstream{empty};
  const std::string fifo = dir_.file("fifo.crp3");
  // Opening a pipe for reading ordinarily waits for a writer, and there is none here, so the kind
  // of file has to be known before it is opened or the test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir_.file("folder.crp3");
  std::filesystem::create_directory(folder);
  const std::string link = dir_.file("link.crp3");
  // The refusal describes what the link leads to, a named pipe, and not the link.
  std::filesystem::create_symlink(fifo, link);
  const std::string goodLink = dir_.file("good-link.crp3");
  std::filesystem::create_symlink(sound, goodLink);
  // With both tables gone the file is refused by an error, whereas the loss of wortliste alone, in
  // the test above, is a finding in a report.
  const std::string noTables =
      changedCorpus("no-tables.crp3", "DROP TABLE texte; DROP TABLE wortliste");
  const std::string extra = changedCorpus("extra.crp3", "CREATE TABLE extra (x)");
  struct Refused {
    std::string path;
    const char* sentence;
  };
  std::vector<Refused> refused = {
      {empty, "is empty, not a corpus file"},
      {fifo, "is a named pipe, not a corpus file"},
      {folder, "is a folder, not a corpus file"},
      {link, "is a named pipe, not a corpus file"},
      {noTables, "holds neither of the tables texte and wortliste"},
      {extra, "the table \"extra\""},
  };
  // Making a device node ordinarily takes root's rights, so for other users this case is left out
  // and does not fail.
  if (geteuid() == 0) {
    // A node with the numbers of the zero device, in the test's own folder.
    const std::string zero = dir_.file("zero.crp3");
    ASSERT_EQ(mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);
    refused.push_back({zero, "is a character device, not a corpus file"});
  }
  for (const Refused& r : refused) {
    try {
      checkIntegrity(r.path);
      ADD_FAILURE() << r.path << " was checked";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::NotACorpus) << r.path;
      // The kind is the same for all of them; the sentence is what shows that each file was
      // recognised for what it is.
      EXPECT_THAT(error.what(), HasSubstr(r.sentence)) << r.path;
    }
  }
  // A link as such is no reason to refuse: this one leads to a sound corpus and is checked like
  // the file itself.
  EXPECT_TRUE(checkIntegrity(goodLink).sound);
}

}  // namespace
}  // namespace quillory
