// The prefilter of the searches that run a pattern over every stored text (the concordance, its
// count, the dispersion plot): with a valid corpus index, only the texts that hold a form
// containing the runs every match must hold (RequiredRuns.h) are read; the others cannot hold a
// match. What the searches find is the same either way.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "corpus/search/RequiredRuns.h"

namespace quillory {

class CorpusIndex;

// One row of the texts table as the searches read it.
struct StoredText {
  std::int64_t id = 0;
  std::string_view path;
  std::optional<std::string_view> text;  // none for a NULL txt
  std::int64_t tokens = 0;               // anz_tokens, 0 for NULL
};

// The ids of the texts, ascending, that hold for every entry of runs a form containing one of its
// runs (folded forms when runs.caseless); none when the index lacks a section that is needed or
// the runs are so common that the texts of the entries would cost more to find than they save.
std::optional<std::vector<std::int64_t>> candidateTexts(const CorpusIndex& index,
                                                        const RequiredRuns& runs);

// Calls visit for the texts of the corpus open on db that can hold a match of expression (in the
// search language, as the concordance takes it; ignoring case when ignoreCase), in the order of
// their ids. With useIndex, a valid index and runs that the expression requires, those are the
// candidateTexts, read in the read transaction in which the index was checked; otherwise every
// text is. Before the first visit, calls onCorpusTexts (when given) with the number of texts of
// the corpus, all of them, not only those it visits: the number the valid index recorded, or else
// their count. What visit, onCorpusTexts and the database throw passes on.
void forEachSearchedText(sqlite3* db, bool useIndex, std::string_view expression, bool ignoreCase,
                         const std::function<void(const StoredText&)>& visit,
                         const std::function<void(std::int64_t texts)>& onCorpusTexts = nullptr);

}  // namespace quillory
