// The concordance searches that other views hand to the concordance: two terms within a distance
// (the query builder), the lines of a form and of an n-gram. (The lines of a collocate are made
// from token positions: CollocateLines.h.)
//
// The query builder counts the distance between two terms in runs of word characters (\w, with
// combining marks as the tokeniser has them) separated by runs of other characters (\W), the way
// it has always counted it; a token with a joiner inside ("don't", "well-known") counts as two
// words there. The searches of forms and n-grams are whole-token searches that count tokens as
// the tokeniser cuts them, so that their lines are the tokens that the lists counted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corpus/search/HitBounds.h"

namespace quillory {

// What to hand to the concordance (Korpus::getWordConc).
struct ConcordanceQuery {
  std::string expression;
  HitBounds bounds = HitBounds::kWholeTokens;
  bool ignoreCase = false;
};

// first, then min to max words, then second: with min and max both exactly "0",
// first "\W+" second; otherwise first "(\W+\w+){" min "," max "}\W+" second, min and max as they
// stand. The terms are expressions, put in as they are.
std::string distancePattern(std::string_view first, std::string_view second, std::string_view min,
                            std::string_view max);

// The query builder's term: every "*" becomes "\w*" and then every "?" becomes "\w".
std::string wildcardTerm(std::string_view term);

// An expression that matches exactly text: every ASCII character other than a letter, a digit,
// the low line, the apostrophe or the hyphen-minus escaped with a backslash (so a token reads as
// it stands: "don't-a\.b·c").
std::string literalPattern(std::string_view text);

// The lines of a word form of a list (the frequency list, the keywords): the form as a whole
// token, ignoring case when fold. A folded form is a lower-cased one (LowerCase.h), in which "İ"
// became "i" with a combining dot above: that pair then also matches "İ", which the search's
// case rules alone do not (and "I" or "i" with the dot where the dot is a word character). The
// search's case rules and the lower-casing still differ for a few letters: "ſ" and the micro
// sign "µ" are letters of their own in the list and one letter with "s" and "μ" for the search.
// The n-grams of folded lists are written likewise.
ConcordanceQuery formConcordance(std::string_view form, bool fold);

// The lines of an n-gram given by its form (tokens joined by one space): its tokens as whole
// tokens, with any characters between them that hold no token (at least one character that is
// neither a word character nor a joiner: "a-b" is one token, "a -b" two), ignoring case when
// fold.
ConcordanceQuery ngramConcordance(std::string_view form, bool fold);

}  // namespace quillory
