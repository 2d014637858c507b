#include "corpus/store/LowerCase.h"

#include <unicode/casemap.h>

#include <cstdint>

#include "base/Error.h"

namespace quillory {
namespace {

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

void lowerCase(std::string_view text, std::string& out) {
  if (isAscii(text)) {
    // Most word forms of most corpora take this path; ICU's mapping agrees with it for ASCII.
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return;
  }
  if (text.size() >= INT32_MAX / 3) throw Error("The text is too long to change its letter case.");
  const auto length = static_cast<int32_t>(text.size());
  // Lower-casing grows a text by at most a factor of 1.5 (İ: 2 bytes become 3), so one call with
  // room for that always fits; the loop only guards against a future ICU mapping that grows more.
  out.resize(text.size() + text.size() / 2 + 1);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed = icu::CaseMap::utf8ToLower(
        "", 0, text.data(), length, out.data(), static_cast<int32_t>(out.size()), nullptr, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(needed) + 1);
      continue;
    }
    if (U_FAILURE(status)) {
      throw Error(std::string("Changing the letter case failed: ") + u_errorName(status) + ".");
    }
    out.resize(static_cast<std::size_t>(needed));
    return;
  }
}

}  // namespace quillory
