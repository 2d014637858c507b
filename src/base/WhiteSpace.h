// White space as the program means it everywhere (reading numbers typed into fields, words of a
// concordance context, export texts, HTML text): exactly these 29 characters
//   U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
//   U+2029, U+202F, U+205F, U+3000.
// Neither PCRE2's \s nor ICU's White_Space property is this set (U+001C..U+001F differ, and the
// zero width space U+200B and U+FEFF are not white space here).
#pragma once

#include <string>
#include <string_view>

namespace quillory {

bool isWhiteSpace(char32_t cp);

// The text without the white space at both of its ends. Malformed UTF-8 bytes are not white space.
std::string_view trimWhiteSpace(std::string_view text);

// The text trimmed, with every inner run of white space replaced by one space U+0020.
std::string collapseWhiteSpace(std::string_view text);

}  // namespace quillory
