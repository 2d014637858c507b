// The concordance searches that other views hand to the concordance: two terms within a distance
// (the query builder), the lines of a collocate in its node's window, the lines of an n-gram.
//
// The distance between two terms is counted in runs of word characters (\w, which the search
// language reads with combining marks, as the tokeniser does) separated by runs of other
// characters (\W), the way the query builder has always counted it; a token with a joiner
// inside ("don't", "well-known") counts as two words there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// What to hand to the concordance (Korpus::getWordConc).
struct ConcordanceQuery {
  std::string expression;
  bool wholeWord = true;
  bool ignoreCase = false;
};

// first, then min to max words, then second: with min and max both exactly "0",
// first "\W+" second; otherwise first "(\W+\w+){" min "," max "}\W+" second, min and max as they
// stand. The terms are expressions, put in as they are.
std::string distancePattern(std::string_view first, std::string_view second, std::string_view min,
                            std::string_view max);

// The query builder's term: every "*" becomes "\w*" and then every "?" becomes "\w".
std::string wildcardTerm(std::string_view term);

// An expression that matches exactly text: every ASCII character other than a letter or digit
// escaped with a backslash.
std::string literalPattern(std::string_view text);

// The lines where the collocate form stands within `left` tokens before or `right` after a match
// of the node expression: node and collocate with the distance pattern on each side that has a
// window, as whole words, ignoring case when fold.
ConcordanceQuery collocateConcordance(std::string_view node, std::string_view collocate, int left,
                                      int right, bool fold);

// The lines of an n-gram given by its form (tokens joined by one space): the tokens with any
// characters between them that cannot belong to a token (non-word characters, not only joiners),
// as whole words, ignoring case when fold.
ConcordanceQuery ngramConcordance(std::string_view form, bool fold);

}  // namespace quillory
