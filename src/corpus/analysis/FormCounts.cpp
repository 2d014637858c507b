#include "corpus/analysis/FormCounts.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/BatchPipeline.h"
#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/FormTable.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/intake/LegacyCorpus.h"
#include "corpus/store/CorpusSchema.h"
#include "corpus/store/Database.h"
#include "corpus/store/FormBatch.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/TokenRowScan.h"
#include "corpus/store/WordCounts.h"

namespace quillory {
namespace {

// What one counted form costs beside its bytes: a node of the map of forms with its string and
// count.
constexpr std::uint64_t kBytesPerCountedForm = 96;

constexpr std::size_t kInFlight = 4;

// Why path is no corpus of this version, as a complete sentence.
[[noreturn]] void refuse(const std::string& path, const std::string& reason) {
  bool legacy = false;
  try {
    LegacyCorpus::fromFile(path);
    legacy = true;
  } catch (const Error&) {
  }
  if (legacy) {
    throw Error(ErrorKind::NotACorpus,
                "The file \"" + path +
                    "\" is a corpus file of version 2.x, which cannot be compared directly; merge "
                    "it into a corpus of this version first.");
  }
  throw Error(ErrorKind::NotACorpus,
              "The file \"" + path + "\" is not a corpus file of this program (" + reason + ").");
}

// What path is, when it is something a corpus file cannot be ("a folder"); empty for a regular
// file and for a path that does not exist or cannot be looked at.
std::string kindOfNonFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (fs::status(path, error).type()) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a named pipe";
    case fs::file_type::character:
    case fs::file_type::block:
      return "a device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return {};
  }
}

// Throws Error saying what path is when it is not a regular file (through symbolic links).
void refuseAnythingButAFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) return;
  const std::string kind = kindOfNonFile(path);
  if (!kind.empty())
    throw Error(ErrorKind::NotACorpus,
                "The corpus file \"" + path + "\" is " + kind + ", not a corpus file.");
  if (!std::filesystem::exists(path, error))
    throw Error("The corpus file \"" + path + "\" does not exist.");
  throw Error("The corpus file \"" + path + "\" cannot be read: " + error.message() + ".");
}

// The forms of token rows and how often each occurs, by the table's ids.
struct FormTally {
  FormTable table;
  std::vector<std::int64_t> counted;

  void add(std::string_view form, std::int64_t count) {
    const std::uint32_t id = table.idOf(form);
    if (id == counted.size()) {
      reserveCharged(counted, 1);  // the table charges the form itself
      counted.push_back(count);
    } else {
      counted[id] += count;
    }
  }
  void absorb(const FormTally& other) {
    for (std::uint32_t id = 0; id < other.table.size(); ++id)
      add(other.table.form(id), other.counted[id]);
  }
};

// Counts the rows (wort, txt_id) of `rows`, a statement of db, into tally: read on the calling
// thread, counted on a second one, batch by batch. A row without a form counts as the empty form.
void countRows(sqlite3* db, sqlite3_stmt* rows, FormTally& tally, ReadSteps& steps,
               bool reporting) {
  TokenRowRules rules(db);
  BatchPipeline<FormBatch> counter(kInFlight, [&](const FormBatch& full) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < full.forms; ++i) {
      tally.add(std::string_view(full.bytes.data() + start, full.ends[i] - start), 1);
      start = full.ends[i];
    }
  });
  const auto takeEmpty = [&counter] {
    FormBatch empty = counter.take();
    empty.forms = 0;
    return empty;
  };
  FormBatch batch = takeEmpty();
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
    const auto length = static_cast<std::size_t>(sqlite3_column_bytes(rows, 0));
    rules.checkText(sqlite3_column_int64(rows, 1));  // the forms once each, when all are counted
    if (batch.full() || (!batch.fits(length) && batch.forms > 0)) {
      steps.batchRead(reporting);
      counter.hand(std::move(batch));
      batch = takeEmpty();
    }
    batch.add(text ? text : "", length);
  }
  if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  counter.hand(std::move(batch));
  counter.finish();
}

// The counts of the corpus open on db from the lexicon of its valid corpus index: the word forms'
// for kExact, the lower-case layer's (each the sum of the forms that lower-case to it) for kFolded;
// the NULL form counts as the empty form, as a read of the rows counts it. None when there is no
// valid index or its lexicon is damaged.
std::optional<FormCounts> countFromIndex(sqlite3* db, FormCase formCase) {
  std::optional<CorpusIndex::Opened> opened;
  try {
    opened = CorpusIndex::open(db);
  } catch (const DatabaseError&) {
    return std::nullopt;  // the read of the rows says what is wrong
  }
  if (!opened->index) return std::nullopt;
  const std::optional<LexiconView> lexicon =
      opened->index->lexicon(formCase == FormCase::kFolded ? Layer::kLowerCase : Layer::kWordForm);
  if (!lexicon) return std::nullopt;
  FormCounts result;
  for (std::size_t id = 0; id < lexicon->size(); ++id) {
    if (lexicon->count(id) == 0) continue;  // a form only of removed texts
    const std::string_view form = lexicon->form(id);
    TokenRowRules::checkForm(form);
    chargeAnalysisMemory(kBytesPerCountedForm + form.size());
    result.tokens += lexicon->count(id);
    result.forms[std::string(form)] += lexicon->count(id);
  }
  return result;
}

}  // namespace

FormCounts countOpenCorpus(Korpus& korpus, FormCase formCase) {
  FormCounts result;
  WordCounts& counts = korpus.wordCounts();
  counts.forEach(formCase == FormCase::kFolded, [&result](std::string_view form, std::int64_t n) {
    chargeAnalysisMemory(kBytesPerCountedForm + form.size());
    result.forms.emplace(std::string(form), n);
    result.tokens += n;
  });
  return result;
}

FormCounts countCorpusFile(const std::string& path, FormCase formCase, Progress* progress,
                           bool useIndex) {
  refuseAnythingButAFile(path);
  std::unique_ptr<Database> connection;
  try {
    connection = std::make_unique<Database>(path, FileAccess::kReadOnly);
  } catch (const DatabaseError& error) {
    throw Error("The corpus file \"" + path + "\" could not be opened: " + error.sqliteMessage() +
                ".");
  }
  sqlite3* handle = connection->handle();
  try {
    checkCorpusSchema(handle, path);
  } catch (const DatabaseError&) {
    refuse(path, sqlite3_errmsg(handle));
  }
  if (useIndex && !indexSwitchedOffByEnvironment()) {
    if (std::optional<FormCounts> counted = countFromIndex(handle, formCase)) return *counted;
  }
  // The highest row id stands in for the number of token rows: found at once, and exact unless
  // texts were removed.
  std::optional<TokenRowScan> scan;
  try {
    scan.emplace(handle, "wort, txt_id", progress);
  } catch (const DatabaseError& error) {
    refuse(path, error.sqliteMessage());
  }
  if (progress) progress->setMaximum(scan->largestRowId() / FormBatch::kForms + 1);
  const auto readInto = [&](FormTally& tally) {
    return [&, into = &tally](sqlite3* db, sqlite3_stmt* rows, bool reporting) {
      countRows(db, rows, *into, scan->steps(), reporting);
    };
  };
  FormTally tally;
  try {
    if (scan->splits()) {
      FormTally later;
      scan->readInHalves(readInto(tally), readInto(later));
      tally.absorb(later);
    } else {
      scan->readAll(readInto(tally));
    }
  } catch (const DatabaseError& error) {
    throw Error("The corpus file \"" + path + "\" could not be read: " + error.sqliteMessage() +
                ".");
  }
  scan.reset();
  if (progress) progress->reset();
  const FormTable& table = tally.table;
  const std::vector<std::int64_t>& counted = tally.counted;
  FormCounts result;
  std::string lowered;
  for (std::uint32_t id = 0; id < table.size(); ++id) {
    TokenRowRules::checkForm(table.form(id));
    chargeAnalysisMemory(kBytesPerCountedForm + table.form(id).size());
    result.tokens += counted[id];
    if (formCase == FormCase::kFolded) {
      lowerCase(table.form(id), lowered);
      result.forms[lowered] += counted[id];
    } else {
      result.forms.emplace(std::string(table.form(id)), counted[id]);
    }
  }
  return result;
}

}  // namespace quillory
