// Building the first segment of an index within a working budget (FirstSegmentBuild.h): whatever
// the budget, from one position at a time to every one at once, the segment's bytes are those
// that writing the rows' whole content from memory gives (IndexContent.h, SegmentContent.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "CorpusTestSupport.h"
#include "corpus/Korpus.h"
#include "corpus/index/IndexBuild.h"
#include "corpus/index/IndexContent.h"
#include "corpus/index/Manifest.h"
#include "corpus/index/Postings.h"
#include "corpus/index/SegmentContent.h"

namespace quillory {
namespace {

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void execute(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
}

// The segment that the content of every row, read into memory, makes in folder.
std::string segmentFromMemory(sqlite3* db, const std::filesystem::path& folder) {
  IndexContent read = readIndexContent(db, nullptr);
  SegmentContent content;
  content.place.tokens = read.ids.size();
  content.place.newForms[0] = read.wordForms.forms.size();
  content.place.newForms[1] = read.lowerCase.forms.size();
  content.texts = std::move(read.texts);
  content.newForms[0] = std::move(read.wordForms);
  content.newForms[1] = std::move(read.lowerCase);
  content.ids = std::move(read.ids);
  content.lowerCaseOf = std::move(read.lowerCaseOf);
  std::filesystem::create_directories(folder);
  return contentOf(folder / writeSegment(folder, content, nullptr).name);
}

// The files of folder but the manifest, the lock and the segment it names.
std::vector<std::string> otherFiles(const std::filesystem::path& folder) {
  Manifest manifest;
  EXPECT_EQ(readManifest(folder, manifest), ManifestRead::kRead);
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "manifest" && name != "lock" && name != manifest.segments.at(0).name)
      others.push_back(name);
  }
  return others;
}

TEST(FirstSegmentBuildTest, EveryBudgetWritesTheSegmentOfTheRowsInMemory) {
  const struct {
    const char* name;
    std::function<void(Korpus&)> fill;
  } cases[] = {
      {"empty corpus", [](Korpus&) {}},
      {"NULL and empty forms put in by SQL",
       [](Korpus& k) {
         k.file_add("one", "x y x");
         execute(k.db,
                 "INSERT INTO wortliste (wort, txt_id) VALUES (NULL, 1), ('', 1), (NULL, 1), "
                 "('X', 1)");
       }},
      {"several scripts",
       [](Korpus& k) {
         k.file_add("mixed", "Σοφία ΣΟΦΊΑ σοφία Мир мир МИР 東京 東京 İstanbul istanbul Straße");
         k.file_add("latin", "Über über ÜBER Äpfel äpfel STRASSE ǅemal ǆemal");
       }},
      {"texts whose rows are not together",
       [](Korpus& k) {
         k.file_add("one", "a b c");
         k.file_add("two", "c d");
         execute(k.db,
                 "INSERT INTO wortliste (wort, txt_id) VALUES ('a', 2), ('e', 1), ('e', 2), "
                 "('b', 1)");
       }},
      {"rows read in two halves, forms past the Roaring count",
       [](Korpus& k) {
         std::string words;
         for (std::uint64_t i = 0; i < kRoaringFromCount + 5; ++i)
           words += "the w" + std::to_string(i * 7919 % 1009) + (i % 3 == 0 ? "ä " : " ");
         k.file_add("first", words);
         k.file_add("second", words + "The THE");
       }},
  };
  // In bytes: one position, three, a thousand, and the default (every one at once).
  const std::uint64_t budgets[] = {4, 12, 4096, kBuildWorkingBytes};
  for (const auto& corpus : cases) {
    SCOPED_TRACE(corpus.name);
    test::TempDir dir;
    const std::string path = dir.file("c.crp3");
    Korpus korpus;
    korpus.db_new(path);
    corpus.fill(korpus);
    korpus.db_save();
    const std::string fromMemory = segmentFromMemory(korpus.db, dir.file("memory"));
    for (const std::uint64_t budget : budgets) {
      SCOPED_TRACE("a budget of " + std::to_string(budget) + " bytes");
      std::filesystem::remove_all(dir.file("c.crp3.idx"));
      const std::filesystem::path folder =
          buildCorpusIndex(korpus.db, nullptr, std::uint64_t{1} << 30, budget);
      Manifest manifest;
      ASSERT_EQ(readManifest(folder, manifest), ManifestRead::kRead);
      EXPECT_TRUE(contentOf(folder / manifest.segments.at(0).name) == fromMemory);
      EXPECT_EQ(otherFiles(folder), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace quillory
