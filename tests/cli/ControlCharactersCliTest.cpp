// quillory-cli on a corpus whose paths, forms and texts hold every control character: no output
// hands a control character to a terminal, and the XML outputs stay well-formed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "base/Utf8.h"

#ifdef QUILLORY_CLI_DRAWS
#include <QByteArray>
#include <QXmlStreamReader>
#endif

namespace {

using quillory::test::CliResult;
using quillory::test::readFile;
using ::testing::HasSubstr;

// U+0001..U+001F, DEL, the C1 controls U+0080..U+009F, and the two noncharacters XML 1.0 refuses.
std::vector<char32_t> hostileCharacters() {
  std::vector<char32_t> characters;
  for (char32_t cp = 0x01; cp < 0x20; ++cp) characters.push_back(cp);
  for (char32_t cp = 0x7F; cp < 0xA0; ++cp) characters.push_back(cp);
  characters.push_back(0xFFFE);
  characters.push_back(0xFFFF);
  return characters;
}

std::string utf8Of(char32_t cp) {
  std::string text;
  quillory::utf8::append(text, cp);
  return text;
}

// The first character of text that must never reach a terminal or an XML parser raw: a C0
// control other than the ones allowed, DEL, a C1 control, U+FFFE, U+FFFF or a byte that is no
// UTF-8; with the byte offset where it stands. Empty when there is none.
std::string firstForbidden(const std::string& text, const std::u32string& allowed) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = quillory::utf8::decode(text, pos);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    if (cp == quillory::utf8::kInvalid || cp == 0xFFFE || cp == 0xFFFF ||
        (control && allowed.find(cp) == std::u32string::npos))
      return "code point " + std::to_string(cp) + " at byte " + std::to_string(start);
  }
  return "";
}

class ControlCharactersCliTest : public quillory::test::ScratchFolderTest {
 protected:
  CliResult run(const std::vector<std::string>& args) const {
    return quillory::test::runCli(args, dir_, {"", {{"LC_ALL", "C"}}, "", ""});
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A corpus of one text per hostile character c, stored under "/h/p<c>.txt" and holding
  // "Haus a<c>b Haus", with the token rows Haus, a<c>b, Haus: what a file written by another
  // program may hold, whatever the tokeniser cuts.
  std::string hostileCorpus() const {
    const std::string corpus = path("hostile.crp3");
    EXPECT_EQ(run({"new", corpus}).status, 0);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(corpus.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* text = nullptr;
    sqlite3_stmt* token = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO texte (pfad, txt, anz_tokens, anz_types) VALUES (?, ?, 3, 2)",
                       -1, &text, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO wortliste (wort, txt_id) VALUES (?, ?)", -1, &token,
                       nullptr);
    for (const char32_t cp : hostileCharacters()) {
      const std::string c = utf8Of(cp), form = "a" + c + "b";
      const std::string pfad = "/h/p" + c + ".txt", txt = "Haus " + form + " Haus";
      sqlite3_bind_text(text, 1, pfad.data(), static_cast<int>(pfad.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(text, 2, txt.data(), static_cast<int>(txt.size()), SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(text), SQLITE_DONE);
      sqlite3_reset(text);
      const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
      for (const std::string& wort : {std::string("Haus"), form, std::string("Haus")}) {
        sqlite3_bind_text(token, 1, wort.data(), static_cast<int>(wort.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(token, 2, id);
        EXPECT_EQ(sqlite3_step(token), SQLITE_DONE);
        sqlite3_reset(token);
      }
    }
    sqlite3_finalize(text);
    sqlite3_finalize(token);
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return corpus;
  }
};

TEST_F(ControlCharactersCliTest, TextOutputsEscapeEveryControlCharacter) {
  const std::string corpus = hostileCorpus();
  const std::string reference = quillory::test::corpusWith(
      dir_ / "", {{"r.txt", "Haus Haus Haus"}}, [this](const auto& args) { return run(args); });
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shows;    // parts of the output, escaped
    std::u32string allowed = U"\n\t";  // what separates lines and fields
  };
  const std::vector<Case> cases = {
      {{"list", corpus}, {"/h/p\\x1B.txt", "/h/p\\n.txt", "/h/p\\xC2\\x9B.txt", "\\xEF\\xBF\\xBF"}},
      {{"info", corpus}, {"texts\t66\n"}},
      {{"freq", corpus}, {"a\\x1Bb\t1\n", "a\\tb\t1\n", "a\\x7Fb\t1\n", "a\\xC2\\x85b\t1\n"}},
      {{"freq", corpus, "--dispersion"}, {"a\\x1Bb\t1\t1\t"}},
      {{"conc", corpus, "a.b"}, {"Haus a\\x1Bb Haus\t/h/p\\x1B.txt\n"}},
      {{"conc", corpus, "a.b", "--json"},
       {"a\\u001bb", "/h/p\\u009b.txt", "a\\u007fb", "a\\ufffeb"}},
      {{"cite", corpus, "a\\x{9B}b", "0"},
       {"\"passage\":\"Haus a\\u009bb Haus\"", "\"path\":\"/h/p\\u009b.txt\""}},
      {{"colloc", corpus, "Haus", "--min-o", "1", "--min-f", "1"}, {"a\\x1Bb\t", "a\\xC2\\x9Fb\t"}},
      {{"ngrams", corpus, "--size", "2", "--min-freq", "1"}, {"Haus a\\x1Bb\t1\t1\n"}},
      {{"keywords", corpus, reference, "--min", "1", "--p", "1"}, {"a\\x1Bb\t1\t"}},
      {{"plot", corpus, "a.b", "--all"}, {"/h/p\\x1B.txt\t3\t1\t", "/h/p\\x0D.txt\t3\t1\t"}},
      {{"show", corpus, "/h/p\x1B.txt"}, {"Haus a\\x1Bb Haus"}},
      {{"show", corpus, "/h/p\x0B.txt"}, {"Haus a\\x0Bb Haus"}},
      {{"show", corpus, "/h/p\r.txt"}, {"Haus a\rb Haus"}, U"\n\t\r"},
      {{"export-vrt", corpus}, {"path=\"/h/p\\x1B.txt\""}},
  };
  for (const Case& c : cases) {
    const CliResult r = run(c.args);
    const std::string command = c.args[0] + " " + c.args.back();
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
    EXPECT_EQ(firstForbidden(r.out, c.allowed), "") << command;
    for (const std::string& part : c.shows) EXPECT_THAT(r.out, HasSubstr(part)) << command;
  }
}

#ifdef QUILLORY_CLI_DRAWS
// "" when xml is a well-formed document, else the parser's complaint.
std::string wellFormednessError(const std::string& xml) {
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  while (!reader.atEnd()) reader.readNext();
  if (!reader.hasError()) return "";
  return reader.errorString().toStdString() + " at line " + std::to_string(reader.lineNumber());
}

TEST_F(ControlCharactersCliTest, XmlOutputsAreWellFormed) {
  const std::string corpus = hostileCorpus();
  const CliResult plotted = run({"plot", corpus, "a.b", "--all", "--svg", path("p.svg")});
  ASSERT_EQ(plotted.status, 0) << plotted.err;
  const std::string svg = readFile(path("p.svg"));
  EXPECT_THAT(svg, HasSubstr("<svg"));
  EXPECT_EQ(wellFormednessError(svg), "");
  const CliResult exported = run({"export-vrt", corpus});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(wellFormednessError("<corpus>\n" + exported.out + "</corpus>\n"), "");
}
#endif

}  // namespace
