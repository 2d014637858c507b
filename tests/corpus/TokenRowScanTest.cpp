// TokenRowScan: when a corpus is read by two readers at once, that the halves hold every row once,
// and that a failure of either reader ends both.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

class TokenRowScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    korpus_.db_new(dir_.file("c.crp3"));
    ASSERT_NE(korpus_.db, nullptr);
  }

  void writeRows(int rows) {
    test::column(korpus_.db, "DELETE FROM wortliste");
    test::column(korpus_.db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(rows) +
                     ") INSERT INTO wortliste (id, wort, txt_id) SELECT i, 'w' || i, 1 FROM n");
  }

  // The ids a reader was given, in the order it was given them.
  static TokenRowScan::Reader collect(std::vector<std::int64_t>& ids, std::thread::id& thread) {
    return [&ids, &thread](sqlite3*, sqlite3_stmt* rows, bool) {
      thread = std::this_thread::get_id();
      while (sqlite3_step(rows) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(rows, 0));
    };
  }

  test::TempDir dir_;
  Korpus korpus_;
};

TEST_F(TokenRowScanTest, OnlyALargeCorpusWithoutATransactionOfItsOwnIsReadInHalves) {
  const struct {
    const char* what;
    int rows;
    bool inTransaction;
    bool splits;
  } cases[] = {
      {"small", 1000, false, false},
      {"large", 70000, false, true},
      {"large, but the store's own changes are not committed", 70000, true, false},
  };
  for (const auto& c : cases) {
    writeRows(c.rows);
    if (c.inTransaction) test::column(korpus_.db, "BEGIN");
    {
      TokenRowScan scan(korpus_.db, "id", nullptr);
      EXPECT_EQ(scan.splits(), c.splits) << c.what;
      EXPECT_EQ(scan.largestRowId(), c.rows) << c.what;
    }
    if (c.inTransaction) test::column(korpus_.db, "COMMIT");
  }
}

TEST_F(TokenRowScanTest, TheHalvesHoldEveryRowOnceAndAreReadAtTheSameTime) {
  writeRows(70001);
  TokenRowScan scan(korpus_.db, "id", nullptr);
  ASSERT_TRUE(scan.splits());
  std::vector<std::int64_t> first, second;
  std::thread::id firstThread, secondThread;
  scan.readInHalves(collect(first, firstThread), collect(second, secondThread));
  EXPECT_EQ(firstThread, std::this_thread::get_id());
  EXPECT_NE(secondThread, firstThread);
  ASSERT_EQ(first.size(), 35000u);
  ASSERT_EQ(second.size(), 35001u);
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], std::int64_t(i) + 1);
  for (std::size_t i = 0; i < second.size(); ++i) ASSERT_EQ(second[i], std::int64_t(i) + 35001);

  // The second connection distrusts the file's schema, as every connection to a corpus does.
  const TokenRowScan::Reader none = [](sqlite3*, sqlite3_stmt*, bool) {};
  int defensive = -1, trusted = -1;
  scan.readInHalves(none, [&](sqlite3* db, sqlite3_stmt*, bool) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
  });
  EXPECT_EQ(defensive, 1);
  EXPECT_EQ(trusted, 0);

  std::vector<std::int64_t> all;
  std::thread::id allThread;
  scan.readAll(collect(all, allThread));
  EXPECT_EQ(all.size(), 70001u);
  EXPECT_EQ(allThread, std::this_thread::get_id());
}

// The reader that fails first is the one whose failure is thrown; the other one learns through
// ReadSteps that it should stop.
TEST_F(TokenRowScanTest, AFailureOfEitherReaderEndsBoth) {
  writeRows(70000);
  const auto readsUntilStopped = [](TokenRowScan& scan, bool& stopped) {
    return [&scan, &stopped](sqlite3*, sqlite3_stmt* rows, bool reporting) {
      try {
        while (sqlite3_step(rows) == SQLITE_ROW) scan.steps().batchRead(reporting);
        // The failing reader may also be the slower one: then wait for the give-up.
        for (;;) scan.steps().batchRead(reporting);
      } catch (const Error& error) {
        stopped = error.kind() == ErrorKind::Stopped;
        throw;
      }
    };
  };
  const TokenRowScan::Reader failing = [](sqlite3*, sqlite3_stmt* rows, bool) {
    sqlite3_step(rows);
    throw std::runtime_error("disk on fire");
  };
  {
    TokenRowScan scan(korpus_.db, "id", nullptr);
    ASSERT_TRUE(scan.splits());
    bool secondStopped = false;
    EXPECT_THROW(scan.readInHalves(failing, readsUntilStopped(scan, secondStopped)),
                 std::runtime_error);
    EXPECT_TRUE(secondStopped);
  }
  {
    TokenRowScan scan(korpus_.db, "id", nullptr);
    ASSERT_TRUE(scan.splits());
    const TokenRowScan::Reader readsAll = [](sqlite3*, sqlite3_stmt* rows, bool) {
      while (sqlite3_step(rows) == SQLITE_ROW) {
      }
    };
    EXPECT_THROW(scan.readInHalves(readsAll, failing), std::runtime_error);
  }
}

}  // namespace
}  // namespace quillory
