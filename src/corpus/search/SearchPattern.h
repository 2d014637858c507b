// Regular expressions of the program's search language, compiled for PCRE2.
//
// A pattern is first translated from the search language (PatternTranslation.h: "{,3}" and "{,}",
// and \w, \W, \b, \B with combining marks as word characters) and then compiled in UTF mode with
// Unicode properties for \d and the POSIX classes (so \w matches "ä" and "ि"), and with "."
// matching line breaks too. "\C" (one byte, whatever character it belongs to) is refused: every
// match begins and ends between characters. Inline flags such as a leading "(?i)" work as PCRE2
// defines them. The REGEXP function of the store and the concordance scan both compile through
// here, so they read every pattern alike.
#pragma once

#include <pcre2.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory {

class Error;
class SearchNarrowing;

struct PatternDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using CompiledPattern = std::unique_ptr<pcre2_code, PatternDeleter>;

// Compiles a search pattern, JIT-compiled where the platform supports it, with a callout before
// every backreference for the time limit of SearchLimits; extraOptions are further
// PCRE2 compile options (PCRE2_ANCHORED | PCRE2_ENDANCHORED for a pattern that must match a whole
// text, PCRE2_CASELESS). Throws quillory::Error naming the pattern, the character position of the
// fault in the pattern as given (counted from 1) and PCRE2's reason (for "\C", that it would split
// characters).
CompiledPattern compileSearchPattern(std::string_view pattern, std::uint32_t extraOptions = 0);

// The limits every search runs under, on one PCRE2 match context: the match limit of REGEXP
// (kRegexpMatchLimit, SqlFunctions.h), which bounds the backtracking from one starting point; the
// depth and heap limits (kRegexpDepthLimit, kRegexpHeapLimitKiB), which bound the memory of a
// search that does not run JIT-compiled; and a JIT stack of at most 4 MiB. Besides, a time limit
// for all the searches in one text (searchTimeLimit), checked between them: it bounds a caller
// that searches again from every character, where each search stays within the other limits
// and yet the work grows with the square of the text. Owns the context and the JIT stack.
class SearchLimits {
 public:
  SearchLimits();  // throws quillory::Error (out of memory)
  ~SearchLimits();
  SearchLimits(const SearchLimits&) = delete;
  SearchLimits& operator=(const SearchLimits&) = delete;

  pcre2_match_context* context() const { return context_; }

  // Starts the time limit of a text of `bytes` bytes, from now.
  void startText(std::size_t bytes);
  // Throws quillory::Error when the time limit of the text has passed.
  void checkTime() const;
  std::chrono::milliseconds timeLimit() const { return timeLimit_; }

  // For tests: the time limit of every text whose searches start from now on, instead of
  // searchTimeLimit's; zero gives searchTimeLimit's back.
  static void setTimeLimitForTesting(std::chrono::milliseconds limit);

  // The code searchFailure takes for a search that ran into the time limit.
  static constexpr int kTimeLimitCode = -1000;

 private:
  // The callout before a backreference (compileSearchPattern): kTimeLimitCode once the time
  // limit has passed, which ends the search with that code.
  static int checkClock(pcre2_callout_block* block, void* limits);

  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* jitStack_ = nullptr;
  std::chrono::nanoseconds deadline_{0};  // on the monotonic clock
  std::chrono::milliseconds timeLimit_{0};
};

// How long the searches in one text of `bytes` bytes may take together: 2 seconds, and one more
// for every 20 MB, far more than any search needs that does not backtrack without end.
std::chrono::milliseconds searchTimeLimit(std::size_t bytes);

// The sentence for a failed pcre2_match (code below 0, not PCRE2_ERROR_NOMATCH) or kTimeLimitCode
// under `limits`: which limit the search ran into, or PCRE2's reason.
std::string searchFailure(int code, const SearchLimits& limits);

// The error of a search in one place (such as: the text "a.txt"), of the same kind, its sentence
// beginning with the place: "In the text "a.txt", the regular-expression search ran into ...".
Error searchErrorIn(std::string_view place, const Error& error);

// Runs one compiled pattern over texts under SearchLimits. Owns its match data and limits; does
// not own the pattern, which must outlive it. One searcher serves one thread at a time.
class PatternSearcher {
 public:
  explicit PatternSearcher(const pcre2_code* pattern);  // throws quillory::Error (out of memory)
  // A searcher that searches as narrowing allows (NarrowedSearch.h), when it is not null, with
  // the same results as one of pattern alone; narrowing must be that of pattern and outlive the
  // searcher. Starting points that cannot begin a match are not tried, so a search that would
  // run into a limit of PCRE2 only at such a point finds its matches instead.
  PatternSearcher(const pcre2_code* pattern, const SearchNarrowing* narrowing);
  ~PatternSearcher();
  PatternSearcher(const PatternSearcher&) = delete;
  PatternSearcher& operator=(const PatternSearcher&) = delete;

  // The first match at or after byte offset `start` of text, as byte offsets (begin, end); none
  // when there is no match. The search sees the text before `start` (for \b and look-behind).
  // Unless `textIsValid`, the whole text is checked for well-formed UTF-8 first, and the search
  // begins a new text: its time limit starts. A caller that searches one text many times checks
  // it once and then passes true. Throws quillory::Error (ErrorKind::CorpusDamaged) for ill-formed
  // UTF-8, and quillory::Error when the time limit of the text has passed, and when the search
  // runs into the match limit or another PCRE2 limit: a search never fails silently.
  std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view text, std::size_t start,
                                                          bool textIsValid);

 private:
  // The match of pcre2_match's result rc, or none; throws as find does.
  std::optional<std::pair<std::size_t, std::size_t>> matchOf(int rc) const;
  // find for a narrowing (NarrowedSearch.cpp).
  std::optional<std::pair<std::size_t, std::size_t>> findNarrowed(std::string_view text,
                                                                  std::size_t start,
                                                                  bool textIsValid);
  // The first occurrence at or after `from` of any of the narrowing's anchors, or npos.
  std::size_t nextAnchor(std::string_view text, std::size_t from);

  const pcre2_code* pattern_;
  const SearchNarrowing* narrowing_ = nullptr;
  SearchLimits limits_;
  pcre2_match_data* matchData_ = nullptr;
  // For each anchor of the narrowing in the current text: its first occurrence at or after
  // anchorFrom_ (npos for none).
  std::string_view anchorText_;
  std::vector<std::size_t> anchorAt_;
  std::vector<std::size_t> anchorFrom_;
};

}  // namespace quillory
