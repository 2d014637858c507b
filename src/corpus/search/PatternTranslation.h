// The search language that users type, turned into PCRE2 syntax.
//
// The language is PCRE2's own except in two things. Counted repetition: a brace quantifier may
// leave out its lower bound ("x{,3}" means x{0,3}) or both bounds ("x{,}" means any number of x,
// x{0,}); PCRE2 10.42 reads such braces as literal text, so they are rewritten here. Word
// characters: \w, \W, \b, \B, and \w, \W, [:word:], [:^word:] inside a class, mean the word
// characters of the tokeniser, combining marks included (WordClass.h), and are spelled out so; a
// class holding \W or [:^word:] becomes a group. Everything else passes unchanged, byte for
// byte: escapes (also "\x{...}", "\p{...}" and "\Q...\E"), character classes (a "{,3}" inside
// "[...]" stays literal), groups, comments "(?#...)", and braces that cannot be a quantifier
// because nothing stands before them to repeat ("{,3}" at the start of the pattern, of a group or
// of an alternative stays literal, as PCRE2 reads it).
//
// Translation never fails; a pattern that PCRE2 cannot compile is reported by the compiler.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

struct TranslatedPattern {
  std::string pcre2;  // the pattern for pcre2_compile
  // For each byte of pcre2 (and one past its end), the offset of the byte of the original
  // pattern it came from, so that a compile error can name the user's own position.
  std::vector<std::size_t> origin;
};

TranslatedPattern translateSearchPattern(std::string_view pattern);

}  // namespace quillory
