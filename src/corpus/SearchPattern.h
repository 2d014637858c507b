// Regular expressions of the program's search language, compiled for PCRE2.
//
// A pattern is compiled in UTF mode with Unicode properties for \w, \b, \d and the POSIX classes
// (so \w matches "ä"), and with "." matching line breaks too. Inline flags such as a leading
// "(?i)" work as PCRE2 defines them.
#pragma once

#include <pcre2.h>

#include <memory>
#include <string_view>

namespace quillory {

struct PatternDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using CompiledPattern = std::unique_ptr<pcre2_code, PatternDeleter>;

// Compiles a search pattern, JIT-compiled where the platform supports it. Throws quillory::Error
// naming the pattern, the character position of the fault (counted from 1) and PCRE2's reason.
CompiledPattern compileSearchPattern(std::string_view pattern);

}  // namespace quillory
