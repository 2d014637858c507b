// The word characters of the tokeniser (Tokeniser.h, isWordChar), spelled for the search patterns
// (SearchPattern.h), for the boundaries that the searches draw around words and tokens. Keep the
// definitions here and the tokeniser's in step.
//
// PCRE2's own \w, \W and \b leave out combining marks, so a vowel sign or a decomposed accent
// would end a word there; the search language reads \w, \W, \b and \B with these spellings
// instead (PatternTranslation.h).
#pragma once

#include <string_view>

namespace quillory {

// The members of the class of word characters, to put inside "[...]": letters, numbers, the low
// line and combining marks.
inline constexpr std::string_view kPatternWordCharMembers = "\\p{L}\\p{N}_\\p{M}";

// One word character: a letter, a number, the low line or a combining mark.
inline constexpr std::string_view kPatternWordChar = "[\\p{L}\\p{N}_\\p{M}]";

// One character that is no word character.
inline constexpr std::string_view kPatternNonWordChar = "[^\\p{L}\\p{N}_\\p{M}]";

// The characters a token may hold inside it besides word characters: ' - and U+00B7.
inline constexpr std::string_view kPatternJoiner = "['\\-\\x{B7}]";

// A word boundary (\b): between a word character and a character that is none, or the start or
// end of the text next to a word character.
inline constexpr std::string_view kPatternWordBoundary =
    "(?:(?<=[\\p{L}\\p{N}_\\p{M}])(?![\\p{L}\\p{N}_\\p{M}])"
    "|(?<![\\p{L}\\p{N}_\\p{M}])(?=[\\p{L}\\p{N}_\\p{M}]))";

// Anywhere but at a word boundary (\B).
inline constexpr std::string_view kPatternNotWordBoundary =
    "(?:(?<=[\\p{L}\\p{N}_\\p{M}])(?=[\\p{L}\\p{N}_\\p{M}])"
    "|(?<![\\p{L}\\p{N}_\\p{M}])(?![\\p{L}\\p{N}_\\p{M}]))";

}  // namespace quillory
