// The pieces of a concordance search (Korpus::getWordConc): the search pattern, cutting the lines
// of one text, and the order of the lines.
//
// Positions and widths count code points, never bytes or UTF-16 units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/Collation.h"
#include "corpus/Korpus.h"
#include "corpus/SearchPattern.h"

namespace quillory {

// The pattern of a search for `such`: "\b" before and after it (as text, no group) for whole
// words, then "(?i)" in front for a search that ignores case. The prefilter (REGEXP) and the scan
// both use exactly this pattern.
std::string concordancePattern(const std::string& such, bool ganzWort, bool grossklein);

// The context widths typed as cL and cR: both 50 unless both read as whole numbers
// (WholeNumber.h). A negative width stands for an empty context.
std::pair<std::int64_t, std::int64_t> concordanceWidths(std::string_view cL, std::string_view cR);

// Appends one line per hit of searcher's pattern in text (well-formed UTF-8, which is not checked
// again), written by arena for the text it was last started on: the search starts at 0 and again
// one character after the start of every hit, so overlapping hits are all found; a hit of length
// zero at the very end ends the scan. Throws what PatternSearcher::find throws.
void appendConcordanceLines(PatternSearcher& searcher, std::string_view text,
                            ConcLineArena& arena, std::int64_t widthL, std::int64_t widthR,
                            std::vector<ConcLine>& lines);

// The last word of a left context: its last run of characters other than white space
// (WhiteSpace.h); empty when it has none.
std::string_view lastWord(std::string_view links);

// Sorts lines stably by the key of `sort`: "rechts" the right context, "links" the last word of
// the left context (lines without one first), anything else the hit; each key lower-cased and
// turned once into a sort key of collator.
void sortConcordance(std::vector<ConcLine>& lines, std::string_view sort, TextCollator& collator);

}  // namespace quillory
