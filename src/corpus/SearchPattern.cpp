/*
 * Compiles translated patterns, turns PCRE2's error codes into Error messages, and runs compiled
 * patterns under a match limit. PCRE2 sees only the translated pattern, so the byte offset of a
 * compile error goes back through the translation's origin table before it can be told as a
 * character of the pattern given. PatternSearcher borrows the compiled code and reuses one match
 * data block for its searches, so find copies the offsets out before the next search overwrites
 * them.
 */
#include "corpus/SearchPattern.h"

#include <algorithm>
#include <string>

#include "base/Error.h"
#include "corpus/PatternTranslation.h"
#include "corpus/SqlFunctions.h"

namespace quillory {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "aä" has 3 bytes and gives 2.
std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string pcre2Message(int code) {
  if (code == PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED) {
    return "\\C matches a single byte, which can split a character, so it is not allowed";
  }
  PCRE2_UCHAR reason[256];
  pcre2_get_error_message(code, reason, sizeof reason);
  return reinterpret_cast<const char*>(reason);
}

}  // namespace

CompiledPattern compileSearchPattern(std::string_view pattern, std::uint32_t extraOptions) {
  const TranslatedPattern translated = translateSearchPattern(pattern);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  CompiledPattern code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.pcre2.data()), translated.pcre2.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_NEVER_BACKSLASH_C | extraOptions,
                    &errorCode, &errorOffset, nullptr));
  if (!code) {
    // The error offset can equal the length when the fault is the pattern's end, so origin needs
    // an entry for that place too.
    const std::size_t offset = translated.origin[std::min(errorOffset, translated.pcre2.size())];
    std::size_t position = countCharacters(pattern.substr(0, offset)) + 1;
    std::string reason = pcre2Message(errorCode);
    if (errorCode == PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED) {
      // For "a\C" the offset 3 gives position 4, and 4 - 2 = 2 is the backslash.
      position -= 2;  // PCRE2 points past the escape; name its backslash
      reason = "\\C matches single bytes, which would split characters, and is not allowed";
    }
    throw Error("The regular expression \"" + std::string(pattern) +
                "\" is not valid at character " + std::to_string(position) + ": " + reason + ".");
  }
  // Without JIT support (some platforms) pcre2_match falls back to the interpreter by itself.
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return code;
}

PatternSearcher::PatternSearcher(const pcre2_code* pattern)
    : pattern_(pattern),
      matchData_(pcre2_match_data_create(1, nullptr)),
      context_(pcre2_match_context_create(nullptr)) {
  if (!matchData_ || !context_) {
    // A constructor that throws runs no destructor, so whichever of the two was created is freed
    // here; both functions accept null.
    pcre2_match_data_free(matchData_);
    pcre2_match_context_free(context_);
    throw Error("Out of memory while preparing a regular-expression search.");
  }
  pcre2_set_match_limit(context_, kRegexpMatchLimit);
  // The JIT's default stack of 32 KiB fails on long texts with patterns that recurse a lot.
  jitStack_ = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
  // Without a stack of its own the search still works, on the JIT's default one.
  if (jitStack_) pcre2_jit_stack_assign(context_, nullptr, jitStack_);
}

PatternSearcher::~PatternSearcher() {
  pcre2_jit_stack_free(jitStack_);
  pcre2_match_context_free(context_);
  pcre2_match_data_free(matchData_);
}

std::optional<std::pair<std::size_t, std::size_t>> PatternSearcher::find(std::string_view text,
                                                                         std::size_t start,
                                                                         bool textIsValid) {
  // With PCRE2_NO_UTF_CHECK the behaviour is undefined for ill-formed text or a start inside a
  // character, so a caller passing true must rule out both.
  const int rc = pcre2_match(pattern_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                             start, textIsValid ? PCRE2_NO_UTF_CHECK : 0, matchData_, context_);
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  // A result of 0 is a match too: the pattern has more groups than the single offset pair of
  // matchData_ can hold, and only the whole match is read.
  if (rc < 0) throw Error("The regular-expression search failed: " + pcre2Message(rc) + ".");
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_);
  // Both offsets are equal for an empty match: "x*" on "abc" from 1 gives (1, 1). A caller that
  // looks for further matches must then advance start itself.
  return std::pair<std::size_t, std::size_t>{ovector[0], ovector[1]};
}

}  // namespace quillory
