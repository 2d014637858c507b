/*
 * Turns the token rows into sorted lexicons, the form id of every token and the runs of the texts.
 * While reading, forms get ids in the order met, since their final places are unknown until the
 * last row. A large corpus is read in two halves with separate numberings, and the later half is
 * then renumbered into the first. Only at the end are the forms ordered by bytes, the ids
 * rewritten and counted, and the lower-case layer derived from the counted word forms.
 */
#include "corpus/index/IndexContent.h"

#include <algorithm>
#include <string_view>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/FormNumbering.h"
#include "corpus/store/Database.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

constexpr const char* kTheIndex = "The corpus index";

// The token rows of one half of the corpus (or all of it), in id order.
struct RowsRead {
  FormIds forms;
  std::vector<std::uint32_t> ids;
  std::vector<TextRun> texts;

  void read(sqlite3* db, sqlite3_stmt* rows, ReadSteps& steps, bool reporting) {
    TokenRowRules rules(db);
    steps.stopIfAsked();
    std::size_t inBatch = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      // Fetched before sqlite3_column_bytes, which then gives the length of this UTF-8 text; a
      // null pointer is taken as the NULL form, not the empty one.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
      const std::int64_t textId = sqlite3_column_int64(rows, 1);
      rules.checkText(textId);
      const std::uint32_t id =
          text ? forms.idOf(std::string_view(
                     text, static_cast<std::size_t>(sqlite3_column_bytes(rows, 0))))
               : forms.nullId();
      addToken(id, textId, sqlite3_column_int64(rows, 2));
      if (++inBatch == TokenRowBatch::kRows) {
        steps.batchRead(reporting);
        inBatch = 0;
      }
    }
    if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  }

  void addToken(std::uint32_t id, std::int64_t text, std::int64_t row) {
    if (ids.size() >= UINT32_MAX)
      throw Error("The corpus has too many tokens to index (4,294,967,295 at most).");
    // A run ends where the text changes: rows of texts 7, 7, 9, 7 make three runs, of 2, 1 and 1
    // tokens.
    if (texts.empty() || texts.back().text != text)
      texts.push_back({text, ids.size(), 0, row, row});
    ++texts.back().tokens;
    texts.back().lastRow = row;
    ids.push_back(id);
  }

  // Appends the rows of the later half.
  void absorb(const RowsRead& later) {
    // If form 0 of the later half was met here as 5, globalId[0] is 5; a form not met here gets
    // the next id.
    std::vector<std::uint32_t> globalId(later.forms.size());
    for (std::uint32_t id = 0; id < later.forms.size(); ++id) {
      const std::string* form = later.forms.form(id);
      globalId[id] = form ? forms.idOf(*form) : forms.nullId();
    }
    // Going through addToken continues the token numbers of the first half and joins a run that
    // the split cut in two, which keeps its earlier firstRow.
    for (const TextRun& run : later.texts) {
      for (std::uint64_t i = run.first; i < run.first + run.tokens; ++i)
        addToken(globalId[later.ids[i]], run.text, run.firstRow);
      texts.back().lastRow = run.lastRow;  // a run keeps only the row ids of its ends
    }
  }
};

void finish(RowsRead& rows, IndexContent& content) {
  const FormIds& forms = rows.forms;
  const std::vector<std::uint32_t> newId = orderForms(
      forms.size(), [&](std::uint32_t id) { return forms.form(id); }, content.wordForms);
  content.ids = std::move(rows.ids);
  // With "b" met before "a", newId is 1, 0, so the ids 0, 0, 1 become 1, 1, 0 and the counts 1 and
  // 2.
  for (std::uint32_t& id : content.ids) {
    id = newId[id];
    ++content.wordForms.counts[id];
  }
  content.texts = std::move(rows.texts);

  deriveLowerCase(content.wordForms, content.lowerCase, content.lowerCaseOf);
}

}  // namespace

IndexContent readIndexContent(sqlite3* db, Progress* progress) {
  // Resets the progress on a throw as well as on a normal return.
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};
  IndexContent content;
  try {
    TokenRowScan scan(db, "wort, txt_id, id", progress);
    content.state = readCorpusState(db);
    // The largest row id serves as the number of rows, so gaps in the ids raise the estimate; at
    // 1,000,000 the charge is 12,000,000 bytes.
    const auto rows = static_cast<std::uint64_t>(std::max<std::int64_t>(scan.largestRowId(), 0));
    chargeAnalysisMemory(rows * kIndexBytesPerRow);
    if (progress) progress->setMaximum(static_cast<std::int64_t>(rows / TokenRowBatch::kRows + 1));
    RowsRead all;
    const auto readInto = [&scan](RowsRead& into) {
      return [&scan, &into](sqlite3* connection, sqlite3_stmt* statement, bool reporting) {
        into.read(connection, statement, scan.steps(), reporting);
      };
    };
    all.ids.reserve(rows);
    if (scan.splits()) {
      RowsRead later;
      // The half rounded up: 4 of 7 rows.
      later.ids.reserve(rows - rows / 2);
      scan.readInHalves(readInto(all), readInto(later));
      all.absorb(later);
    } else {
      scan.readAll(readInto(all));
    }
    finish(all, content);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(kTheIndex);
  }
  return content;
}

}  // namespace quillory
