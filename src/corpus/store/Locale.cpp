/*
 * Reduces POSIX locale names to ICU names; the first non-empty variable decides alone, so LC_ALL=C
 * with LANG=de_DE.UTF-8 gives the empty name, not de_DE.
 */
#include "corpus/store/Locale.h"

#include <cstdlib>

namespace quillory {

std::string icuLocaleName(std::string_view posixName) {
  const std::string_view name = posixName.substr(0, posixName.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  return std::string(name);
}

std::string collationLocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return icuLocaleName(value);
  }
  return {};
}

}  // namespace quillory
