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

// Counts the rows (wort, txt_id) of `rows`, a statement of db, into counts: read on the calling
// thread and counted on a second one. Checks the text of every row; the forms are checked once
// each when all are counted.
void countRows(sqlite3* db, sqlite3_stmt* rows, WordCounts& counts, ReadSteps& steps,
               bool reporting, const Progress* progress) {
  std::int64_t nulls = 0;
  TokenRowRules rules(db);
  {
    std::vector<std::string_view> forms;  // the counting thread's
    BatchPipeline<FormBatch> counter(
        kInFlight, [&](const FormBatch& full) { countBatch(counts, forms, full); });
    const auto takeEmpty = [&counter] {
      FormBatch empty = counter.take();
      empty.forms = 0;
      return empty;
    };
    const auto stopIfAsked = [&] {
      throwIfStopRequested(progress, "The frequency list");
      steps.batchRead(reporting);
    };
    stopIfAsked();
    FormBatch batch = takeEmpty();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
      if (!text) {
        ++nulls;
        continue;
      }
      const auto length = static_cast<std::size_t>(sqlite3_column_bytes(rows, 0));
      rules.checkText(sqlite3_column_int64(rows, 1));
      if (batch.full() || (!batch.fits(length) && batch.forms > 0)) {
        stopIfAsked();
        counter.hand(std::move(batch));
        batch = takeEmpty();
      }
      batch.add(text, length);
    }
    if (rc != SQLITE_DONE) throwLastError(db);
    counter.hand(std::move(batch));
    counter.finish();
  }
  if (nulls > 0) counts.addNull(nulls);
}

}  // namespace

std::unique_ptr<WordCounts> countTokenRows(Database& database, const std::string& locale,
                                           const Progress* progress) {
  // The scan reports no steps: the frequency list shows none.
  TokenRowScan scan(database.handle(), "wort, txt_id", nullptr);
  const auto readInto = [&](WordCounts& counts) {
    return [&, into = &counts](sqlite3* db, sqlite3_stmt* rows, bool reporting) {
      countRows(db, rows, *into, scan.steps(), reporting, progress);
    };
  };
  auto counts = std::make_unique<WordCounts>(locale);
  if (scan.splits()) {
    WordCounts later(locale);
    scan.readInHalves(readInto(*counts), readInto(later));
    counts->absorb(later);
  } else {
    scan.readAll(readInto(*counts));
  }
  counts->forEach(false,
                  [](std::string_view form, std::int64_t) { TokenRowRules::checkForm(form); });
  return counts;
}

}  // namespace quillory
