// The SQL functions that the store registers on each of its connections. They live only on those
// connections; nothing of them is stored in the corpus file.
//
//   lower(X)     the full Unicode lower case of X (LowerCase.h), replacing SQLite's lower(), which
//                folds A-Z only. NULL gives NULL.
//   X REGEXP P   that is regexp(P, X): 1 when the search pattern P (SearchPattern.h) matches
//                anywhere in X, else 0; NULL when P or X is NULL. The pattern is compiled once per
//                statement. A pattern that does not compile, and a search that runs into the
//                limits below (SearchLimits, SearchPattern.h), make the statement fail with an
//                error that says so; a search is never silently false.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace quillory {

// The most backtracking steps one REGEXP search may take (PCRE2's match limit, which also bounds
// JIT-compiled searches). It stops a catastrophic pattern such as "(a|aa)+$" on a long run of
// "a" in a fraction of a second, and lies far above what the patterns of the search language need.
inline constexpr std::uint32_t kRegexpMatchLimit = 10'000'000;

// The most nested backtracking points, and the most memory in KiB for them, of one REGEXP search
// that runs without the JIT (PCRE2's depth and heap limits; a JIT-compiled search has its stack of
// at most 4 MiB instead). PCRE2's own heap limit of 20 GB would let one search take the machine's
// memory.
inline constexpr std::uint32_t kRegexpDepthLimit = 1'000'000;
inline constexpr std::uint32_t kRegexpHeapLimitKiB = 64 * 1024;

// Registers lower() and REGEXP on db. Throws quillory::Error when that fails.
void registerSqlFunctions(sqlite3* db);

}  // namespace quillory
