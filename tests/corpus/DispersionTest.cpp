// Dispersion measures against values computed by hand for tiny corpora.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Dispersion.h"

namespace quillory {
namespace {

using test::TempDir;

class DispersionTest : public ::testing::Test {
 protected:
  void open(const std::vector<std::pair<std::string, std::string>>& texts) {
    korpus_.db_new(dir_.file("c.crp3"));
    for (const auto& [pfad, txt] : texts) korpus_.file_add(pfad, txt);
  }

  struct Expected {
    const char* form;
    std::int64_t frequency, range;
    double dp, dpNorm, perMillion;
  };
  void expectMeasures(const DispersionTable& table, const std::vector<Expected>& expected) {
    EXPECT_EQ(table.size(), expected.size());
    for (const Expected& e : expected) {
      const DispersionMeasures* m = table.find(e.form);
      ASSERT_NE(m, nullptr) << e.form;
      EXPECT_EQ(m->frequency, e.frequency) << e.form;
      EXPECT_EQ(m->range, e.range) << e.form;
      EXPECT_NEAR(m->dp, e.dp, 1e-9) << e.form;
      EXPECT_NEAR(m->dpNorm, e.dpNorm, 1e-9) << e.form;
      EXPECT_NEAR(m->perMillion, e.perMillion, 1e-6) << e.form;
    }
  }

  TempDir dir_;
  Korpus korpus_;
};

// Texts of 4, 2 and 6 tokens (N = 12, smallest share 2/12) and one without tokens, which is
// not among the k texts and so cannot make the smallest share 0.
//   x: 2 in a, 1 in c:  DP = (|2/3 - 4/12| + 2/12 + |1/3 - 6/12|) / 2 = 1/3, DPnorm = (1/3)/(5/6)
//   y: 1 in a, 2 in b:  DP = (|1/3 - 4/12| + |2/3 - 2/12| + 6/12) / 2 = 1/2
//   z: 1 in a:          DP = (|1 - 4/12| + 2/12 + 6/12) / 2 = 2/3
//   w: 5 in c:          DP = (4/12 + 2/12 + |1 - 6/12|) / 2 = 1/2
TEST_F(DispersionTest, MeasuresMatchHandComputedValues) {
  open({{"c", "x w w w w w"}, {"a", "x y x z"}, {"empty", "!!! ..."}, {"b", "y y"}});
  const DispersionTable table = computeDispersion(korpus_, {});
  EXPECT_EQ(table.tokens(), 12);
  EXPECT_EQ(table.texts(), 3);
  expectMeasures(table, {{"x", 3, 2, 1.0 / 3, 0.4, 250000},
                         {"y", 3, 2, 0.5, 0.6, 250000},
                         {"z", 1, 1, 2.0 / 3, 0.8, 1e6 / 12},
                         {"w", 5, 1, 0.5, 0.6, 5e6 / 12}});
}

TEST_F(DispersionTest, FoldingMeasuresTheLowerCasedForms) {
  // X: 2 in a, 1 in b; n = 3, 2; N = 5. DP = (|2/3 - 3/5| + |1/3 - 2/5|) / 2 = 1/15
  open({{"a", "X x Y"}, {"b", "x \u00dfe"}});
  DispersionOptions options;
  options.formCase = FormCase::kFolded;
  const DispersionTable table = computeDispersion(korpus_, options);
  // y: 1 in a: (|1 - 3/5| + 2/5) / 2 = 2/5; "\u00dfe" (lower case already): 1 in b:
  // (3/5 + |1 - 2/5|) / 2 = 3/5; DPnorm divides by 1 - 2/5.
  expectMeasures(table, {{"x", 3, 2, 1.0 / 15, (1.0 / 15) / 0.6, 600000},
                         {"y", 1, 1, 0.4, 0.4 / 0.6, 200000},
                         {"\u00dfe", 1, 1, 0.6, 1.0, 200000}});
}

TEST_F(DispersionTest, OneTextHasDPnormZero) {
  open({{"only", "a b a"}});
  const DispersionTable table = computeDispersion(korpus_, {});
  expectMeasures(table, {{"a", 2, 1, 0.0, 0.0, 2e6 / 3}, {"b", 1, 1, 0.0, 0.0, 1e6 / 3}});
}

TEST_F(DispersionTest, RowsOfOneTextApartAreCountedTogether) {
  open({{"a", "x y"}, {"b", "y y"}});
  // Two more rows of text a after those of b, as a table changed by another program may hold.
  ASSERT_EQ(sqlite3_exec(korpus_.db,
                         "INSERT INTO wortliste (wort, txt_id) SELECT 'x', id FROM texte WHERE "
                         "pfad = 'a'; INSERT INTO wortliste (wort, txt_id) SELECT 'x', id FROM "
                         "texte WHERE pfad = 'a'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // a: 4 tokens (x 3, y 1), b: 2 (y 2); N = 6. x: (|1 - 4/6| + 2/6) / 2 = 1/3, range 1.
  // y: (|1/3 - 4/6| + |2/3 - 2/6|) / 2 = 1/3, range 2; DPnorm = (1/3) / (1 - 2/6) = 1/2.
  const DispersionTable table = computeDispersion(korpus_, {});
  EXPECT_EQ(table.texts(), 2);
  expectMeasures(table, {{"x", 3, 1, 1.0 / 3, 0.5, 500000}, {"y", 3, 2, 1.0 / 3, 0.5, 500000}});
}

TEST_F(DispersionTest, StopsWhenAskedAndNeedsAnOpenCorpus) {
  struct Stopping : test::RecordingProgress {
    bool stopRequested() const override { return true; }
  } stopping;
  // Enough rows for more than one block: the stop is noticed between blocks.
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "w" + std::to_string(i) + " ";
  open({{"a", many}});
  try {
    computeDispersion(korpus_, {}, &stopping);
    ADD_FAILURE() << "not stopped";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped);
  }
  Korpus closed;
  EXPECT_THROW(computeDispersion(closed, {}), Error);
}

// A corpus of more rows than one reader takes alone is read in two halves at once, split at the
// middle row id, each half counted apart and then joined: the measures must be exactly those of
// one reader (which a transaction of the store's own makes it use), whether a text runs on across
// the seam, lies in pieces in both halves, or is not in the corpus list at all.
TEST_F(DispersionTest, TwoReadersMeasureAsOne) {
  korpus_.db_new(dir_.file("c.crp3"));
  // (last row, text id): texts listed by path in the order 3, 1, 2, 8, 7.
  const std::vector<std::pair<int, int>> runs = {{10000, 1}, {30000, 7}, {50000, 2}, {52000, 1},
                                                 {60000, 8}, {70000, 3}, {80000, 2}};
  test::column(korpus_.db,
               "INSERT INTO texte (id, pfad, txt) VALUES (1, 'b', ''), (2, 'c', ''), (3, 'a', ''), "
               "(7, 'e', ''), (8, 'd', '')");
  std::string sql = "INSERT INTO wortliste (id, wort, txt_id) VALUES ";
  std::size_t run = 0;
  for (int row = 1; row <= 80000; ++row) {
    if (row > runs[run].first) ++run;
    // Forms common to every text, forms of one text only, and forms only the second half holds.
    const int text = runs[run].second;
    const std::string form = row % 3 == 0 ? "common" + std::to_string(row % 5)
                             : row % 3 == 1
                                 ? "t" + std::to_string(text) + "x" + std::to_string(row % 7)
                                 : (row > 40000 ? "Late" : "late") + std::to_string(row % 4);
    sql += (row > 1 ? ",(" : "(") + std::to_string(row) + ",'" + form + "'," +
           std::to_string(text) + ")";
  }
  test::column(korpus_.db, sql);
  for (const FormCase formCase : {FormCase::kExact, FormCase::kFolded}) {
    const DispersionTable twoReaders = computeDispersion(korpus_, {formCase});
    test::column(korpus_.db, "BEGIN");
    const DispersionTable oneReader = computeDispersion(korpus_, {formCase});
    test::column(korpus_.db, "COMMIT");
    EXPECT_EQ(twoReaders.tokens(), 80000);
    EXPECT_EQ(twoReaders.texts(), 5);
    EXPECT_EQ(twoReaders.size(), oneReader.size());
    std::size_t compared = 0;
    oneReader.forEach([&](std::string_view form, const DispersionMeasures& one) {
      const DispersionMeasures* two = twoReaders.find(form);
      ASSERT_NE(two, nullptr) << form;
      EXPECT_EQ(two->frequency, one.frequency) << form;
      EXPECT_EQ(two->range, one.range) << form;
      EXPECT_DOUBLE_EQ(two->dp, one.dp) << form;
      EXPECT_DOUBLE_EQ(two->dpNorm, one.dpNorm) << form;
      ++compared;
    });
    EXPECT_GT(compared, 30u);
  }
}

}  // namespace
}  // namespace quillory
