// The narrowed search of a concordance pattern that consumes word characters only.
//
// When every character that any match of a pattern consumes is a word character (WordClass.h),
// every match lies inside one maximal run of word characters of the text; when besides every
// match holds one of a set of literal runs (RequiredRuns.h), each match begins in a run of word
// characters at or before an occurrence of one of them. So the search need only try the
// starting points from the start of such a run up to each occurrence, which a fast substring
// search finds: PatternSearcher then runs PCRE2 from there with an offset limit (the last
// starting point it may try) and finds exactly the matches, in the same order, that a search
// from every starting point finds.
//
// Narrowed are the patterns, read in the search language, built only of literal characters that
// are word characters, \w, \d, the zero-width items \b, \B, ^, $, \A, \z, \Z, groups "(", "(?:"
// and "(?>", alternation and quantifiers (* + ? {n} {n,} {n,m} {,m} {,}, lazy or possessive),
// without ignoring case and not as whole tokens (whose bounds consume joiners), and only when
// PCRE2 does not know the first character of a match itself (its own search for that character is
// as fast). Anything else is searched from every starting point as before.
#pragma once

#include <pcre2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/search/HitBounds.h"
#include "corpus/search/SearchPattern.h"

namespace quillory {

// What the narrowed search of one pattern needs. Immutable once made: searchers on several
// threads may share it.
class SearchNarrowing {
 public:
  // For the concordance pattern of such (concordancePattern in Concordance.h), or null where
  // the search cannot be narrowed (see above). such must compile (compileConcordancePattern).
  static std::unique_ptr<const SearchNarrowing> forConcordance(const std::string& such,
                                                               HitBounds bounds, bool grossklein);

  // The pattern, compiled with PCRE2_USE_OFFSET_LIMIT.
  const pcre2_code* limited() const { return limited_.get(); }
  // Every match holds one of these runs in what it consumes (UTF-8, never empty).
  const std::vector<std::string>& anchors() const { return anchors_; }
  // Whether the character that starts at text[pos] (valid UTF-8) is a word character, as the
  // pattern reads \w; matchData is the caller's, for the characters outside ASCII.
  bool isWordCharacter(std::string_view text, std::size_t pos, pcre2_match_data* matchData) const;

 private:
  SearchNarrowing() = default;

  CompiledPattern limited_;
  CompiledPattern wordCharacter_;  // one word character, anchored
  std::vector<std::string> anchors_;
  bool asciiWord_[128] = {};
};

// Whether every character that a match of such (in the search language) consumes is a word
// character, by the reading above; isWord tells for one character (its UTF-8) whether it is one.
bool consumesOnlyWordCharacters(std::string_view such,
                                const std::function<bool(std::string_view)>& isWord);

}  // namespace quillory
