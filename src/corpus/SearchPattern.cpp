#include "corpus/SearchPattern.h"

#include <string>

#include "base/Error.h"

namespace quillory {
namespace {

std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

CompiledPattern compileSearchPattern(std::string_view pattern) {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  CompiledPattern code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL, &errorCode, &errorOffset,
                                     nullptr));
  if (!code) {
    PCRE2_UCHAR reason[256];
    pcre2_get_error_message(errorCode, reason, sizeof reason);
    const std::size_t position = countCharacters(pattern.substr(0, errorOffset)) + 1;
    throw Error("The regular expression \"" + std::string(pattern) +
                "\" is not valid at character " + std::to_string(position) + ": " +
                reinterpret_cast<const char*>(reason) + ".");
  }
  // Without JIT support (some platforms) pcre2_match falls back to the interpreter by itself.
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return code;
}

}  // namespace quillory
