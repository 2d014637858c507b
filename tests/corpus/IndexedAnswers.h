// What the analyses that read the tokens in order give for a corpus, one line per figure, for
// comparing their answers from a corpus index with those from the token rows.
#pragma once

#include <string>
#include <vector>

#include "corpus/Korpus.h"

namespace quillory::test {

// Every text of the token index, the collocates of a table of option sets with every figure to
// the last bit, the pairs and lines (or the error that ends them) of the first collocates, and the
// n-grams of a table of option sets.
std::vector<std::string> cooccurrencesOf(Korpus& korpus);

// The count and the lines of a few concordance searches (bounds, case, alternation, an optional
// part).
std::vector<std::string> searchesOf(Korpus& korpus);

}  // namespace quillory::test
