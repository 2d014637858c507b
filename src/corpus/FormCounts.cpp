/*
 * Produces a table of word forms with their counts and the token total, either from the open
 * corpus or from another corpus file. The open corpus goes through its word counts, which do the
 * folding themselves. A file is read row by row over a read-only connection of its own, counted by
 * exact form, and folded at the end if asked.
 */
#include "corpus/FormCounts.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "base/Error.h"
#include "corpus/Database.h"
#include "corpus/Korpus.h"
#include "corpus/LegacyCorpus.h"
#include "corpus/LowerCase.h"
#include "corpus/WordCounts.h"

namespace quillory {
namespace {

// Rows read between two steps of the progress (and two looks at its stop button).
constexpr std::int64_t kRowsPerStep = 1 << 16;

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using ReadOnlyConnection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using RawStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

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

void stopIfAsked(Progress* progress) {
  if (progress && progress->stopRequested())
    throw Error(ErrorKind::Stopped, "The computation was stopped.");
}

FormCounts folded(const FormCounts& exact) {
  FormCounts result;
  result.tokens = exact.tokens;
  std::string lowered;
  for (const auto& [form, count] : exact.forms) {
    lowerCase(form, lowered);
    // Forms that differ only in case add up: "The" 3 times and "the" 5 times give "the" 8. The
    // token total stays the same.
    result.forms[lowered] += count;
  }
  return result;
}

}  // namespace

FormCounts countOpenCorpus(Korpus& korpus, FormCase formCase) {
  FormCounts result;
  WordCounts& counts = korpus.wordCounts();
  counts.forEach(formCase == FormCase::kFolded, [&result](std::string_view form, std::int64_t n) {
    result.forms.emplace(std::string(form), n);
    result.tokens += n;
  });
  return result;
}

FormCounts countCorpusFile(const std::string& path, FormCase formCase, Progress* progress) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    throw Error("The corpus file \"" + path + "\" does not exist.");
  sqlite3* handle = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  // Takes ownership before the result is checked, because SQLite usually hands back a handle even
  // when opening fails, and that must be closed too.
  const ReadOnlyConnection connection(handle);
  if (opened != SQLITE_OK) {
    throw Error("The corpus file \"" + path + "\" could not be opened: " +
                (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(opened)) + ".");
  }
  // The highest row id stands in for the number of token rows: found at once, and exact unless
  // texts were removed.
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT max(id) FROM wortliste", -1, &raw, nullptr) != SQLITE_OK)
    refuse(path, sqlite3_errmsg(handle));
  RawStatement highest(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) refuse(path, sqlite3_errmsg(handle));
  // One unit for each full 65536 rows: a highest id of 200000 gives 3, matching the steps after
  // rows 65536, 131072 and 196608.
  if (progress) progress->setMaximum(sqlite3_column_int64(raw, 0) / kRowsPerStep);
  // Finalizes the first statement before raw is reused for the second one.
  highest.reset();
  if (sqlite3_prepare_v2(handle, "SELECT wort FROM wortliste", -1, &raw, nullptr) != SQLITE_OK)
    refuse(path, sqlite3_errmsg(handle));
  // Declared after connection and so destroyed before it: sqlite3_close refuses to close while a
  // statement is still open.
  const RawStatement rows(raw);

  FormCounts exact;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    // The size is asked for after the text, as SQLite advises, so that it fits the UTF-8 form. The
    // view holds only until the next step, hence the string copy for a new form.
    const std::string_view form(text ? text : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
    if (const auto found = exact.forms.find(form); found != exact.forms.end())
      ++found->second;
    else
      exact.forms.emplace(std::string(form), 1);
    // The stop button is looked at only here, so a stop takes effect at the next multiple of 65536
    // rows.
    if (++exact.tokens % kRowsPerStep == 0) {
      stopIfAsked(progress);
      if (progress) progress->step();
    }
  }
  // The loop also ends on a read error; without this check a partial count would pass for a
  // complete one.
  if (rc != SQLITE_DONE) {
    throw Error("The corpus file \"" + path + "\" could not be read: " + sqlite3_errmsg(handle) +
                ".");
  }
  if (progress) progress->reset();
  return formCase == FormCase::kFolded ? folded(exact) : exact;
}

}  // namespace quillory
