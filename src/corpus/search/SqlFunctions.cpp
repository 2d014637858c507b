/*
 * Gives SQLite a Unicode lower() and a REGEXP operator that runs PCRE2 under the program's search
 * limits. The compiled pattern is kept with the statement as auxiliary data, while one
 * SearchLimits object belongs to the registration on the connection and is restarted for each
 * text. Exceptions are caught inside the callbacks and become SQL errors, since they must not pass
 * through SQLite's C code.
 */
#include "corpus/search/SqlFunctions.h"

#include <exception>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "corpus/search/SearchPattern.h"
#include "corpus/store/LowerCase.h"

namespace quillory {
namespace {

// The text is fetched before its length because sqlite3_value_text may convert the value, which
// can change the byte count. The view points into SQLite's memory and holds only while the value
// is left alone; a null pointer gives an empty view.
std::string_view textOf(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void lowerFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  try {
    thread_local std::string lowered;
    lowerCase(textOf(argv[0]), lowered);
    // SQLITE_TRANSIENT makes SQLite copy the result, as the next call on this thread reuses the
    // buffer.
    sqlite3_result_text64(context, lowered.data(), lowered.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

// A compiled pattern, kept by SQLite as auxiliary data of the pattern argument of one statement.
struct StatementPattern {
  explicit StatementPattern(std::string_view pattern)
      : code(compileSearchPattern(pattern)), matchData(pcre2_match_data_create(1, nullptr)) {
    // The destructor does not run when the constructor throws, but the member code still frees the
    // compiled pattern.
    if (!matchData) throw Error("Out of memory while preparing a regular-expression search.");
  }
  ~StatementPattern() { pcre2_match_data_free(matchData); }
  StatementPattern(const StatementPattern&) = delete;
  StatementPattern& operator=(const StatementPattern&) = delete;

  CompiledPattern code;
  pcre2_match_data* matchData;
};

void releasePattern(void* pattern) { delete static_cast<StatementPattern*>(pattern); }

// SQLite calls this for "X REGEXP P" with P as argv[0] and X as argv[1].
void regexpFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  try {
    // Owns a newly compiled pattern until it is handed to SQLite, so an exception in between frees
    // it.
    std::unique_ptr<StatementPattern> compiled;
    auto* pattern = static_cast<StatementPattern*>(sqlite3_get_auxdata(context, 0));
    // SQLite keeps auxiliary data only for arguments that stay constant, so a pattern taken from a
    // column may be compiled anew for each row.
    if (!pattern) {
      compiled = std::make_unique<StatementPattern>(textOf(argv[0]));
      pattern = compiled.get();
    }
    const std::string_view subject = textOf(argv[1]);
    auto* limits = static_cast<SearchLimits*>(sqlite3_user_data(context));
    // The limits are shared by the calls on this connection; without a fresh start a row would
    // inherit the deadline of an earlier one.
    limits->startText(subject.size());
    // With no options set PCRE2 checks the subject, so ill-formed UTF-8 gives a negative code and
    // an SQL error.
    const int rc = pcre2_match(pattern->code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, pattern->matchData, limits->context());
    // A result of 0 is a match too: the pattern has more groups than the single pair of offsets
    // can hold.
    if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH) {
      sqlite3_result_int(context, rc >= 0);
    } else {
      sqlite3_result_error(context, searchFailure(rc, *limits).c_str(), -1);
    }
    // SQLite may free the pattern within this call, so it is handed over last.
    if (compiled) sqlite3_set_auxdata(context, 0, compiled.release(), releasePattern);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

void releaseLimits(void* limits) { delete static_cast<SearchLimits*>(limits); }

// Must run right after the call it judges, since sqlite3_errmsg tells of the latest failure on db.
void check(sqlite3* db, int rc, const char* function) {
  if (rc != SQLITE_OK) {
    throw Error(std::string("The SQL function ") + function +
                " could not be set up: " + sqlite3_errmsg(db) + ".");
  }
}

}  // namespace

void registerSqlFunctions(sqlite3* db) {
  constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  check(db,
        sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr,
                                   nullptr),
        "lower");
  // Per connection: the limits every REGEXP search runs under. sqlite3_create_function_v2 calls
  // the destructor itself when it fails.
  check(db,
        sqlite3_create_function_v2(db, "regexp", 2, flags, new SearchLimits, regexpFunction,
                                   nullptr, nullptr, releaseLimits),
        "regexp");
}

}  // namespace quillory
