// Small UTF-8 helpers shared by the store and the text readers.
//
// All texts inside the program are UTF-8 std::strings. These helpers never throw and never read
// outside the given view.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory::utf8 {

// Returned by decode() for a malformed sequence (it then consumes exactly one byte).
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point that starts at text[pos] and advances pos past it. Overlong forms,
// surrogates, values above U+10FFFF and truncated sequences give kInvalid and advance by one
// byte. Requires pos < text.size().
char32_t decode(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of cp (which must be a Unicode scalar value) to out.
void append(std::string& out, char32_t cp);

// Offset of the first byte that is not part of well-formed UTF-8, or std::string_view::npos when
// the whole text is well formed.
std::size_t firstInvalid(std::string_view text);

inline bool isValid(std::string_view text) { return firstInvalid(text) == std::string_view::npos; }

}  // namespace quillory::utf8
