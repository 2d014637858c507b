// Vertical text: the rows of a corpus file, written directly, and what becomes of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "base/Utf8.h"
#include "corpus/Korpus.h"
#include "corpus/export/VerticalText.h"

namespace quillory {
namespace {

// The id is chosen by the test, so ids can have gaps and come in any order; the path is stored as
// raw bytes, even when these are no UTF-8.
struct TextRow {
  std::int64_t id;
  std::string path;
};
// No foreign key ties textId to a TextRow, so a test can store tokens of a text that does not
// exist.
struct TokenRow {
  std::int64_t id;
  std::int64_t textId;
  std::string word;
};

// Joins the pieces in the order they arrive. How the export splits its output into pieces
// therefore does not matter to the tests.
class StringSink : public VerticalTextSink {
 public:
  void write(std::string_view piece) override { text.append(piece); }
  std::string text;
};

// An in-memory database with the two tables of the corpus format, filled row by row.
class CorpusRows {
 public:
  // Rows go in exactly in the order given, so a test controls both the ids and the order of
  // insertion. The checks here are EXPECT_EQ because gtest's fatal assertions cannot be used in a
  // constructor.
  CorpusRows(const std::vector<TextRow>& texts, const std::vector<TokenRow>& tokens) {
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    exec(
        "CREATE TABLE texte (id INTEGER PRIMARY KEY, pfad TEXT UNIQUE, txt TEXT, "
        "anz_tokens INTEGER, anz_types INTEGER)");
    exec(
        "CREATE TABLE wortliste (id INTEGER PRIMARY KEY, wort TEXT, lemma TEXT, pos TEXT, "
        "txt_id INTEGER)");
    for (const TextRow& text : texts)
      insert("INSERT INTO texte (id, pfad, txt) VALUES (?1, ?2, '')", text.id, text.path);
    for (const TokenRow& token : tokens)
      insert("INSERT INTO wortliste (id, txt_id, wort) VALUES (?1, ?2, ?3)", token.id, token.textId,
             token.word);
  }
  ~CorpusRows() { sqlite3_close(db_); }
  // Lends the connection; it is closed together with this object, so rows must outlive each use of
  // it.
  sqlite3* db() const { return db_; }

 private:
  void exec(const char* sql) {
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  // For `texte`, whose statement has only two parameters. The 0 is a filler that is never bound,
  // since withTextId is false.
  void insert(const char* sql, std::int64_t id, const std::string& text) {
    insert(sql, id, 0, text, false);
  }
  // Binds id, text id and word as ?1, ?2 and ?3, or id and word as ?1 and ?2 without a text id. A
  // failed prepare ends only this call, so the constructor goes on with the next row.
  void insert(const char* sql, std::int64_t id, std::int64_t textId, const std::string& word,
              bool withTextId = true) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_int64(stmt, 1, id);
    if (withTextId) sqlite3_bind_int64(stmt, 2, textId);
    // The size is passed explicitly, so SQLite does not look for a terminating NUL;
    // SQLITE_TRANSIENT makes it keep its own copy of the bytes.
    sqlite3_bind_text(stmt, withTextId ? 3 : 2, word.data(), static_cast<int>(word.size()),
                      SQLITE_TRANSIENT);
    // An INSERT returns no rows, so a single step must finish it. A repeated id or path fails
    // here, and the message is read before the statement is finalized.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
  }
  sqlite3* db_ = nullptr;
};

// For tests that need only the text: the notes returned by the export are dropped, and when it
// throws, the partial output is lost with the local sink.
std::string verticalText(sqlite3* db, Progress* progress = nullptr) {
  StringSink sink;
  writeVerticalText(db, sink, progress);
  return sink.text;
}

// The lines of `text`, which must end with a line break.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  // Each line break closes a line instead of opening another: "a\nb\n" yields "a" from 0 to 1 and
  // "b" from 2 to 3, then start is 4, the size, and the loop ends without an empty last line.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// The damage test reuses this type but leaves `expected` empty and does not read it.
struct Case {
  const char* name;
  std::vector<TextRow> texts;
  std::vector<TokenRow> tokens;
  std::string expected;
};

TEST(VerticalText, WritesEveryTextWithItsTokensInOrder) {
  // Tokens and paths share one set of rules: & < > and the double quote become references, the
  // apostrophe stays, a backslash is doubled, and control characters and invalid bytes become
  // escapes. U+0085 is valid UTF-8 but a control character, so both its bytes are escaped. The
  // path literal is split before "f" because the compiler would otherwise read it as a further hex
  // digit of \x85. In the last case token row 3 has the lowest id, yet comes last, as its text has
  // the highest.
  const std::vector<Case> cases = {
      {"no texts", {}, {}, ""},
      {"an empty text", {{1, "/leer.txt"}}, {}, "<text id=\"1\" path=\"/leer.txt\">\n</text>\n"},
      {"a text of one token",
       {{7, "/a.txt"}},
       {{1, 7, "Haus"}},
       "<text id=\"7\" path=\"/a.txt\">\nHaus\n</text>\n"},
      {"markup characters in the path and in tokens",
       {{1, "/R&D/<a> \"b\" c's.txt"}},
       {{1, 1, "x<y"}, {2, 1, "&"}, {3, 1, "a>b"}, {4, 1, "\"q\""}, {5, 1, "Tom's"}},
       "<text id=\"1\" path=\"/R&amp;D/&lt;a&gt; &quot;b&quot; c's.txt\">\nx&lt;y\n&amp;\n"
       "a&gt;b\n&quot;q&quot;\nTom's\n</text>\n"},
      {"control characters, backslashes and bytes that are no UTF-8 in the path as escapes",
       {{1,
         "eins\nzwei\r\tdrei\\vier\x7F\xC2\x85"
         "f\xFF\xC3.txt"}},
       {{1, 1, "a"}},
       "<text id=\"1\" path=\"eins\\nzwei\\x0D\\tdrei\\\\vier\\x7F\\xC2\\x85f\\xFF\\xC3.txt\">\na\n"
       "</text>\n"},
      {"escapes before markup, in the path and in token rows of other programs",
       {{1, "a\\&\n<b>"}},
       {{1, 1, "x\ny"}, {2, 1, "\xE4&\\"}},
       "<text id=\"1\" path=\"a\\\\&amp;\\n&lt;b&gt;\">\nx\\ny\n\\xE4&amp;\\\\\n</text>\n"},
      {"UTF-8 as stored",
       {{1, "https://example.org/Ökonomie?q=ä&x=1"}},
       {{1, 1, "Σοφία"}, {2, 1, "x²"}},
       "<text id=\"1\" path=\"https://example.org/Ökonomie?q=ä&amp;x=1\">\nΣοφία\nx²\n</text>\n"},
      {"texts by id, tokens by row id, also when the rows of texts interleave",
       {{5, "/b"}, {2, "/a"}, {9, "/c"}},
       {{10, 5, "b1"}, {11, 2, "a1"}, {12, 5, "b2"}, {13, 5, "b3"}, {20, 2, "a2"}, {3, 9, "c0"}},
       "<text id=\"2\" path=\"/a\">\na1\na2\n</text>\n"
       "<text id=\"5\" path=\"/b\">\nb1\nb2\nb3\n</text>\n"
       "<text id=\"9\" path=\"/c\">\nc0\n</text>\n"},
  };
  for (const Case& c : cases) {
    // A fresh database per case lets the cases reuse the same ids and paths.
    CorpusRows rows(c.texts, c.tokens);
    EXPECT_EQ(verticalText(rows.db()), c.expected) << c.name;
  }
}

// Rows of a text that does not exist, before, between or after the texts, are damage.
TEST(VerticalText, RowsOfNoTextStopTheExportAsDamage) {
  // Each case has one stray token, whose text id lies below, between or above the existing ones: 3
  // against 4, 6 against 4 and 9, 8 against 4.
  const std::vector<Case> cases = {
      {"before", {{4, "/x"}}, {{1, 3, "vorher"}, {2, 4, "da"}}, ""},
      {"between", {{4, "/x"}, {9, "/y"}}, {{1, 4, "da"}, {2, 6, "zwischen"}, {3, 9, "dort"}}, ""},
      {"after", {{4, "/x"}}, {{1, 4, "da"}, {2, 8, "nachher"}}, ""},
  };
  for (const Case& c : cases) {
    CorpusRows rows(c.texts, c.tokens);
    try {
      verticalText(rows.db());
      // ADD_FAILURE records the failure and lets the loop continue; FAIL would leave the test and
      // skip the remaining cases.
      ADD_FAILURE() << c.name << ": exported";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::CorpusDamaged) << c.name;
      EXPECT_THAT(error.what(), ::testing::HasSubstr("The corpus is damaged; run check."))
          << c.name;
    }
  }
}

// The limit counts the bytes of the line as written, after escaping and without the line break. A
// "&" thus needs five bytes and an escaped \xFF four, and either is written whole or dropped
// whole.
TEST(VerticalText, CutsALongTokenAfterTheLastWholeCharacterThatFitsAndSaysSo) {
  const std::size_t limit = kMaxVerticalTextLine;
  struct CutCase {
    const char* name;
    std::string token;
    std::string line;  // the token's line as written
    bool cut;
  };
  // The two-byte case relies on an even limit. With a limit of 10, "x" and five characters make 11
  // bytes, and the cut leaves "x" and four, 9 bytes, because a tenth byte would be half a
  // character.
  const std::vector<CutCase> cases = {
      {"a token of the longest length", std::string(limit, 'a'), std::string(limit, 'a'), false},
      {"one byte more", std::string(limit, 'a') + "b", std::string(limit, 'a'), true},
      {"a character of two bytes across the limit", "x" + repeated("\u00E9", limit / 2),
       "x" + repeated("\u00E9", limit / 2 - 1), true},
      {"a character of four bytes across the limit", std::string(limit - 2, 'a') + "\U0001F600",
       std::string(limit - 2, 'a'), true},
      {"a reference that just fits", std::string(limit - 5, 'a') + "&",
       std::string(limit - 5, 'a') + "&amp;", false},
      {"a reference across the limit", std::string(limit - 2, 'a') + "&",
       std::string(limit - 2, 'a'), true},
      {"an escape across the limit", std::string(limit - 3, 'a') + "\xFF",
       std::string(limit - 3, 'a'), true},
  };
  for (const CutCase& c : cases) {
    // The short neighbours show that a cut neither swallows the line break nor carries the rest
    // over into the next line.
    CorpusRows rows({{1, "/a"}}, {{1, 1, "kurz"}, {2, 1, c.token}, {3, 1, "danach"}});
    StringSink sink;
    const std::vector<VerticalTextNote> notes = writeVerticalText(rows.db(), sink);
    const std::vector<std::string> lines = linesOf(sink.text);
    // Opening tag, three tokens, closing tag. The check is fatal because the lines are indexed
    // below.
    ASSERT_EQ(lines.size(), 5U) << c.name;
    EXPECT_EQ(lines[1], "kurz") << c.name;
    // Compared inside EXPECT_TRUE so that a failure prints the size and not two lines as long as
    // the limit.
    EXPECT_TRUE(lines[2] == c.line) << c.name << ": " << lines[2].size() << " bytes";
    EXPECT_EQ(lines[3], "danach") << c.name;
    EXPECT_TRUE(utf8::isValid(lines[2])) << c.name;
    // The fields are the text id, the escaped path, whether the text has no tokens, whether its
    // path was cut, and how many of its tokens were cut. A text with nothing to tell gets no note.
    const std::vector<VerticalTextNote> expected = {{1, "/a", false, false, 1}};
    EXPECT_EQ(notes, c.cut ? expected : std::vector<VerticalTextNote>{}) << c.name;
  }
}

TEST(VerticalText, NamesTheTextsWithoutTokensOrWithSomethingCut) {
  const std::size_t limit = kMaxVerticalTextLine;
  const std::string longWord = repeated("\u0915\u094D", limit / 5);   // 6 bytes each
  const std::string longPath = "/x" + repeated("\u00E4", limit / 2);  // cut inside a character
  // Text 2 is the ordinary one and gets no note. Text 4 has two long words around a short one, so
  // its count must be 2, not 3. Text 5 shows that an empty path is still written and named.
  CorpusRows rows({{1, "/leer\n.txt"}, {2, "/voll"}, {3, longPath}, {4, "/lang\xFF"}, {5, ""}},
                  {{1, 2, "a"}, {2, 3, "b"}, {3, 4, longWord}, {4, 4, "c"}, {5, 4, longWord}});
  StringSink sink;
  const std::vector<VerticalTextNote> notes = writeVerticalText(rows.db(), sink);
  // The note carries the whole escaped path even where the written line has it cut, as for text 3.
  EXPECT_EQ(notes, (std::vector<VerticalTextNote>{{1, "/leer\\n.txt", true, false, 0},
                                                  {3, longPath, false, true, 0},
                                                  {4, "/lang\\xFF", false, false, 2},
                                                  {5, "", true, false, 0}}));
  const std::vector<std::string> lines = linesOf(sink.text);
  // Two lines each for the empty texts 1 and 5, three each for 2 and 3, five for 4. Text 3
  // therefore opens at index 5.
  ASSERT_EQ(lines.size(), 15U);
  for (const std::string& line : lines) {
    EXPECT_TRUE(utf8::isValid(line)) << line.substr(0, 40);
    EXPECT_LE(line.size(), limit) << line.substr(0, 40);
  }
  // The tag takes 19 bytes before the path and 2 after it, which leaves limit - 21. With an even
  // limit that is odd and falls inside a two-byte character, so the path ends one byte earlier.
  EXPECT_EQ(lines[5], "<text id=\"3\" path=\"" + longPath.substr(0, limit - 22) + "\">");
}

TEST(VerticalText, WritesTheTokenRowsTheStoreKeeps) {
  test::TempDir dir;
  // Declared after `dir`, so the corpus is destroyed before the directory object that holds its
  // file.
  Korpus korpus;
  korpus.db_new(dir.file("k.crp3"));
  korpus.file_add("/eins.txt", "Das „Haus“ – am See.");
  korpus.file_add("/zwei.txt", "x<y & z");
  korpus.file_add("/eins.txt", "Neu: das Dach.");  // replaced: a new id after the second text
  const std::string ids =
      test::scalar(korpus.db, "SELECT group_concat(id) FROM (SELECT id FROM texte ORDER BY id)");
  // Adding /eins.txt again removed text 1 and created text 3. The export follows the ids, so the
  // replaced text now comes after /zwei.txt.
  ASSERT_EQ(ids, "2,3");
  EXPECT_EQ(verticalText(korpus.db),
            "<text id=\"2\" path=\"/zwei.txt\">\nx\ny\nz\n</text>\n"
            "<text id=\"3\" path=\"/eins.txt\">\nNeu\ndas\nDach\n</text>\n");
}

TEST(VerticalText, ReportsOneStepPerTextAndStopsBetweenTexts) {
  CorpusRows rows({{1, "/a"}, {2, "/b"}}, {{1, 1, "a"}, {2, 2, "b"}});
  test::RecordingProgress progress;
  verticalText(rows.db(), &progress);
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"max 2", "step", "step", "reset"}));

  // Asks to stop from the very first query, so not even one text is completed.
  class StoppingProgress : public test::RecordingProgress {
   public:
    bool stopRequested() const override { return true; }
  } stopping;
  try {
    verticalText(rows.db(), &stopping);
    FAIL() << "no exception";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  // There is no "step", but "reset" is still called although the export ends with an exception.
  EXPECT_EQ(stopping.calls, (std::vector<std::string>{"max 2", "reset"}));
}

// An Error thrown by the sink must reach the caller of the export instead of being swallowed.
TEST(VerticalText, AFailingSinkEndsTheExport) {
  CorpusRows rows({{1, "/a"}}, {{1, 1, "a"}});
  class FullDisk : public VerticalTextSink {
    void write(std::string_view) override { throw Error("The disk is full."); }
  } sink;
  EXPECT_THROW(writeVerticalText(rows.db(), sink), Error);
}

// The database opens without trouble but has no tables, so the failure comes from the export
// itself. EXPECT_THROW catches the exception, and the connection is still closed below.
TEST(VerticalText, AFileThatIsNoCorpusThrows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  StringSink sink;
  EXPECT_THROW(writeVerticalText(db, sink), Error);
  sqlite3_close(db);
}

}  // namespace
}  // namespace quillory
