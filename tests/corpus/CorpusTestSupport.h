// Shared helpers of the store's tests: a temporary folder per test, the user's locale variables
// set for one test, and direct SQL on a connection.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/WholeNumber.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/store/FreqList.h"
#include "corpus/store/Progress.h"

namespace quillory::test {

// A frequency list asked for as the word forms tab types it: the order by the tab's names for it
// (freqOrderOf), the bounds as text (no whole number is no bound).
inline FreqListOptions typedFreqList(std::string_view sort = "freq", bool fold = false,
                                     std::string_view minFreq = "0", std::string_view maxFreq = "0",
                                     const std::string& filter = "") {
  return {freqOrderOf(sort), fold, filter, readWholeNumber(minFreq).value_or(0),
          readWholeNumber(maxFreq).value_or(0)};
}

// A concordance asked for as the concordance tab types it: the widths as text (concordanceWidths)
// and the order by the tab's names for it (concordanceOrderOf).
inline ConcordanceOptions typedConcordance(const std::string& expression,
                                           HitBounds bounds = HitBounds::kAnywhere,
                                           bool ignoreCase = false, std::string_view widthL = "50",
                                           std::string_view widthR = "50",
                                           std::string_view sort = "") {
  ConcordanceOptions options;
  options.expression = expression;
  options.bounds = bounds;
  options.ignoreCase = ignoreCase;
  const auto [left, right] = concordanceWidths(widthL, widthR);
  options.layout = {left, right, concordanceOrderOf(sort)};
  return options;
}

// A fresh folder under the system's temporary folder, removed again at the end of the test.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("quillory-") + info->test_suite_name() + "-" + info->name() +
                       "-" + std::to_string(getpid());
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Sets LC_ALL, LC_COLLATE and LANG for the life of the object (nullptr unsets one), then restores
// what they were.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lcAll, const char* lcCollate = nullptr,
                    const char* lang = nullptr) {
    const char* values[] = {lcAll, lcCollate, lang};
    for (int i = 0; i < 3; ++i) {
      const char* old = std::getenv(kNames[i]);
      if (old) saved_[i] = old;
      set(kNames[i], values[i]);
    }
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_COLLATE", "LANG"};
  std::optional<std::string> saved_[3];
};

// The first column of every row of sql, NULL as "NULL". Fails the test when SQLite fails.
inline std::vector<std::string> column(sqlite3* db, const std::string& sql) {
  std::vector<std::string> values;
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    values.emplace_back(text ? std::string(text, sqlite3_column_bytes(stmt, 0)) : "NULL");
  }
  EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return values;
}

// The one value of sql.
inline std::string scalar(sqlite3* db, const std::string& sql) {
  const std::vector<std::string> values = column(db, sql);
  EXPECT_EQ(values.size(), 1u) << sql;
  return values.empty() ? std::string() : values.front();
}

// Records every call of a long operation's progress, as "max N", "step" and "reset".
class RecordingProgress : public Progress {
 public:
  void setMaximum(std::int64_t units) override { calls.push_back("max " + std::to_string(units)); }
  void step() override {
    calls.push_back("step");
    ++steps;
  }
  void reset() override { calls.push_back("reset"); }
  // Asks to stop once this many steps were made; never when negative.
  bool stopRequested() const override { return stopAfterSteps >= 0 && steps >= stopAfterSteps; }
  std::vector<std::string> calls;
  std::atomic<int> steps = 0;  // stopRequested may be asked from another thread of the operation
  int stopAfterSteps = -1;
};

}  // namespace quillory::test
