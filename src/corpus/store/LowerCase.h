// Full Unicode lower-casing of UTF-8 text, the one case mapping of the store (the collations
// `lokal` and `retro` and the SQL function lower() use it).
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// Sets out to the full lower-case mapping of text in ICU's root locale (so "İ" becomes "i̇" and a
// word-final "Σ" becomes "ς"). Reuses out's capacity: a caller that keeps out between calls makes
// no allocation once it is large enough. Ill-formed UTF-8 bytes are copied unchanged. Throws
// quillory::Error only when ICU fails for another reason (texts of 2 GiB and more).
void lowerCase(std::string_view text, std::string& out);

}  // namespace quillory
