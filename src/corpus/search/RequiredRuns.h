// The runs of word characters that every match of a search pattern must hold, for the prefilter
// of the searches that run over every stored text (TextPrefilter.h).
//
// A run character is one that the tokeniser never cuts a token between, by any of its rules
// (Tokeniser.h): a word character (letter, number, low line) that is neither a combining mark nor
// of a script written without spaces (Han, Hiragana, Katakana, Thai, Lao, Khmer, Myanmar, which
// the dictionary splits). A stretch of run characters in a text therefore lies inside one token,
// and a text can only hold it when one of its forms holds it.
//
// The pattern is read as PCRE2 reads it (after PatternTranslation.h). These constructs keep or
// add runs: literal characters (also escaped ones, "\x{...}", "\xhh" and "\Q...\E"), groups
// (capturing, named, "(?:", "(?|", "(?>", with inline flags "(?i:" and the like), alternation
// (a match holds a run of one of the alternatives: the union of their texts), quantifiers with a
// lower bound of one or more (the repeated part's runs, its last character or literal group
// joined to what follows), positive look-arounds (what they see is in the text too) and
// zero-width items between literals ("^", "$", "\b", "\B", "\A", "\z", "\Z", "\G", "\K",
// negative look-arounds, comments), which do not cut a run. Character classes, ".", the class
// escapes, backreferences ("\g", "\k") and characters other than run characters end a run;
// anything quantified with a lower bound of zero adds nothing. Anything else, where the reading
// could go wrong, gives no runs at all (the caller scans every text): a backslash before a digit
// or before a letter not named here, "\c", "\o", "\N{", verbs "(*...)", conditions, callouts,
// recursion and subroutine calls "(?R)" "(?1)" "(?&name)" "(?P>...)" "(?P=...)", the flags x, xx
// and "^", a "{" that is no quantifier {n} {n,} {n,m}, and an empty "\Q\E" or a lone "\E".
//
// Ignoring case: with ignoreCase or a flag "i" anywhere in the pattern (which can only widen what
// matches), runs are compared caselessly as PCRE2 compares them in UTF mode with Unicode
// properties: per code point by simple case folding (foldCase). A character is then a run
// character only when every character that folds as it does is one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

struct RequiredRuns {
  // Whether the runs are folded (foldCase) and must be found in the folded forms.
  bool caseless = false;
  // Every match holds, for each entry, at least one of its runs (UTF-8, never empty).
  std::vector<std::vector<std::string>> allOf;
};

// The runs every match of expression (in the search language, as the concordance takes it; a
// valid pattern) must hold; none when the reading is unsure or no run is required.
std::optional<RequiredRuns> requiredRuns(std::string_view expression, bool ignoreCase);

// Whether the tokeniser never cuts a token before or after cp (see above).
bool isRunCharacter(char32_t cp);
// Whether every character that folds to what cp folds to is a run character.
bool isCaselessRunCharacter(char32_t cp);

// The simple case folding of one code point (ICU's u_foldCase, default mappings).
char32_t foldCase(char32_t cp);
// text (valid UTF-8) with every code point folded.
void appendFolded(std::string_view text, std::string& out);

}  // namespace quillory
