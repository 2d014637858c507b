// The word characters of the tokeniser (Tokeniser.h, isWordChar), spelled as a character class of
// the search patterns (SearchPattern.h), for the boundaries that the searches draw around words
// and tokens. Keep the two definitions in step.
#pragma once

#include <string_view>

namespace quillory {

// One word character: a letter, a number or the low line.
inline constexpr std::string_view kPatternWordChar = "[\\p{L}\\p{N}_]";

// The characters a token may hold inside it besides word characters: ' - and U+00B7.
inline constexpr std::string_view kPatternJoiner = "['\\-\\x{B7}]";

}  // namespace quillory
