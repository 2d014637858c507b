// The SQL functions that the store registers on each of its connections. They live only on those
// connections; nothing of them is stored in the corpus file.
//
//   lower(X)     the full Unicode lower case of X (LowerCase.h), replacing SQLite's lower(), which
//                folds A-Z only. NULL gives NULL.
//   X REGEXP P   that is regexp(P, X): 1 when the search pattern P (SearchPattern.h) matches
//                anywhere in X, else 0; NULL when P or X is NULL. The pattern is compiled once per
//                statement. A pattern that does not compile, and a search that runs into the
//                match limit below or another PCRE2 limit, make the statement fail with an error
//                that says so; a search is never silently false.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace quillory {

// The most backtracking steps one REGEXP search may take (PCRE2's match limit, which also bounds
// JIT-compiled searches). It stops a catastrophic pattern such as "(a|aa)+$" on a long run of
// "a" in a fraction of a second, and lies far above what the patterns of the search language need.
inline constexpr std::uint32_t kRegexpMatchLimit = 10'000'000;

// Registers lower() and REGEXP on db. Throws quillory::Error when that fails.
void registerSqlFunctions(sqlite3* db);

}  // namespace quillory
