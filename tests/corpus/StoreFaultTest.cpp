// What each command that changes a corpus does when the disk fails under it (FaultVfs): the
// failure is a clear Error, the corpus file stays at its last commit, and adding names every
// source that was not stored.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "../textimport/LocalHttpServer.h"
#include "CorpusTestSupport.h"
#include "FaultVfs.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/intake/AddSources.h"

namespace quillory {
namespace {

using test::Fault;
using test::FaultCall;
using test::FaultVfs;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

constexpr const char* kFull = "The disk is full.";
constexpr const char* kDiskFailed = "The disk failed to read or write the corpus file.";

// The texts and token rows of a corpus file, read on a plain connection (which rolls back an
// interrupted change first), and its integrity check.
struct Contents {
  std::string integrity;
  std::vector<std::string> texts;
  std::vector<std::string> tokens;
};

Contents contentsOf(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  Contents contents;
  contents.integrity = test::scalar(db, "PRAGMA integrity_check");
  if (test::scalar(db, "SELECT count(*) FROM sqlite_schema WHERE name='texte'") == "1") {
    contents.texts = test::column(
        db,
        "SELECT id||'|'||pfad||'|'||txt||'|'||anz_tokens||'|'||anz_types FROM texte ORDER BY id");
    contents.tokens =
        test::column(db, "SELECT id||'|'||wort||'|'||txt_id FROM wortliste ORDER BY id");
  }
  sqlite3_close(db);
  return contents;
}

// Where a case runs: the corpus c.crp3 with two committed texts, a corpus other.crp3 to merge,
// three sources to add (the second large enough that SQLite writes the corpus file before the
// commit), and a small site on 127.0.0.1.
struct Scene {
  test::TempDir& dir;
  testing::LocalHttpServer& site;
  std::string corpus = dir.file("c.crp3");
  std::vector<std::string> sources{dir.file("x.txt"), dir.file("big.txt"), dir.file("z.txt")};
};

// What a case's operation reports: its failures, and for adding the sources not stored.
struct Reported {
  std::vector<std::exception_ptr> failures;
  std::vector<std::string> notStored;
};

using Operation = std::function<Reported(Korpus&, const Scene&)>;

// Runs `step` and reports what it throws.
Reported failureOf(const std::function<void()>& step) {
  Reported reported;
  try {
    step();
  } catch (const std::exception&) {
    reported.failures.push_back(std::current_exception());
  }
  return reported;
}

Reported add(Korpus& korpus, const Scene& scene) {
  AddSourcesOptions options;
  options.sources = scene.sources;
  const AddedSources added = addSources(korpus, options);
  Reported reported;
  for (const FailedSource& failed : added.failed) {
    reported.failures.push_back(failed.reason);
    reported.notStored.push_back(failed.source);
  }
  for (const TakenBackSource& taken : added.takenBack) reported.notStored.push_back(taken.source);
  if (added.commitFailure) reported.failures.push_back(added.commitFailure);
  EXPECT_TRUE(added.stored.empty());
  return reported;
}

Reported remove(Korpus& korpus, const Scene&) {
  return failureOf([&] {
    korpus.file_del("a.txt");
    korpus.db_save();
  });
}

Reported merge(Korpus& korpus, const Scene& scene) {
  return failureOf([&] { korpus.db_import(scene.dir.file("other.crp3")); });
}

Reported crawl(Korpus& korpus, const Scene& scene) {
  return failureOf([&] {
    korpus.crawlWeb(scene.site.url("/index.html"), 3, "server");
    korpus.db_save();
  });
}

Reported save(Korpus& korpus, const Scene&) {
  return failureOf([&] {
    korpus.file_add("typed.txt", "a text typed in and saved");
    korpus.db_save();
  });
}

struct FaultCase {
  const char* name;
  Operation operation;
  FaultCall call;
  const char* file;  // of the fault
  int code;
  std::int64_t afterCalls;  // of the failing kind on that file that succeed first
  std::int64_t afterBytes;  // or, when not negative, the bytes of those calls that succeed first
  const char* sentence;     // that every failure holds
  std::vector<const char*> notStored;  // for adding: every source, by its file name
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

const FaultCase kCases[] = {
    {"AddWhileTheCorpusFileIsWritten",
     add,
     FaultCall::kWrite,
     "c.crp3",
     SQLITE_FULL,
     0,
     -1,
     kFull,
     {"x.txt", "big.txt", "z.txt"}},
    // SQLite has written part of the change into the file (three pages of 4,096 bytes) when the
    // disk fills: what it wrote must be undone.
    {"AddWhenTheCorpusFileIsHalfWritten",
     add,
     FaultCall::kWrite,
     "c.crp3",
     SQLITE_FULL,
     0,
     3 * 4096,
     kFull,
     {"x.txt", "big.txt", "z.txt"}},
    {"AddWhileTheJournalIsWritten",
     add,
     FaultCall::kWrite,
     "c.crp3-journal",
     SQLITE_FULL,
     0,
     -1,
     kFull,
     {"x.txt", "big.txt", "z.txt"}},
    {"AddWhileTheJournalIsSynced",
     add,
     FaultCall::kSync,
     "c.crp3-journal",
     SQLITE_IOERR,
     0,
     -1,
     kDiskFailed,
     {"x.txt", "big.txt", "z.txt"}},
    {"AddWhileTheCorpusFileIsSyncedAtTheCommit",
     add,
     FaultCall::kSync,
     "c.crp3",
     SQLITE_IOERR,
     0,
     -1,
     kDiskFailed,
     {"x.txt", "big.txt", "z.txt"}},
    {"AddWhileTheCorpusFileIsRead",
     add,
     FaultCall::kRead,
     "c.crp3",
     SQLITE_IOERR,
     0,
     -1,
     kDiskFailed,
     {"x.txt", "big.txt", "z.txt"}},
    {"RemoveWhileTheJournalIsWritten",
     remove,
     FaultCall::kWrite,
     "c.crp3-journal",
     SQLITE_FULL,
     0,
     -1,
     kFull,
     {}},
    {"RemoveWhileTheCorpusFileIsWrittenAtTheCommit",
     remove,
     FaultCall::kWrite,
     "c.crp3",
     SQLITE_IOERR,
     0,
     -1,
     kDiskFailed,
     {}},
    {"RemoveWhenTheCommitHasWrittenOnePage",
     remove,
     FaultCall::kWrite,
     "c.crp3",
     SQLITE_IOERR,
     1,
     -1,
     kDiskFailed,
     {}},
    {"MergeWhileTheCorpusFileIsWrittenAtTheCommit",
     merge,
     FaultCall::kWrite,
     "c.crp3",
     SQLITE_FULL,
     0,
     -1,
     kFull,
     {}},
    {"MergeWhileTheMergedFileIsRead",
     merge,
     FaultCall::kRead,
     "other.crp3",
     SQLITE_IOERR,
     0,
     -1,
     kDiskFailed,
     {}},
    {"CrawlWhileTheJournalIsWritten",
     crawl,
     FaultCall::kWrite,
     "c.crp3-journal",
     SQLITE_FULL,
     0,
     -1,
     kFull,
     {}},
    {"CrawlWhileTheCorpusFileIsWrittenAtTheCommit",
     crawl,
     FaultCall::kWrite,
     "c.crp3",
     SQLITE_FULL,
     0,
     -1,
     kFull,
     {}},
    {"SaveWhileTheJournalIsSynced",
     save,
     FaultCall::kSync,
     "c.crp3-journal",
     SQLITE_IOERR,
     0,
     -1,
     kDiskFailed,
     {}},
    {"SaveWhileTheCorpusFileIsWritten",
     save,
     FaultCall::kWrite,
     "c.crp3",
     SQLITE_FULL,
     0,
     -1,
     kFull,
     {}},
};

class StoreFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    FaultVfs::install().disarm();
    writeFile("x.txt", "die erste Quelle");
    std::string large;
    for (int i = 0; large.size() < 3'000'000; ++i) large += "Wort" + std::to_string(i) + " ";
    writeFile("big.txt", large);
    writeFile("z.txt", "die dritte Quelle");
    {
      Korpus other;
      other.db_new(dir.file("other.crp3"));
      other.file_add("merged.txt", "ein Text aus einem anderen Korpus");
      other.db_close();
    }
    Korpus korpus;
    korpus.db_new(scene.corpus);
    korpus.file_add("a.txt", "der erste Text, schon lange gespeichert");
    korpus.file_add("b.txt", "der zweite Text");
    korpus.db_close();
    committed = contentsOf(scene.corpus);
    ASSERT_EQ(committed.texts.size(), 2u);
  }
  void TearDown() override { FaultVfs::install().disarm(); }

  void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name), std::ios::binary) << text;
  }

  test::TempDir dir;
  testing::LocalHttpServer site{{
      {"/index.html", {200, "<p>Start</p><a href=a.html>A</a><a href=b.html>B</a>"}},
      {"/a.html", {200, "<p>Seite A</p>"}},
      {"/b.html", {200, "<p>Seite B</p>"}},
  }};
  Scene scene{dir, site};
  Contents committed;
};

TEST_P(StoreFaultTest, FailsClearlyKeepsTheLastCommitAndNamesWhatWasNotStored) {
  const FaultCase& fault = GetParam();
  Reported reported;
  {
    Korpus korpus;
    korpus.db_open(scene.corpus);
    ASSERT_NE(korpus.db, nullptr);
    FaultVfs::install().arm(
        Fault{fault.call, fault.file, fault.afterCalls, fault.afterBytes, fault.code, -1});
    reported = fault.operation(korpus, scene);
  }
  EXPECT_GT(FaultVfs::install().struck(), 0);
  FaultVfs::install().disarm();

  ASSERT_FALSE(reported.failures.empty());
  for (const std::exception_ptr& failure : reported.failures) {
    try {
      std::rethrow_exception(failure);
    } catch (const Error& error) {
      EXPECT_EQ(error.kind(), ErrorKind::General);
      EXPECT_THAT(error.what(), HasSubstr(fault.sentence));
    } catch (const std::exception& error) {
      ADD_FAILURE() << "not a quillory::Error: " << error.what();
    }
  }
  std::vector<std::string> notStored;
  for (const char* name : fault.notStored) notStored.push_back(dir.file(name));
  EXPECT_THAT(reported.notStored, UnorderedElementsAreArray(notStored));

  const Contents after = contentsOf(scene.corpus);
  EXPECT_EQ(after.integrity, "ok");
  EXPECT_THAT(after.texts, ElementsAreArray(committed.texts));
  EXPECT_THAT(after.tokens, ElementsAreArray(committed.tokens));
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFaultTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A commit that fails with the transaction still open (another program reads the corpus): the
// sources named as not stored are taken back, so that no later commit stores them after all.
TEST(AddSourcesCommitTest, SourcesNamedAfterAFailedCommitStayOutOfLaterCommits) {
  test::TempDir dir;
  const std::string path = dir.file("c.crp3");
  std::vector<std::string> sources;
  for (const char* name : {"x.txt", "y.txt"}) {
    sources.push_back(dir.file(name));
    std::ofstream(sources.back()) << "Text von " << name;
  }
  Korpus korpus;
  korpus.db_new(path);
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM texte", nullptr, nullptr, nullptr),
            SQLITE_OK);
  AddSourcesOptions options;
  options.sources = sources;
  const AddedSources added = addSources(korpus, options);
  sqlite3_close(reader);

  ASSERT_TRUE(added.commitFailure);
  EXPECT_TRUE(added.stored.empty());
  std::vector<std::string> named;
  for (const TakenBackSource& taken : added.takenBack) {
    named.push_back(taken.source);
    EXPECT_EQ(taken.byFailureOf, "");
  }
  EXPECT_EQ(named, sources);
  korpus.db_save();
  EXPECT_EQ(korpus.getDbLength(), 0);
}

// A new corpus whose first commit fails: the file is left without tables, never half made.
TEST(NewCorpusFaultTest, AFailedFirstCommitLeavesNoHalfMadeCorpus) {
  test::TempDir dir;
  const std::string path = dir.file("new.crp3");
  for (const FaultCall call : {FaultCall::kWrite, FaultCall::kSync}) {
    SCOPED_TRACE(call == FaultCall::kWrite ? "write" : "sync");
    std::filesystem::remove(path);
    {
      Korpus korpus;
      FaultVfs::install().arm(Fault{call, "new.crp3", 0, -1, SQLITE_FULL, -1});
      try {
        korpus.db_new(path);
        ADD_FAILURE() << "db_new did not fail";
      } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::General);
        EXPECT_THAT(error.what(), HasSubstr(kFull));
      }
    }
    FaultVfs::install().disarm();
    const Contents after = contentsOf(path);
    EXPECT_EQ(after.integrity, "ok");
    EXPECT_TRUE(after.texts.empty());
    Korpus again;
    again.db_new(path);  // the same path serves for a new corpus at once
    EXPECT_EQ(again.getDbLength(), 0);
  }
}

}  // namespace
}  // namespace quillory
