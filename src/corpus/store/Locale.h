// The user's collation locale, as the store's collations `lokal` and `retro` use it.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// The ICU locale name for a POSIX locale name: the codeset and the modifier are dropped
// ("de_DE.UTF-8" and "de_DE@euro" give "de_DE"). The C locale in all its spellings ("C", "POSIX",
// "C.UTF-8", "C.utf8") and the empty name give the empty text, which stands for plain code-point
// order.
std::string icuLocaleName(std::string_view posixName);

// The collation locale of the environment as it is now: the first non-empty one of LC_ALL,
// LC_COLLATE and LANG, through icuLocaleName. Empty for code-point order.
std::string collationLocaleFromEnvironment();

}  // namespace quillory
