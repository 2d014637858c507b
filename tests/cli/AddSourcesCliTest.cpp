// quillory-cli add, remove and show: the names local sources are stored under, folders as
// sources, and the names of encodings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

using Result = quillory::test::CliResult;
using quillory::test::writeFile;

// Fixture whose run takes a working folder besides the arguments, since that folder decides what a
// relative source means. Corpus and sources lie below dir_, and the corpus is passed by its full
// path, so it is found from whichever folder a test runs in.
class AddSourcesCliTest : public quillory::test::ScratchFolderTest {
 protected:
  fs::path path(const std::string& name) const { return dir_ / name; }

  // Runs quillory-cli in `folder` (the scratch folder when empty).
  Result run(const std::vector<std::string>& args, const fs::path& folder = {}) const {
    return quillory::test::runCli(args, dir_, {}, folder.empty() ? dir_ : folder);
  }

  // The file name is fixed, so a test calls this once. The check is an EXPECT because the ASSERT
  // macros return without a value and do not compile in a function that returns a string.
  std::string freshCorpus() {
    const std::string corpus = path("c.crp3").string();
    EXPECT_EQ(run({"new", corpus}).status, 0);
    return corpus;
  }

  // Writes content to the file at name below the scratch folder, making its folders.
  void put(const std::string& name, const std::string& content) {
    // Folders that exist already are no error, so several files can be put into one folder, and a
    // plain name such as single.txt just finds the scratch folder there.
    fs::create_directories(path(name).parent_path());
    writeFile(path(name), content);
  }

  // The lines of text, without their line ends.
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    // getline gives no extra empty line for a final line end: "a\nb\n" yields two entries, while
    // an empty line in the middle is kept as an empty entry.
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
};

TEST_F(AddSourcesCliTest, EverySpellingOfALocalPathStoresOneTextUnderItsAbsolutePath) {
  const std::string corpus = freshCorpus();
  put("fold/a.txt", "eins zwei");
  // The link's target is relative to the folder that holds the link, so "fold" means the scratch
  // folder's fold wherever the program is run.
  fs::create_directory_symlink("fold", path("link"));
  const std::string absolute = path("fold/a.txt").string();
  struct Spelling {
    std::string source;
    fs::path from;  // the working folder
  };
  // The corpus is kept between the passes: the same file is added seven times, and the list must
  // still be one line after each. "../fold/a.txt" run from fold, for example, has to come out as
  // the name that "fold/a.txt" gets from the scratch folder.
  for (const Spelling& spelling :
       {Spelling{"fold/a.txt", dir_}, Spelling{"./fold/a.txt", dir_},
        Spelling{"a.txt", path("fold")}, Spelling{absolute, dir_},
        Spelling{"fold/../fold/./a.txt", dir_}, Spelling{"../fold/a.txt", path("fold")},
        Spelling{".//fold//a.txt", dir_}}) {
    const Result added = run({"add", corpus, spelling.source}, spelling.from);
    EXPECT_EQ(added.status, 0) << spelling.source << ": " << added.err;
    EXPECT_EQ(run({"list", corpus}).out, absolute + "\n") << spelling.source;
  }
  // Symbolic links are kept as they are, as a file chooser hands them over.
  ASSERT_EQ(run({"add", corpus, "link/a.txt"}).status, 0);
  EXPECT_EQ(run({"list", corpus}).out, absolute + "\n" + path("link/a.txt").string() + "\n");
  // The linked file counts as a second text although it is the same file on disk: two texts of two
  // tokens make 4.
  EXPECT_EQ(run({"info", corpus}).out, "texts\t2\ntokens\t4\n");
}

TEST_F(AddSourcesCliTest, RemoveAndShowFindATextByAnySpellingAndByItsStoredForm) {
  const std::string corpus = freshCorpus();
  put("fold/a.txt", "eins zwei");
  put("fold/b.txt", "drei");
  put("old/c.txt", "vier");
  ASSERT_EQ(run({"add", corpus, "fold/a.txt", "fold/b.txt", "old/c.txt"}).status, 0);
  // An older corpus holds a text under the relative path it was added by.
  {
    // The stored name is changed directly in the database, because add would store an absolute
    // path. The connection is closed before the program opens the corpus again.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(corpus.c_str(), &db), SQLITE_OK);
    const std::string update =
        "UPDATE texte SET pfad = 'old/c.txt' WHERE pfad = '" + path("old/c.txt").string() + "'";
    EXPECT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  EXPECT_EQ(run({"show", corpus, "fold/a.txt"}).out, "eins zwei");
  EXPECT_EQ(run({"show", corpus, "./b.txt"}, path("fold")).out, "drei");
  // Run from fold, "old/c.txt" would resolve to fold/old/c.txt, which does not exist; the text is
  // found because the argument equals its stored name.
  EXPECT_EQ(run({"show", corpus, "old/c.txt"}, path("fold")).out, "vier");
  // Stored again by a newer run: the name as given is the old text, another spelling the new.
  put("old/c.txt", "fünf");
  // This adds a second text under the absolute path and leaves the one stored as "old/c.txt"
  // alone. From here on the argument's spelling decides which of the two is meant: an exact stored
  // name wins over the resolved path.
  ASSERT_EQ(run({"add", corpus, "old/c.txt"}).status, 0);
  EXPECT_EQ(run({"show", corpus, "old/c.txt"}).out, "vier");
  EXPECT_EQ(run({"show", corpus, "./old/c.txt"}).out, "fünf");
  // Removes the new text, so that the removal of "old/c.txt" further down has to find the old one.
  ASSERT_EQ(run({"remove", corpus, "./old/c.txt"}).status, 0);
  const Result missing = run({"show", corpus, "fold/none.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.err, HasSubstr("fold/none.txt"));

  // One call uses both ways of finding a text: "../fold/a.txt" is resolved from the working
  // folder, "old/c.txt" matches the stored name. Only b.txt is left.
  const Result removed = run({"remove", corpus, "../fold/a.txt", "old/c.txt"}, path("fold"));
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(run({"list", corpus}).out, path("fold/b.txt").string() + "\n");
  ASSERT_EQ(run({"remove", corpus, "b.txt"}, path("fold")).status, 0);
  EXPECT_EQ(run({"list", corpus}).out, "");
}

TEST_F(AddSourcesCliTest, AFolderAddsTheFilesOfReadableTypesInPathOrder) {
  const std::string corpus = freshCorpus();
  // Bytes that are no UTF-8 make each text fail with a line of its own, in the order of adding.
  const std::string broken = "\xFF";
  // Created out of order, so that the order of the messages cannot come from the order of
  // creation.
  for (const char* name : {"fold/z.txt", "fold/a/b.txt", "fold/a.txt", "fold/a/deep/er/c.md",
                           "fold/B.html", "fold/a b.htm"})
    put(name, broken);
  // The one text that can be stored. It has no error line and shows up in the closing count and in
  // the list.
  put("fold/ok.txt", "gut");
  // Names with a leading dot, files and folders alike, are passed over silently: these three
  // appear neither among the errors nor in the count of skipped files.
  put("fold/.hidden.txt", broken);
  put("fold/.git/x.txt", broken);
  put("fold/a/.cache/y.md", broken);
  // These three make up the skipped count of 3. An ending in capitals does not count as a readable
  // type here.
  put("fold/picture.jpg", "JFIF");
  put("fold/a/notes.TXT", "capital ending");
  put("fold/a/README", "no ending");
  // Both links lead back to fold, one by a relative and one by an absolute target. Following
  // either would add files again under longer paths and break the expected counts.
  fs::create_directory_symlink("..", path("fold/a/loop"));  // a loop: never followed
  fs::create_directory_symlink(path("fold"), path("fold/a/deep/back"));
  fs::create_directories(path("fold/empty"));

  const Result added = run({"add", corpus, "fold"});
  EXPECT_EQ(added.status, 1);
  std::vector<std::string> expected;
  // The order is that of the whole path as a string of bytes: "B" comes before "a", and after "a"
  // a space (0x20) sorts before "." (0x2E) and "." before "/" (0x2F). Comparing fs::path objects
  // goes folder by folder and would put a/b.txt before "a b.htm".
  for (const char* name : {"fold/B.html", "fold/a b.htm", "fold/a.txt", "fold/a/b.txt",
                           "fold/a/deep/er/c.md", "fold/z.txt"})
    expected.push_back("quillory-cli add: " + path(name).string() + ": ");
  const std::vector<std::string> got = lines(added.err);
  // Six error lines and the closing count. This has to be an ASSERT, since the loop below indexes
  // got by the size of expected.
  ASSERT_EQ(got.size(), expected.size() + 1) << added.err;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(got[i].substr(0, expected[i].size()), expected[i]) << got[i];
  EXPECT_EQ(got.back(),
            "quillory-cli add: texts stored: 1 of 7; files of a type that cannot be read, skipped "
            "in the folders: 3");
  EXPECT_EQ(run({"list", corpus}).out, path("fold/ok.txt").string() + "\n");
}

TEST_F(AddSourcesCliTest, AGlobChoosesFilesByNameAndFoldersMixWithFiles) {
  const std::string corpus = freshCorpus();
  put("fold/a.md", "eins");
  put("fold/sub/b.md", "zwei");
  put("fold/c.txt", "drei");
  put("fold/d.rtf", "vier");
  put("fold/e.md.bak", "fünf");
  put("single.txt", "sechs");
  fs::create_directories(path("empty"));
  // The pattern is held against the file name in subfolders too, so sub/b.md is taken and e.md.bak
  // is not. It does not apply to single.txt, which is named directly.
  const Result added = run({"add", corpus, "--glob", "*.md", "fold", "single.txt", "empty"});
  EXPECT_EQ(added.status, 0) << added.err;
  // c.txt, d.rtf and e.md.bak are not chosen by the pattern and so do not count as skipped,
  // whatever their type.
  EXPECT_EQ(added.err,
            "quillory-cli add: texts stored: 3 of 3; files of a type that cannot be read, skipped "
            "in the folders: 0\n");
  EXPECT_EQ(run({"list", corpus}).out, path("fold/a.md").string() + "\n" +
                                           path("fold/sub/b.md").string() + "\n" +
                                           path("single.txt").string() + "\n");

  // A file that the pattern chooses but that cannot be read is skipped and counted.
  const Result chosen = run({"add", corpus, "--glob=[cd].*", "fold"});
  // The pattern chooses c.txt, which is stored, and d.rtf, which is skipped; a skipped file does
  // not make the run fail.
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.err,
            "quillory-cli add: texts stored: 1 of 1; files of a type that cannot be read, skipped "
            "in the folders: 1\n");

  // A folder without files is a success with nothing stored, not an error.
  const Result nothing = run({"add", corpus, "empty"});
  EXPECT_EQ(nothing.status, 0) << nothing.err;
  EXPECT_THAT(nothing.err, HasSubstr("texts stored: 0 of 0;"));
  EXPECT_EQ(run({"info", corpus}).out, "texts\t4\ntokens\t4\n");
}

TEST_F(AddSourcesCliTest, EncodingsAreKnownByTheirUsualNamesInAnyCase) {
  struct Case {
    const char* name;
    const char* bytes;
    const char* text;  // the bytes read in the encoding that name means
  };
  // Bytes are picked to tell close encodings apart: 0x80 is U+0080 in ISO-8859-1 but the euro sign
  // in windows-1252, which us-ascii is read as too. The bytes are C strings ending at the first
  // zero, so the UTF-16 rows use U+043A, whose bytes 3A 04 contain none.
  const Case cases[] = {
      {"utf_8", "\xC3\xA4", "ä"},
      {"UTF8", "\xC3\xA4", "ä"},
      {"Utf-8", "\xC3\xA4", "ä"},
      {"UTF-16", "\x3A\x04", "к"},
      {"ucs-2", "\x3A\x04", "к"},
      {"utf-16le", "\x3A\x04", "к"},
      {"ISO-8859-1", "\x80\xE4", "\xC2\x80ä"},
      {"latin1", "\x80\xE4", "\xC2\x80ä"},
      {"L1", "\xE4", "ä"},
      {"iso_8859-1:1987", "\xE4", "ä"},
      {"windows-1252", "\x80\xE4", "€ä"},
      {"CP1252", "\x80", "€"},
      {"us-ascii", "\x80", "€"},
      {"Latin2", "\xB1", "ą"},
      {"iso-8859-2", "\xB1", "ą"},
      {"cyrillic", "\xD0", "а"},
      {"ISO-8859-5", "\xD0", "а"},
      {"arabic", "\xC7", "ا"},
      {"ISO-8859-6", "\xC7", "ا"},
      {"Greek", "\xE1", "α"},
      {"iso-8859-7", "\xE1", "α"},
      {"hebrew", "\xE0", "א"},
      {"ISO-8859-8-I", "\xE0", "א"},
      {"latin5", "\xD0", "Ğ"},
      {"ISO-8859-9", "\x80\xD0", "\xC2\x80Ğ"},
      {"windows-1254", "\x80\xD0", "€Ğ"},
      {"Windows-1250", "\xB9", "ą"},
      {"x-cp1251", "\xE0", "а"},
      {"windows-1255", "\xE0", "א"},
      {"WINDOWS-1256", "\xC7", "ا"},
      {"IBM850", "\x84", "ä"},
      {"850", "\x84", "ä"},
      {"KOI8-R", "\xC1", "а"},
      {"koi8_r", "\xC1", "а"},
      {"EUC-CN", "\xD2\xBB", "一"},
      {"GB2312", "\xD2\xBB", "一"},
      {"csBig5", "\xA4\x40", "一"},
      {"Big5", "\xA4\x40", "一"},
      {"latin9", "\xA4\xBD", "€œ"},
      {"ISO-8859-15", "\xA6", "Š"},
  };
  for (const Case& c : cases) {
    const fs::path source = path("source.txt");
    writeFile(source, c.bytes);
    const Result converted = run({"convert", source.string(), "--encoding", c.name});
    EXPECT_EQ(converted.status, 0) << c.name << ": " << converted.err;
    EXPECT_EQ(converted.out, c.text) << c.name;
  }
  const std::string corpus = freshCorpus();
  writeFile(path("alt.txt"), "K\xE4se");
  ASSERT_EQ(run({"add", corpus, "--encoding=Latin1", "alt.txt"}).status, 0);
  EXPECT_EQ(run({"show", corpus, "alt.txt"}).out, "Käse");

  // A near relative of a known encoding is refused rather than replaced, and a name with a
  // trailing space is not trimmed. Status 2 marks a wrong argument, where a text that cannot be
  // stored gives 1.
  for (const char* unknown : {"latin7", "iso-8859-16", "utf-16be", "gbk", "big5-hkscs", "utf_8 "}) {
    const Result refused = run({"add", corpus, "--encoding", unknown, "alt.txt"});
    EXPECT_EQ(refused.status, 2) << unknown;
    EXPECT_THAT(refused.err, HasSubstr("unknown encoding \"" + std::string(unknown) + "\""));
  }
  const Result help = run({"add", "--help"});
  for (const char* listed : {"iso8859_1:", "latin1", "windows-1252", "iso-8859-9", "csbig5"})
    EXPECT_THAT(help.out, HasSubstr(listed));
}

}  // namespace
