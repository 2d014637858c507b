// Vertical text: the rows of a corpus file, written directly, and what becomes of them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/VerticalText.h"

namespace quillory {
namespace {

struct TextRow {
  std::int64_t id;
  std::string path;
};
struct TokenRow {
  std::int64_t id;
  std::int64_t textId;
  std::string word;
};

class StringSink : public VerticalTextSink {
 public:
  void write(std::string_view piece) override { text.append(piece); }
  std::string text;
};

// An in-memory database with the two tables of the corpus format, filled row by row.
class CorpusRows {
 public:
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
  sqlite3* db() const { return db_; }

 private:
  void exec(const char* sql) {
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  void insert(const char* sql, std::int64_t id, const std::string& text) {
    insert(sql, id, 0, text, false);
  }
  void insert(const char* sql, std::int64_t id, std::int64_t textId, const std::string& word,
              bool withTextId = true) {
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_int64(stmt, 1, id);
    if (withTextId) sqlite3_bind_int64(stmt, 2, textId);
    sqlite3_bind_text(stmt, withTextId ? 3 : 2, word.data(), static_cast<int>(word.size()),
                      SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
  }
  sqlite3* db_ = nullptr;
};

std::string verticalText(sqlite3* db, Progress* progress = nullptr) {
  StringSink sink;
  writeVerticalText(db, sink, progress);
  return sink.text;
}

struct Case {
  const char* name;
  std::vector<TextRow> texts;
  std::vector<TokenRow> tokens;
  std::string expected;
};

TEST(VerticalText, WritesEveryTextWithItsTokensInOrder) {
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
      {"line breaks in the path stay on the line",
       {{1, "eins\nzwei\r"}},
       {{1, 1, "a"}},
       "<text id=\"1\" path=\"eins&#10;zwei&#13;\">\na\n</text>\n"},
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
      {"rows of no text are left out",
       {{4, "/x"}},
       {{1, 3, "vorher"}, {2, 4, "da"}, {3, 8, "nachher"}},
       "<text id=\"4\" path=\"/x\">\nda\n</text>\n"},
  };
  for (const Case& c : cases) {
    CorpusRows rows(c.texts, c.tokens);
    EXPECT_EQ(verticalText(rows.db()), c.expected) << c.name;
  }
}

TEST(VerticalText, WritesTheTokenRowsTheStoreKeeps) {
  test::TempDir dir;
  Korpus korpus;
  korpus.db_new(dir.file("k.crp3"));
  korpus.file_add("/eins.txt", "Das „Haus“ – am See.");
  korpus.file_add("/zwei.txt", "x<y & z");
  korpus.file_add("/eins.txt", "Neu: das Dach.");  // replaced: a new id after the second text
  const std::string ids =
      test::scalar(korpus.db, "SELECT group_concat(id) FROM (SELECT id FROM texte ORDER BY id)");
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
  EXPECT_EQ(stopping.calls, (std::vector<std::string>{"max 2", "reset"}));
}

TEST(VerticalText, AFailingSinkEndsTheExport) {
  CorpusRows rows({{1, "/a"}}, {{1, 1, "a"}});
  class FullDisk : public VerticalTextSink {
    void write(std::string_view) override { throw Error("The disk is full."); }
  } sink;
  EXPECT_THROW(writeVerticalText(rows.db(), sink), Error);
}

TEST(VerticalText, AFileThatIsNoCorpusThrows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  StringSink sink;
  EXPECT_THROW(writeVerticalText(db, sink), Error);
  sqlite3_close(db);
}

}  // namespace
}  // namespace quillory
