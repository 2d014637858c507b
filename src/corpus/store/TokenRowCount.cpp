#include "corpus/store/TokenRowCount.h"

#include <sqlite3.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/BatchPipeline.h"
#include "base/Error.h"
#include "corpus/store/FormBatch.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

// How many batches go round between the reader and the counter.
constexpr std::size_t kInFlight = 4;

// Counts the forms of one batch.
void countBatch(WordCounts& counts, std::vector<std::string_view>& forms, const FormBatch& batch) {
  forms.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < batch.forms; ++i) {
    forms.emplace_back(batch.bytes.data() + start, batch.ends[i] - start);
    start = batch.ends[i];
  }
  counts.addEach(forms);
}

[[noreturn]] void throwLastError(sqlite3* db) {
  throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

}  // namespace

std::unique_ptr<WordCounts> countTokenRows(Database& database, const std::string& locale,
                                           const Progress* progress) {
  auto counts = std::make_unique<WordCounts>(locale);
  // A statement of its own, read with raw calls: sqlite3_column_text alone tells NULL (a null
  // pointer) from text.
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(database.handle(), "SELECT wort, txt_id FROM wortliste", -1, &raw,
                         nullptr) != SQLITE_OK) {
    throwLastError(database.handle());
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rows(raw, sqlite3_finalize);
  std::int64_t nulls = 0;
  TokenRowRules rules(database.handle());
  {
    std::vector<std::string_view> forms;  // the counting thread's
    BatchPipeline<FormBatch> counter(
        kInFlight, [&](const FormBatch& full) { countBatch(*counts, forms, full); });
    const auto takeEmpty = [&counter] {
      FormBatch empty = counter.take();
      empty.forms = 0;
      return empty;
    };
    const auto stopIfAsked = [progress] { throwIfStopRequested(progress, "The frequency list"); };
    stopIfAsked();
    FormBatch batch = takeEmpty();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
      if (!text) {
        ++nulls;
        continue;
      }
      const auto length = static_cast<std::size_t>(sqlite3_column_bytes(raw, 0));
      rules.check(std::string_view(text, length), sqlite3_column_int64(raw, 1));
      if (batch.full() || (!batch.fits(length) && batch.forms > 0)) {
        stopIfAsked();
        counter.hand(std::move(batch));
        batch = takeEmpty();
      }
      batch.add(text, length);
    }
    if (rc != SQLITE_DONE) throwLastError(database.handle());
    counter.hand(std::move(batch));
    counter.finish();
  }
  if (nulls > 0) counts->addNull(nulls);
  return counts;
}

}  // namespace quillory
