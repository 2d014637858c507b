// The corpus index (src/corpus/index): frequency lists from a valid index are exactly those of a
// read of every token row; an index of another state of the corpus, a damaged or foreign one, or
// one of a corpus whose state cannot be relied on, is never used; a build that fails or is killed
// leaves the old index; the cache folder takes the index when the corpus's folder cannot.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <tuple>

#include "CorpusTestSupport.h"
#include "IndexedAnswers.h"
#include "base/Checksum.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/IndexCheck.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/Postings.h"
#include "corpus/store/Locale.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/WordCounts.h"

namespace quillory {
namespace {

using List = std::vector<std::pair<std::string, std::int64_t>>;
using Verdict = IndexCheckReport::Verdict;

// The result keeps the order of the entries, so comparing two of these lists with == checks the
// sorting as well as the forms and their counts.
List asPairs(const std::vector<FreqEntry>& entries) {
  List pairs;
  for (const FreqEntry& entry : entries) pairs.emplace_back(entry.form, entry.freq);
  return pairs;
}

// A failing statement is recorded with EXPECT_EQ, so the caller goes on and can still close its
// connection. The message buffer belongs to SQLite and must go back through sqlite3_free, which
// accepts the null pointer left by a successful run.
void execute(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
}

// Runs sql on a second connection to the same file and commits, as another program would.
void changeFromOutside(const std::string& file, const std::string& sql) {
  // Outside an explicit transaction SQLite commits each statement of sql by itself, and the
  // connection is closed before the return, so a reader opened afterwards sees the change.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  execute(other, sql);
  sqlite3_close(other);
}

// Refuses every statement that reads the forms of the token rows: a list that still comes is
// the index's.
int refuseForms(void*, int action, const char* table, const char* column, const char*,
                const char*) {
  // SQLite asks this callback while it compiles a statement, so a denied column makes the
  // preparation fail before a row is read. The other columns of wortliste stay readable: counting
  // rows or reading txt_id still works.
  const bool form = action == SQLITE_READ && table && column &&
                    std::strcmp(table, "wortliste") == 0 && std::strcmp(column, "wort") == 0;
  return form ? SQLITE_DENY : SQLITE_OK;
}

// A file that cannot be opened gives an empty string and no failure, so callers that compare
// contents must know that the file is there.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary, closed at the end of this statement, so the new bytes can be read
// back as soon as the function returns. The truncation matters when the new content is shorter
// than the old.
void overwrite(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The segment file named by the manifest of folder.
std::filesystem::path segmentOf(const std::filesystem::path& folder) {
  // The manifest is read as words separated by white space, and the word after "segment" is the
  // file's name. A name such as "segment-..." is not mistaken for the key, since the whole word
  // has to match.
  std::istringstream lines(contentOf(folder / "manifest"));
  for (std::string word; lines >> word;) {
    if (word == "segment") {
      lines >> word;
      return folder / word;
    }
  }
  // A manifest without a segment entry, or no manifest at all, gives an empty path.
  return {};
}

// Changes the text of the manifest of folder and gives it the checksum of the new text.
void rewriteManifest(const std::filesystem::path& folder,
                     const std::function<void(std::string&)>& edit) {
  // The old checksum line is cut off before edit runs, so edit sees a text that ends with the line
  // break of the line before it and can count back from there. The new sum covers exactly the
  // edited text, without its own line.
  std::string text = contentOf(folder / "manifest");
  text = text.substr(0, text.rfind("checksum "));
  edit(text);
  // Sixteen hexadecimal digits and the terminating zero.
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(checksum64(text)));
  overwrite(folder / "manifest", text + "checksum " + sum + "\n");
}

// The number of segment files in folder, finished or being written.
long segmentFiles(const std::filesystem::path& folder) {
  // Calling rfind with start 0 tests the beginning of the name only, so the manifest and the lock
  // file are not counted.
  long count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.path().filename().string().rfind("segment-", 0) == 0 ? 1 : 0;
  return count;
}

// Where the section of kind and layer lies in the bytes of a segment: offset and length.
std::pair<std::size_t, std::size_t> sectionPlace(const std::string& segment, SectionKind kind,
                                                 Layer layer) {
  // The type of value decides how many bytes are read. They are copied with memcpy because a place
  // in the file need not be aligned for that type.
  const auto at = [&](std::size_t place, auto value) {
    std::memcpy(&value, segment.data() + place, sizeof value);
    return value;
  };
  // The segment ends in 24 bytes: the table's offset (8), the number of sections (4), 4 bytes not
  // read here, and the outer checksum (8). The table is therefore found by counting back from the
  // end.
  const std::size_t table = at(segment.size() - 24, std::uint64_t{});
  for (std::uint32_t i = 0; i < at(segment.size() - 16, std::uint32_t{}); ++i) {
    // An entry takes 32 bytes: kind at 0, layer at 4, offset at 8, length at 16 and the number of
    // its first block at 24. Entry 2, for example, starts 64 bytes after the table's start.
    const std::size_t entry = table + 32 * std::size_t{i};
    if (at(entry, std::uint32_t{}) == static_cast<std::uint32_t>(kind) &&
        at(entry + 4, std::uint32_t{}) == static_cast<std::uint32_t>(layer))
      return {at(entry + 8, std::uint64_t{}), at(entry + 16, std::uint64_t{})};
  }
  // The failure is recorded but the caller goes on with offset 0 and length 0, so what it reports
  // after this message means nothing.
  ADD_FAILURE() << "no such section";
  return {0, 0};
}

// Writes segment as the segment of folder with every checksum made right again: of each block of
// each section (the block checksums follow the table), of the table, and the manifest's record
// of it.
void resealSegment(const std::filesystem::path& folder, std::string segment) {
  // segment was passed by value, so these writes change a copy and reach the file only through
  // overwrite below.
  const auto put = [&](std::size_t place, std::uint64_t value) {
    std::memcpy(segment.data() + place, &value, sizeof value);
  };
  std::uint64_t table = 0;
  std::uint32_t sections = 0, blockBytes = 0;
  // The header's bytes 12 to 15 hold the block size. It is read from the file, so this helper
  // keeps working when the size changes.
  std::memcpy(&blockBytes, segment.data() + 12, 4);
  std::memcpy(&table, segment.data() + segment.size() - 24, 8);
  std::memcpy(&sections, segment.data() + segment.size() - 16, 4);
  const std::size_t checksums = table + 32 * std::size_t{sections};
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::size_t entry = table + 32 * std::size_t{i};
    std::uint64_t offset = 0, length = 0, firstBlock = 0;
    std::memcpy(&offset, segment.data() + entry + 8, 8);
    std::memcpy(&length, segment.data() + entry + 16, 8);
    std::memcpy(&firstBlock, segment.data() + entry + 24, 8);
    // Blocks are counted from the start of their section and the last may be short: a section of
    // two and a half blocks gets three checksums, the third over the remaining half. An empty
    // section gets none.
    for (std::uint64_t at = 0; at < length; at += blockBytes) {
      put(checksums + 8 * (firstBlock + at / blockBytes),
          checksum64(std::string_view(segment).substr(
              offset + at, std::min<std::uint64_t>(blockBytes, length - at))));
    }
  }
  // The outer checksum covers the 16 bytes of the header and everything from the table up to the
  // last 8 bytes, which includes the block checksums. It has to be computed after the loop above
  // has put those right.
  Checksum64 outer;
  outer.update(std::string_view(segment).substr(0, 16));
  outer.update(std::string_view(segment).substr(table, segment.size() - 8 - table));
  // The old outer checksum is read before it is overwritten, because its hexadecimal digits are
  // what the manifest is searched for at the end.
  std::uint64_t old = 0;
  std::memcpy(&old, segment.data() + segment.size() - 8, 8);
  put(segment.size() - 8, outer.value());
  overwrite(segmentOf(folder), segment);
  char oldHex[17], newHex[17];
  std::snprintf(oldHex, sizeof oldHex, "%016llx", static_cast<unsigned long long>(old));
  std::snprintf(newHex, sizeof newHex, "%016llx", static_cast<unsigned long long>(outer.value()));
  // Old and new sum both have 16 digits, so the replacement keeps the manifest's layout. If the
  // manifest did not hold the old sum, find would give npos and replace would throw, so a segment
  // that does not belong to this manifest cannot pass unnoticed.
  rewriteManifest(folder, [&](std::string& text) { text.replace(text.find(oldHex), 16, newHex); });
}

// The freq lists of every order, folding, filter and bound worth telling apart.
std::vector<FreqListOptions> everyKindOfList() {
  // Three orders, two foldings, five filters and three pairs of bounds make 90 lists. The filters
  // "Ü*" and "ü*" differ only in the case of a letter outside ASCII, which matters once forms are
  // folded.
  std::vector<FreqListOptions> lists;
  for (const FreqOrder order :
       {FreqOrder::kFrequency, FreqOrder::kAlphabetical, FreqOrder::kRetrograde}) {
    for (const bool fold : {false, true}) {
      for (const std::string filter : {"", "*e*", "[a-z]*", "Ü*", "ü*"}) {
        lists.push_back({order, fold, filter, 0, 0});
        lists.push_back({order, fold, filter, 2, 0});
        lists.push_back({order, fold, filter, 0, 1});
      }
    }
  }
  return lists;
}

// Texts of 100,000 tokens in all, so that they are read in two halves at once (TokenRowScan.h),
// the middle falling inside a text; forms of many lengths and cases.
void fillLarge(Korpus& k) {
  // Each text gets 25,000 words made by arithmetic, so two calls fill two corpora alike and the
  // results of separate runs can be compared.
  for (int text = 0; text < 4; ++text) {
    std::string words;
    for (int i = 0; i < 25000; ++i) {
      // Since 7919 and 5003 have no common factor, n takes each value from 0 to 5002 once in any
      // 5,003 consecutive words of a text. The largest product, 24,999 * 7919, is about 198
      // million and fits an int.
      const int n = (i * 7919 + text * 104729) % 5003;
      // Different n can give one form, and forms that differ only in the case of their first
      // letter: n = 0 gives "W0ä", n = 1 gives "w1" and n = 1009 gives "w0".
      words += (n % 5 == 0 ? "W" : "w") + std::to_string(n % 1009) + (n % 3 == 0 ? "ä " : " ");
    }
    k.file_add("large " + std::to_string(text), words);
  }
}

// Each test works on a corpus file in a temporary folder of its own. The helpers open a new Korpus
// for each question, so they see what is committed in the file and carry no counts from one
// question to the next. Tests that loop over cases delete the corpus and its index folder before
// making the next corpus.
class CorpusIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A variable set in the shell that runs the tests would switch the index off and make the
    // tests that expect it fail.
    unsetenv("QUILLORY_NO_INDEX");
    // An index that goes to the cache folder lands in the test's temporary folder and not in the
    // user's own cache.
    setenv("XDG_CACHE_HOME", dir_.file("cache").c_str(), 1);
  }
  // QUILLORY_NO_INDEX needs no clearing here for the tests of this fixture, since SetUp removes it
  // before each of them.
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  // A corpus of a few texts, committed, with its index built.
  void makeIndexedCorpus(const std::function<void(Korpus&)>& fill) {
    // The order matters: buildIndex throws while the store holds changes that are not committed,
    // so db_save comes first. The folder it returns is kept because the tests damage and inspect
    // the files in it.
    Korpus writer;
    writer.db_new(path_);
    fill(writer);
    writer.db_save();
    folder_ = writer.buildIndex(nullptr);
    writer.db_close();
  }
  // Both texts hold words that differ only in case, so folding really merges entries: "the" twice
  // and "THE" once become "the" three times.
  void makeIndexedCorpus() {
    makeIndexedCorpus([](Korpus& k) {
      k.file_add("one", "Über die Brücke, über den Fluss: über alles.");
      k.file_add("two", "the cat and the Cat and THE CAT");
    });
  }

  // Every list of the corpus, read with the index (when useIndex) or by scanning.
  std::vector<List> lists(bool useIndex, bool refuseRowReads = false) {
    // With refuseRowReads the reader may not read the forms of the token rows. If the index is not
    // used, the fallback to the rows then ends in an Error, so a list that does come back proves
    // that the index was used.
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    EXPECT_NE(reader.db, nullptr);
    reader.useIndex = useIndex;
    if (refuseRowReads) sqlite3_set_authorizer(reader.db, refuseForms, nullptr);
    // The counts are filled once, from the index or the rows; every list is made from them.
    std::vector<List> all;
    for (const FreqListOptions& options : everyKindOfList())
      all.push_back(asPairs(reader.getWordFreq(options)));
    return all;
  }

  // A new connection is opened for the question, so the answer concerns the committed file and not
  // the changes of a store that a test still has open.
  IndexStatus status() {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    return CorpusIndex::open(reader.db).status;
  }

  // Unlike status(), which only opens the index, this runs the full check that also finds damage
  // the opening does not notice.
  IndexCheckReport check() {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    return reader.checkIndex(nullptr);
  }

  // dir_ has to stay declared before path_: members are initialised in the order of their
  // declaration, and path_ is made from dir_.
  test::TempDir dir_;
  const std::string path_ = dir_.file("c.crp3");
  std::filesystem::path folder_;
};

// Each corpus is listed twice, by scanning the rows and from the index with the rows' forms
// refused. Equal lists therefore mean that the index alone gives the same answer as the rows.
TEST_F(CorpusIndexTest, ListsFromTheIndexAreThoseOfTheTokenRows) {
  const struct {
    const char* name;
    std::function<void(Korpus&)> fill;
  } cases[] = {
      {"empty corpus", [](Korpus&) {}},
      {"texts without tokens",
       [](Korpus& k) {
         k.file_add("blank", " ");
         k.file_add("words", "a b a");
         k.file_add("blank too", "\n");
       }},
      {"texts removed and replaced",
       [](Korpus& k) {
         k.file_add("one", "alpha beta alpha");
         k.file_add("two", "beta gamma");
         k.file_add("three", "gamma delta");
         k.file_del("two");
         k.file_add("one", "alpha Alpha ALPHA epsilon");
       }},
      {"several scripts and combining marks",
       [](Korpus& k) {
         // The word été appears with combining accents and with composed letters. The two look the
         // same but are different bytes, so index and rows must agree on whether they are one
         // form.
         k.file_add("mixed",
                    "Σοφία ΣΟΦΊΑ σοφία Мир мир МИР 東京 東京 İstanbul istanbul "
                    "e\u0301te\u0301 \u00e9t\u00e9 ÉTÉ Straße STRASSE ǅemal ǆemal");
         k.file_add("latin", "Über über ÜBER Äpfel äpfel");
       }},
      {"rows enough to be read in two halves", [](Korpus& k) { fillLarge(k); }},
      {"NULL and empty forms put in by SQL",
       [](Korpus& k) {
         // The rows go in through SQL, past file_add, so that a NULL form and an empty form are
         // stored side by side; the index must keep the two apart.
         k.file_add("one", "x y x");
         execute(k.db,
                 "INSERT INTO wortliste (wort, txt_id) VALUES (NULL, 1), (NULL, 1), ('', 1), "
                 "('X', 1)");
       }},
  };
  for (const auto& corpus : cases) {
    SCOPED_TRACE(corpus.name);
    // The old corpus and index go first, so that no case can be answered by the files of the case
    // before it.
    std::filesystem::remove_all(dir_.file("c.crp3.idx"));
    std::filesystem::remove(path_);
    makeIndexedCorpus(corpus.fill);
    ASSERT_EQ(status(), IndexStatus::kValid);
    const std::vector<List> scanned = lists(false);
    EXPECT_EQ(lists(true, true), scanned);
    EXPECT_EQ(check().verdict, Verdict::kSound);
  }
}

using Form = std::optional<std::string>;  // none for a NULL form

// The number is read in the byte order of the machine, as the file holds it. Nothing checks the
// range: the caller must make sure that eight bytes follow at.
std::uint64_t numberAt(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Forms on both sides of the count from which positions are a Roaring bitmap: "the" above it (half
// of it in one long run), "The" exactly at it, "THE" one below, all three folding to one
// lower-case form; forms once in several scripts.
void fillAroundTheRoaringCount(Korpus& k) {
  // With N for kRoaringFromCount, the loop writes "The" N times, "THE" N - 1 times and "the" N
  // times, and the run after it adds N more "the". Lower-cased, that is one form with 4N - 1
  // positions.
  std::string words;
  for (std::uint64_t i = 0; i < kRoaringFromCount; ++i) {
    words += "The ";
    // The last round leaves "THE" out, which puts that form one below the count.
    words += i + 1 < kRoaringFromCount ? "THE " : "";
    words += "the x" + std::to_string(i % 13) + " ";
  }
  for (std::uint64_t i = 0; i < kRoaringFromCount; ++i) words += "the ";
  k.file_add("frequent", words);
  k.file_add("once", "Σοφία ΣΟΦΊΑ σοφία Мир мир 東京 İstanbul Straße STRASSE ǅemal");
}

// The expected values are worked out here from the rows by plain SQL and then compared with each
// section of the index: the id stream, the text runs, the positions in both layers and the map
// from a word form to its lower case.
TEST_F(CorpusIndexTest, TheStreamTextsAndPositionsAreThoseOfTheTokenRows) {
  const struct {
    const char* name;
    std::function<void(Korpus&)> fill;
    std::size_t atLeastTokens;        // so that the rows are read in two halves
    std::vector<std::size_t> counts;  // of forms the corpus must have
  } cases[] = {
      {"rows read in two halves, a NULL form",
       [](Korpus& k) {
         fillLarge(k);
         k.file_add("small", "Über über ÜBER Σοφία ΣΟΦΊΑ");
         execute(k.db, "INSERT INTO wortliste (wort, txt_id) VALUES (NULL, 1)");
       },
       65537,
       {1}},
      {"forms rare and frequent",
       fillAroundTheRoaringCount,
       0,
       {1, kRoaringFromCount - 1, kRoaringFromCount, kRoaringFromCount * 2}},
  };
  for (const auto& corpus : cases) {
    SCOPED_TRACE(corpus.name);
    std::filesystem::remove_all(dir_.file("c.crp3.idx"));
    std::filesystem::remove(path_);
    makeIndexedCorpus(corpus.fill);
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    // What the rows say, read by SQL: each token's form and text, the runs of the texts, and the
    // positions of every form as stored and lower-cased.
    std::vector<Form> forms;
    // The key is an optional, so the tokens without a form are collected under a key of their own
    // and not under the empty string.
    std::vector<std::vector<std::uint64_t>> runs;  // text, first, tokens
    std::map<Form, std::vector<std::uint32_t>> positions, lowerPositions;
    {
      sqlite3_stmt* rows = nullptr;
      // A token's position is its rank in the order of the ids, counted from 0. Gaps that removed
      // rows leave in the ids make no gaps in the positions.
      ASSERT_EQ(sqlite3_prepare_v2(reader.db, "SELECT wort, txt_id FROM wortliste ORDER BY id", -1,
                                   &rows, nullptr),
                SQLITE_OK);
      std::string lowered;
      while (sqlite3_step(rows) == SQLITE_ROW) {
        // SQLite returns a null pointer for NULL and a valid pointer for an empty string; this is
        // where the two are told apart.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        const Form form = text ? Form(text) : std::nullopt;
        const auto textId = static_cast<std::uint64_t>(sqlite3_column_int64(rows, 1));
        const auto position = static_cast<std::uint32_t>(forms.size());
        // A run ends where the text id changes, so one text can have several runs. The NULL row
        // that the first case adds for text 1 comes after the rows of later texts and makes a
        // second run of one token.
        if (runs.empty() || runs.back()[0] != textId) runs.push_back({textId, position, 0});
        ++runs.back()[2];
        forms.push_back(form);
        positions[form].push_back(position);
        // lowered keeps its value from the row before when the form is NULL, so the next line may
        // use it only when there is a form.
        if (form) lowerCase(*form, lowered);
        lowerPositions[form ? Form(lowered) : std::nullopt].push_back(position);
      }
      sqlite3_finalize(rows);
    }
    // These two checks guard the test itself: should the fill functions or the threshold change,
    // they fail before the case silently stops covering what its name promises.
    ASSERT_GE(forms.size(), corpus.atLeastTokens);
    for (const std::size_t count : corpus.counts) {
      EXPECT_TRUE(std::any_of(positions.begin(), positions.end(),
                              [&](const auto& form) { return form.second.size() == count; }))
          << "no form of " << count << " tokens";
    }

    const CorpusIndex::Opened opened = CorpusIndex::open(reader.db);
    ASSERT_EQ(opened.status, IndexStatus::kValid);
    const CorpusIndex& index = *opened.index;
    // The views and spans taken from here on belong to the opened index, so opened has to stay
    // alive until the end of this round.
    const std::optional<LexiconView> wordForms = index.lexicon(Layer::kWordForm);
    const std::optional<LexiconView> lower = index.lexicon(Layer::kLowerCase);
    const auto ids = index.ids(SectionKind::kIdStream, Layer::kWordForm);
    const auto lowerOf = index.ids(SectionKind::kLayerMap, Layer::kLowerCase);
    ASSERT_TRUE(wordForms && lower && ids && lowerOf);
    const auto formOf = [](const LexiconView& lexicon, std::size_t id) {
      return lexicon.isNull(id) ? std::nullopt : Form(lexicon.form(id));
    };
    // The sizes must agree before the loop below, which indexes the stream with the numbers of the
    // rows.
    ASSERT_EQ(ids->size(), forms.size());
    // Wrong tokens are counted and reported once, since a failure for each would give up to
    // 100,000 messages.
    std::size_t wrongTokens = 0;
    for (std::size_t i = 0; i < forms.size(); ++i)
      wrongTokens += formOf(*wordForms, (*ids)[i]) != forms[i] ? 1 : 0;
    EXPECT_EQ(wrongTokens, 0u);

    const std::string_view texts = *index.section(SectionKind::kTexts, Layer::kWordForm);
    std::vector<std::vector<std::uint64_t>> indexRuns;
    // The section starts with the number of runs, followed by 24 bytes for each: text id, first
    // position, number of tokens. The three numbers of run 1 therefore stand at bytes 32, 40 and
    // 48.
    for (std::uint64_t i = 0; i < numberAt(texts, 0); ++i)
      indexRuns.push_back({numberAt(texts, 8 + 24 * i), numberAt(texts, 16 + 24 * i),
                           numberAt(texts, 24 + 24 * i)});
    EXPECT_EQ(indexRuns, runs);

    for (const auto& [layer, lexicon, expected] :
         {std::tuple{Layer::kWordForm, &*wordForms, &positions},
          std::tuple{Layer::kLowerCase, &*lower, &lowerPositions}}) {
      std::map<Form, std::vector<std::uint32_t>> fromIndex;
      // A list that cannot be read is replaced by the single position 4294967295, which no row of
      // these corpora has, so it shows up as a difference and does not throw.
      for (std::size_t id = 0; id < lexicon->size(); ++id)
        fromIndex[formOf(*lexicon, id)] = index.positions(layer, id).value_or(std::vector{~0u});
      // A comparison inside EXPECT_TRUE names the layer on failure without printing maps of many
      // thousands of positions.
      EXPECT_TRUE(fromIndex == *expected) << "layer " << static_cast<int>(layer);
      // Ids run from 0 to size() - 1, so size() is the first invalid one and must give no list.
      EXPECT_FALSE(index.positions(layer, lexicon->size())) << "a form past the last";
    }
    std::size_t wrongLowerCase = 0;
    // The map goes from the id of a word form to the id of its lower-case form. Both ids are
    // turned back into text before the comparison, so the test does not depend on how either
    // lexicon is ordered.
    for (std::size_t id = 0; id < wordForms->size(); ++id) {
      const Form form = formOf(*wordForms, id);
      std::string lowered;
      if (form) lowerCase(*form, lowered);
      wrongLowerCase += formOf(*lower, (*lowerOf)[id]) != (form ? Form(lowered) : std::nullopt);
    }
    EXPECT_EQ(wrongLowerCase, 0u) << "forms whose lower case the map gets wrong";
  }
}

TEST_F(CorpusIndexTest, TheSwitchesLeaveTheIndexUnused) {
  makeIndexedCorpus();
  EXPECT_NO_THROW(lists(true, true));
  // This also shows that the refusal works: a scan has to read the forms and fails, which gives
  // the EXPECT_NO_THROW tests their meaning.
  EXPECT_THROW(lists(false, true), Error);
  // The variable overrules useIndex, which is true in this call. The value "0" further down leaves
  // the index in use, so it is not enough for the variable to be set.
  setenv("QUILLORY_NO_INDEX", "1", 1);
  EXPECT_THROW(lists(true, true), Error);
  setenv("QUILLORY_NO_INDEX", "0", 1);
  EXPECT_NO_THROW(lists(true, true));
}

TEST_F(CorpusIndexTest, AnotherConnectionsCommitMakesTheIndexStale) {
  const struct {
    const char* name;
    const char* sql;
  } changes[] = {
      {"a text added",
       "INSERT INTO texte (id, pfad, txt, anz_tokens, anz_types) VALUES (9, 'nine', 'the', 1, 1);"
       "INSERT INTO wortliste (wort, txt_id) VALUES ('the', 9)"},
      {"a text removed", "DELETE FROM wortliste WHERE txt_id = 1; DELETE FROM texte WHERE id = 1"},
      {"a form changed in place, the counts kept",
       "UPDATE wortliste SET wort = 'dog' WHERE id = 1"},
  };
  // The third change keeps the number of rows and their ids, so comparing counts could not reveal
  // it. The index must be found stale from the state of the file.
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    std::filesystem::remove_all(dir_.file("c.crp3.idx"));
    std::filesystem::remove(path_);
    makeIndexedCorpus();
    const std::vector<List> before = lists(true);
    changeFromOutside(path_, change.sql);
    EXPECT_EQ(status(), IndexStatus::kStale);
    const std::vector<List> after = lists(true);
    // The lists must differ from those taken before the change; otherwise an answer from the stale
    // index could pass unnoticed.
    EXPECT_NE(after, before);
    EXPECT_EQ(after, lists(false));
    // For the check a stale index counts as no index and not as a damaged one.
    EXPECT_EQ(check().verdict, Verdict::kNone);
  }
}

TEST_F(CorpusIndexTest, AnIndexIsUnusedWhileTheStoreHoldsChangesOfItsOwn) {
  makeIndexedCorpus();
  Korpus korpus;
  korpus.db_open(path_);
  // The text is added but not saved, so the rows this connection sees differ from the committed
  // file that the index describes. The answer is kUnreliable and not kStale, and a build is
  // refused for the same reason.
  korpus.file_add("three", "cat cat cat");
  EXPECT_EQ(CorpusIndex::open(korpus.db).status, IndexStatus::kUnreliable);
  WordCounts counts(collationLocaleFromEnvironment());
  // The result false tells the caller to count from the rows.
  EXPECT_FALSE(fillWordCountsFromIndex(korpus.db, counts));
  EXPECT_THROW(korpus.buildIndex(nullptr), Error);
}

TEST_F(CorpusIndexTest, ACorpusInWalModeHasNoIndexItUses) {
  makeIndexedCorpus();
  const std::vector<List> before = lists(true);
  // In WAL mode a commit leaves the file's change counter as it is; the counts stay too.
  changeFromOutside(path_,
                    "PRAGMA journal_mode=WAL; UPDATE wortliste SET wort = 'dog' WHERE id = 1");
  // WAL mode is stored in the database file, so it still holds for the new connections opened here
  // after the one that set it has closed.
  EXPECT_EQ(status(), IndexStatus::kUnreliable);
  EXPECT_EQ(lists(true), lists(false));
  EXPECT_NE(lists(true), before);
  Korpus korpus;
  korpus.db_open(path_, FileAccess::kReadOnly);
  EXPECT_THROW(korpus.buildIndex(nullptr), Error);
}

// The cases fall into two groups: damage that breaks a checksum, the size or the presence of a
// file, and files whose checksums are made right again, so that only a version number or an
// unreadable entry can give them away.
TEST_F(CorpusIndexTest, DamagedOrForeignIndexFilesAreUnusedAndARebuildRepairsThem) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path& folder)> damage;
  } damages[] = {
      {"a count of the lexicon changed",
       [](const std::filesystem::path& folder) {
         std::string bytes = contentOf(segmentOf(folder));
         // After the lexicon's number of forms and NULL flag.
         const std::size_t firstCount =
             sectionPlace(bytes, SectionKind::kLexicon, Layer::kWordForm).first + 16;
         // Only one byte changes and the file keeps its length, so nothing but a checksum can show
         // the damage.
         bytes[firstCount] = static_cast<char>(bytes[firstCount] + 1);
         overwrite(segmentOf(folder), bytes);
       }},
      {"the segment truncated",
       [](const std::filesystem::path& folder) {
         // The last 8 bytes are the outer checksum; without them, the places counted back from the
         // end also point at the wrong bytes.
         std::filesystem::resize_file(segmentOf(folder),
                                      std::filesystem::file_size(segmentOf(folder)) - 8);
       }},
      {"the segment missing",
       [](const std::filesystem::path& folder) { std::filesystem::remove(segmentOf(folder)); }},
      {"the segment of another format",
       [](const std::filesystem::path& folder) {
         std::string bytes = contentOf(segmentOf(folder));
         bytes.replace(0, 8, "SQLite f");
         overwrite(segmentOf(folder), bytes);
       }},
      {"a segment of the earlier format, its checksums right",
       [](const std::filesystem::path& folder) {
         std::string bytes = contentOf(segmentOf(folder));
         // Byte 8 comes right after the eight bytes that name the format. The segment is sealed
         // again, so it must be refused for its version and not for a wrong sum.
         bytes[8] = 1;
         resealSegment(folder, bytes);
       }},
      {"the manifest changed",
       [](const std::filesystem::path& folder) {
         std::string text = contentOf(folder / "manifest");
         // The key and its space are 11 characters, so the first digit of its number becomes 9.
         // The checksum line stays as it was and no longer fits the text.
         text[text.find("token-rows ") + 11] = '9';
         overwrite(folder / "manifest", text);
       }},
      {"the manifest of a later version, its checksum right",
       [](const std::filesystem::path& folder) {
         rewriteManifest(folder,
                         [](std::string& text) { text.replace(text.find(" 2\n"), 3, " 3\n"); });
       }},
      {"the manifest naming a checksum that is no number, its own checksum right",
       [](const std::filesystem::path& folder) {
         // The text ends in 16 digits and a line break here, since rewriteManifest has cut its own
         // checksum line off. Counting back 17 therefore hits the first digit, and 'x' is no
         // hexadecimal digit.
         rewriteManifest(folder, [](std::string& text) { text[text.size() - 17] = 'x'; });
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::filesystem::remove_all(dir_.file("c.crp3.idx"));
    std::filesystem::remove(path_);
    makeIndexedCorpus();
    const std::vector<List> scanned = lists(false);
    damage.damage(folder_);
    // With the forms refused, an Error means that the reader turned from the damaged index to the
    // rows. The next line allows the rows and expects the right lists.
    EXPECT_THROW(lists(true, true), Error) << "the damaged index was used";
    EXPECT_EQ(lists(true), scanned);
    const IndexCheckReport report = check();
    EXPECT_EQ(report.verdict, Verdict::kDamaged);
    EXPECT_EQ(report.folder, folder_.string());
    {
      // The corpus is opened read-only: a build reads it and writes only to the index's folder.
      // The block closes this connection before the next readers open theirs.
      Korpus writer;
      writer.db_open(path_, FileAccess::kReadOnly);
      EXPECT_EQ(writer.buildIndex(nullptr), folder_.string());
    }
    EXPECT_EQ(lists(true, true), scanned);
    EXPECT_EQ(check().verdict, Verdict::kSound);
  }
}

// Damage that breaks a checksum is told apart from damage with every checksum right, where the
// positions decode but are wrong. In both cases the index still opens, reading the form does not
// give its intact positions, and the check reports the damage.
TEST_F(CorpusIndexTest, DamagedPositionsAreFoundByTheirChecksumOrTheCheck) {
  const struct {
    const char* name;
    bool frequent;  // a form of a bitmap, else one of gaps
    bool reseal;    // every checksum made right again
  } damages[] = {
      {"a byte of the most frequent form's bitmap changed", true, false},
      {"a byte of the most frequent form's bitmap changed, every checksum right", true, true},
      {"a rare form's last position moved on by one", false, false},
      {"a rare form's last position moved on by one, every checksum right", false, true},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::filesystem::remove_all(dir_.file("c.crp3.idx"));
    std::filesystem::remove(path_);
    makeIndexedCorpus(fillAroundTheRoaringCount);
    std::size_t form = 0;
    std::vector<std::uint32_t> intact;
    std::string segment = contentOf(segmentOf(folder_));
    const auto [offset, length] = sectionPlace(segment, SectionKind::kPostings, Layer::kWordForm);
    const std::size_t forms = numberAt(segment, offset);
    // The postings end in a table of one 8-byte end for each form, counted from byte 16 of the
    // section and exclusive. With 3 forms in 100 bytes, the end of form 1 stands at byte 84; if it
    // is 20, the form's last byte is byte 35 of the section.
    const auto lastByte = [&, offset = offset, length = length](std::size_t id) {
      return offset + 16 + numberAt(segment, offset + length - 8 * forms + 8 * id) - 1;
    };
    {
      Korpus reader;
      reader.db_open(path_, FileAccess::kReadOnly);
      const CorpusIndex::Opened opened = CorpusIndex::open(reader.db);
      ASSERT_EQ(opened.status, IndexStatus::kValid);
      const LexiconView lexicon = *opened.index->lexicon(Layer::kWordForm);
      const auto ids = *opened.index->ids(SectionKind::kIdStream, Layer::kWordForm);
      ASSERT_EQ(forms, lexicon.size());
      bool found = false;
      for (std::size_t id = 0; id < forms && !found; ++id) {
        const std::vector<std::uint32_t> positions = *opened.index->positions(Layer::kWordForm, id);
        // For a rare form, the position after the last must exist and belong to another form. The
        // moved position is then a possible one, and with the checksums right only a comparison
        // with the stream or the rows can show that it is wrong.
        const std::uint32_t last = positions.back();
        if (damage.frequent) {
          // This keeps the form with the highest count seen so far, and the first one on a tie.
          found = id == 0 || lexicon.count(id) > lexicon.count(form);
        } else {
          // The last gap one byte below 0x7f (the byte before it ends the gap before): one
          // more moves the last position on by one.
          found = positions.size() > 1 &&
                  static_cast<std::uint64_t>(lexicon.count(id)) < kRoaringFromCount &&
                  static_cast<unsigned char>(segment[lastByte(id)]) < 0x7f &&
                  static_cast<unsigned char>(segment[lastByte(id) - 1]) < 0x80 &&
                  last + 1 < ids.size() && ids[last + 1] != id;
        }
        if (found) {
          form = id;
          intact = positions;
        }
        // Clearing found keeps the loop going to the last form, which the search for the most
        // frequent one needs; the search for a rare form stops at its first match.
        if (damage.frequent) found = false;
      }
      // An empty list means that no form met the conditions, and the damage below would hit form 0
      // for no reason.
      ASSERT_FALSE(intact.empty());
      ASSERT_EQ(static_cast<std::uint64_t>(lexicon.count(form)) >= kRoaringFromCount,
                damage.frequent);
    }
    segment[lastByte(form)] = static_cast<char>(segment[lastByte(form)] + 1);
    if (damage.reseal)
      resealSegment(folder_, segment);
    else
      overwrite(segmentOf(folder_), segment);
    {
      Korpus reader;
      reader.db_open(path_, FileAccess::kReadOnly);
      const CorpusIndex::Opened opened = CorpusIndex::open(reader.db);
      // Opening does not verify the postings, so the index counts as valid although they are
      // damaged; the fault shows when the positions are read.
      ASSERT_EQ(opened.status, IndexStatus::kValid) << "only the postings are damaged";
      // With a broken checksum no list comes back, and with the checksums right a different one
      // does. Both are unequal to the intact positions.
      EXPECT_NE(opened.index->positions(Layer::kWordForm, form), intact);
    }
    const IndexCheckReport report = check();
    EXPECT_EQ(report.verdict, Verdict::kDamaged);
    EXPECT_THAT(report.problems, ::testing::Contains(::testing::HasSubstr("positions")));
    {
      Korpus writer;
      writer.db_open(path_, FileAccess::kReadOnly);
      writer.buildIndex(nullptr);
    }
    EXPECT_EQ(check().verdict, Verdict::kSound);
  }
}

// What every analysis that reads the id stream or the postings gives: the searches with their
// prefilter, the token index with the collocates and n-grams, the dispersion measures.
std::vector<std::string> answersOf(const std::string& path, bool useIndex) {
  // All answers are turned into lines of text, so those of an index run and of a scan can be
  // compared as one list, and a failure shows the line that differs.
  Korpus reader;
  reader.db_open(path, FileAccess::kReadOnly);
  reader.useIndex = useIndex;
  std::vector<std::string> answers = test::searchesOf(reader);
  for (std::string& line : test::cooccurrencesOf(reader)) answers.push_back(std::move(line));
  for (const FormCase formCase : {FormCase::kExact, FormCase::kFolded}) {
    // In the order of the forms' bytes, which the table need not have.
    std::map<std::string, std::string> measures;
    computeDispersion(reader, {formCase}).forEach([&](std::string_view form, const auto& m) {
      char line[128];
      // The format %a writes the floating-point value exactly, so equal lines mean equal values
      // and not just values that round alike.
      std::snprintf(line, sizeof line, " %lld %lld %a", static_cast<long long>(m.frequency),
                    static_cast<long long>(m.range), m.dp);
      measures.emplace(form, line);
    });
    for (const auto& [form, line] : measures) answers.push_back(form + line);
  }
  return answers;
}

// One byte is changed in a middle block of a section. Each run or form whose bytes touch that
// block must fail to read, the others must read as before, and the analyses must still give the
// answers of a scan.
TEST_F(CorpusIndexTest, ADamagedBlockFailsTheReadsThatTouchItAndNoOther) {
  for (const SectionKind kind : {SectionKind::kIdStream, SectionKind::kPostings}) {
    const bool stream = kind == SectionKind::kIdStream;
    SCOPED_TRACE(stream ? "a block of the id stream" : "a block of the postings");
    std::filesystem::remove_all(dir_.file("c.crp3.idx"));
    std::filesystem::remove(path_);
    makeIndexedCorpus(fillLarge);
    const std::vector<std::string> scanned = answersOf(path_, false);
    std::string segment = contentOf(segmentOf(folder_));
    std::uint32_t blockBytes = 0;
    std::memcpy(&blockBytes, segment.data() + 12, 4);
    const auto [offset, length] = sectionPlace(segment, kind, Layer::kWordForm);
    // The bytes of the section that each run's ids or each form's positions take, and what
    // they read as while every block is sound.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::vector<std::vector<std::uint32_t>> intact;
    std::vector<IndexTextRun> runs;
    // These two numbers are used for the postings only; the stream's ranges are worked out from
    // the text runs.
    const std::size_t forms = numberAt(segment, offset);
    const std::size_t ends = length - 8 * forms;  // of the postings
    {
      Korpus reader;
      reader.db_open(path_, FileAccess::kReadOnly);
      const CorpusIndex::Opened opened = CorpusIndex::open(reader.db);
      ASSERT_EQ(opened.status, IndexStatus::kValid);
      if (stream) {
        // The span belongs to the opened index, which is gone after this block, so the runs are
        // copied for the second reader.
        const std::span<const IndexTextRun> held = *opened.index->textRuns();
        for (const IndexTextRun& run : held) {
          runs.push_back(run);
          // The ids take 4 bytes each after 8 bytes at the section's start. A run of 25,000 tokens
          // from position 25,000 covers the bytes from 100,008 up to, not including, 200,008.
          ranges.emplace_back(8 + 4 * run.first, 8 + 4 * (run.first + run.tokens));
          const auto ids = *opened.index->runIds(run);
          intact.emplace_back(ids.begin(), ids.end());
        }
      } else {
        for (std::size_t id = 0; id < forms; ++id) {
          // A form's bytes start where those of the form before it end, and form 0 starts at 0.
          const std::size_t start = id == 0 ? 0 : numberAt(segment, offset + ends + 8 * (id - 1));
          ranges.emplace_back(16 + start, 16 + numberAt(segment, offset + ends + 8 * id));
          intact.push_back(*opened.index->positions(Layer::kWordForm, id));
        }
      }
    }
    // A block of the middle: neither the section's numbers at its start nor the postings' table
    // of ends at their end lie in it.
    const std::size_t block = stream ? 3 : 1;
    // The whole block has to lie in front of the section's end, or of the table of ends for the
    // postings. If the block size or the corpus changes, this fails before the wrong bytes are
    // damaged.
    ASSERT_LT((block + 1) * blockBytes, stream ? length : ends);
    const std::size_t damaged = offset + block * blockBytes + 5;
    // Flipping a bit changes the byte whatever its value was.
    segment[damaged] = static_cast<char>(segment[damaged] ^ 0x20);
    overwrite(segmentOf(folder_), segment);
    {
      Korpus reader;
      reader.db_open(path_, FileAccess::kReadOnly);
      const CorpusIndex::Opened opened = CorpusIndex::open(reader.db);
      ASSERT_EQ(opened.status, IndexStatus::kValid) << "only the block is damaged";
      std::size_t failed = 0;
      for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Both ranges exclude their end, so bytes that stop exactly where the damaged block begins
        // do not touch it.
        const bool touched =
            ranges[i].first < (block + 1) * blockBytes && ranges[i].second > block * blockBytes;
        // The value stays empty when the read fails, which makes the two kinds of section
        // comparable below.
        std::optional<std::vector<std::uint32_t>> read;
        if (stream) {
          if (const auto ids = opened.index->runIds(runs[i]))
            read = std::vector<std::uint32_t>(ids->begin(), ids->end());
        } else {
          read = opened.index->positions(Layer::kWordForm, i);
        }
        if (touched) {
          EXPECT_FALSE(read) << "read " << i;
          ++failed;
        } else {
          EXPECT_EQ(read, intact[i]) << "read " << i;
        }
      }
      // At least one read must fail and at least one succeed, or the loop would have tested only
      // half of what the test's name says.
      EXPECT_GT(failed, 0u);
      EXPECT_LT(failed, ranges.size());
    }
    // The analyses whose reads fail read the token rows instead.
    EXPECT_EQ(answersOf(path_, true), scanned);
    const IndexCheckReport report = check();
    EXPECT_EQ(report.verdict, Verdict::kDamaged);
    EXPECT_THAT(report.problems, ::testing::Contains("Some of its bytes fail their checksums."));
  }
}

TEST_F(CorpusIndexTest, TheCheckFindsAnIndexThatDiffersFromTheRows) {
  makeIndexedCorpus();
  // The same state with other rows: the segment and manifest of one corpus put beside another
  // whose state they match (the first text's forms changed, counts and ids kept, counter too).
  const std::string other = dir_.file("other.crp3");
  std::filesystem::copy_file(path_, other);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    execute(db, "UPDATE wortliste SET wort = 'dog' WHERE id = 1");
    sqlite3_close(db);
  }
  // The counter is part of the header; the copy of the original's header makes it match again.
  std::string otherBytes = contentOf(other);
  // Bytes 24 to 27 of an SQLite file hold its change counter, which the UPDATE above has moved on.
  // With the old value back, the file's state matches the manifest again although a form differs.
  const std::string original = contentOf(path_);
  otherBytes.replace(24, 4, original.substr(24, 4));
  overwrite(other, otherBytes);
  std::filesystem::copy(folder_, dir_.file("other.crp3.idx"));
  Korpus reader;
  reader.db_open(other, FileAccess::kReadOnly);
  // The opening compares states and not contents, so it accepts this index. That is why the full
  // check has to find the difference.
  ASSERT_EQ(CorpusIndex::open(reader.db).status, IndexStatus::kValid);
  // The changed form makes both the lexicon and the stream disagree with the rows, and each must
  // be reported.
  const IndexCheckReport report = reader.checkIndex(nullptr);
  EXPECT_EQ(report.verdict, Verdict::kDamaged);
  EXPECT_THAT(report.problems, ::testing::Contains(::testing::HasSubstr("lexicon")));
  EXPECT_THAT(report.problems, ::testing::Contains(::testing::HasSubstr("stream")));
}

TEST_F(CorpusIndexTest, ABuildThatFailsLeavesTheOldIndex) {
  makeIndexedCorpus();
  // Both files are kept as bytes, so the comparison after a failed build also notices a rewrite
  // that would still give a valid index.
  const std::string manifest = contentOf(folder_ / "manifest");
  const std::string segment = contentOf(segmentOf(folder_));
  const struct {
    const char* name;
    int stopAfterSteps;
    std::uint64_t memoryLimit;
    ErrorKind kind;
  } failures[] = {
      {"stopped", 0, std::uint64_t{1} << 30, ErrorKind::Stopped},
      {"past the memory limit", -1, 64, ErrorKind::MemoryLimit},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    Korpus korpus;
    korpus.db_open(path_, FileAccess::kReadOnly);
    // 64 bytes are less than the build needs even for this small corpus, while the limit of 1 GiB
    // in the other case leaves the stop as the only cause of failure.
    korpus.memoryLimit = failure.memoryLimit;
    test::RecordingProgress progress;
    progress.stopAfterSteps = failure.stopAfterSteps;
    try {
      korpus.buildIndex(&progress);
      ADD_FAILURE() << "the build did not fail";
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), failure.kind) << error.what();
    }
    EXPECT_EQ(contentOf(folder_ / "manifest"), manifest);
    EXPECT_EQ(contentOf(segmentOf(folder_)), segment);
    // A single segment file means that the failed build left nothing half-written beside the old
    // one.
    EXPECT_EQ(segmentFiles(folder_), 1);
    EXPECT_EQ(CorpusIndex::open(korpus.db).status, IndexStatus::kValid);
  }
}

// Signals on the pipe once the build writes its segment, then waits to be killed.
class KilledWhileWriting : public Progress {
 public:
  explicit KilledWhileWriting(int pipe) : pipe_(pipe) {}
  // A build calls this once for reading the rows and once for writing the segment, so phase_ is 2
  // while it writes.
  void setMaximum(std::int64_t) override { ++phase_; }
  void step() override {
    if (phase_ < 2) return;
    const char signal = 1;
    // If the parent cannot be told, the child ends. The closed pipe then gives the parent an end
    // of file, so it does not wait without end.
    if (write(pipe_, &signal, 1) != 1) _exit(3);
    // Returning would let the build go on and finish. The loop is needed because pause returns
    // after a signal has been handled.
    for (;;) pause();
  }
  void reset() override {}

 private:
  int pipe_;
  int phase_ = 0;
};

TEST_F(CorpusIndexTest, ABuildKilledWhileWritingLeavesTheOldIndexAndItsLeftoversGo) {
  // Enough forms for the writer to report progress while it writes their positions.
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "w" + std::to_string(i) + " ";
  makeIndexedCorpus([&](Korpus& k) { k.file_add("many", many); });
  const std::string manifest = contentOf(folder_ / "manifest");
  // The old index must be stale, so that the state after the kill can be told from that of a
  // finished build.
  changeFromOutside(path_, "DELETE FROM wortliste WHERE id = 1");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each process closes the end of the pipe that it does not use. If the parent kept the writing
    // end open, its read would never see the end of file when the child ends early.
    close(pipeFds[0]);
    KilledWhileWriting progress(pipeFds[1]);
    Korpus korpus;
    korpus.db_open(path_, FileAccess::kReadOnly);
    try {
      korpus.buildIndex(&progress);
    } catch (...) {
    }
    // The child must not return into the test, where it would run the remaining checks and the
    // clean-up a second time. Being reached at all means that the build ended without being
    // killed.
    _exit(4);
  }
  close(pipeFds[1]);
  char signal = 0;
  // This waits until the child is writing its segment (1 byte) or has ended (0 bytes), so the
  // moment of the kill does not depend on timing.
  const ssize_t got = read(pipeFds[0], &signal, 1);
  close(pipeFds[0]);
  // The child is killed and collected before got is checked, so a failed check leaves no process
  // waiting behind.
  kill(child, SIGKILL);
  int exitStatus = 0;
  ASSERT_EQ(waitpid(child, &exitStatus, 0), child);
  ASSERT_EQ(got, 1) << "the child ended early with status " << exitStatus;
  EXPECT_EQ(contentOf(folder_ / "manifest"), manifest);
  EXPECT_EQ(segmentFiles(folder_), 2) << "the segment being written is left beside the old one";
  EXPECT_EQ(status(), IndexStatus::kStale);
  Korpus korpus;
  korpus.db_open(path_, FileAccess::kReadOnly);
  // The dead child's lock does not block this build, because the system releases a flock lock when
  // the process holding it ends.
  korpus.buildIndex(nullptr);
  EXPECT_EQ(segmentFiles(folder_), 1) << "the leftover is removed by the next build";
  EXPECT_EQ(CorpusIndex::open(korpus.db).status, IndexStatus::kValid);
}

// Counts the phases of a build (setMaximum: reading the rows, then writing the segment).
class PhaseCount : public Progress {
 public:
  void setMaximum(std::int64_t) override { ++phases; }
  void step() override {}
  void reset() override {}
  // The building thread counts while the test's thread reads, so the counter has to be atomic.
  std::atomic<int> phases = 0;
};

TEST_F(CorpusIndexTest, TwoBuildsOfOneFolderTakeTurns) {
  makeIndexedCorpus();
  // The lock held as another build would hold it: this build reads the rows and then waits.
  const int held = open((folder_ / "lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the opened file and not to the process, so the build's own opening of
  // the lock file conflicts with this one although both are in one process.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  // With the old index stale, the status shows whether the new one has been written yet.
  changeFromOutside(path_, "DELETE FROM wortliste WHERE id = 1");
  PhaseCount progress;
  // The thread uses a Korpus of its own and shares only progress with the test, which is declared
  // before it and outlives it because of the join below.
  std::thread build([&] {
    Korpus korpus;
    korpus.db_open(path_, FileAccess::kReadOnly);
    korpus.buildIndex(&progress);
  });
  while (progress.phases < 1) std::this_thread::yield();
  // The wait gives a build that ignores the lock time to reach its second phase, which the next
  // line would then notice.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // This has to be EXPECT and not ASSERT: leaving the test before the join would destroy a running
  // thread object, which ends the program.
  EXPECT_EQ(progress.phases, 1) << "the build wrote while the folder was locked";
  EXPECT_EQ(status(), IndexStatus::kStale);
  // Closing the only descriptor of this opening releases the lock and lets the build go on.
  close(held);
  build.join();
  EXPECT_EQ(progress.phases, 2);
  EXPECT_EQ(status(), IndexStatus::kValid);
}

TEST_F(CorpusIndexTest, TheCacheTakesTheIndexWhenTheCorpusFolderCannot) {
  Korpus writer;
  writer.db_new(path_);
  writer.file_add("one", "the cat and the dog");
  writer.db_save();
  // A file where the index's folder would be: that folder cannot be made, whoever runs this.
  overwrite(dir_.file("c.crp3.idx"), "not a folder");
  // The build falls back to the cache without an error, and the returned path is how the caller
  // learns where the index went.
  const std::filesystem::path folder = writer.buildIndex(nullptr);
  writer.db_close();
  EXPECT_EQ(folder, indexFolderInCache(path_));
  EXPECT_EQ(folder.parent_path(), std::filesystem::path(dir_.file("cache")) / "quillory" / "index");
  EXPECT_TRUE(std::filesystem::exists(folder / "manifest"));
  // A reader is told nothing about the fallback, so a valid status shows that opening looks in the
  // cache folder as well.
  EXPECT_EQ(status(), IndexStatus::kValid);
  EXPECT_EQ(lists(true, true), lists(false));
}

}  // namespace
}  // namespace quillory
