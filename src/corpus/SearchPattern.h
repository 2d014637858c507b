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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace quillory {

struct PatternDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using CompiledPattern = std::unique_ptr<pcre2_code, PatternDeleter>;

// Compiles a search pattern, JIT-compiled where the platform supports it; extraOptions are further
// PCRE2 compile options (PCRE2_ANCHORED | PCRE2_ENDANCHORED for a pattern that must match a whole
// text, PCRE2_CASELESS). Throws quillory::Error naming the pattern, the character position of the
// fault in the pattern as given (counted from 1) and PCRE2's reason (for "\C", that it would split
// characters).
CompiledPattern compileSearchPattern(std::string_view pattern, std::uint32_t extraOptions = 0);

// Runs one compiled pattern over texts, under the match limit of REGEXP (kRegexpMatchLimit,
// SqlFunctions.h) and with a JIT stack large enough for long texts. Owns its match data and
// context; does not own the pattern, which must outlive it. One searcher serves one thread at a
// time.
class PatternSearcher {
 public:
  explicit PatternSearcher(const pcre2_code* pattern);  // throws quillory::Error (out of memory)
  ~PatternSearcher();
  PatternSearcher(const PatternSearcher&) = delete;
  PatternSearcher& operator=(const PatternSearcher&) = delete;

  // The first match at or after byte offset `start` of text, as byte offsets (begin, end); none
  // when there is no match. The search sees the text before `start` (for \b and look-behind).
  // Unless `textIsValid`, the whole text is checked for well-formed UTF-8 first; a caller that
  // searches one text many times checks it once and then passes true. Throws quillory::Error for
  // ill-formed UTF-8 and when the search runs into the match limit or another PCRE2 limit: a
  // search never fails silently.
  std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view text, std::size_t start,
                                                          bool textIsValid);

 private:
  const pcre2_code* pattern_;
  pcre2_match_data* matchData_ = nullptr;
  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* jitStack_ = nullptr;
};

}  // namespace quillory
