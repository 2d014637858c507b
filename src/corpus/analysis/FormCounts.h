// FormCounts: how often each word form occurs in a corpus, as the keyword list compares them.
//
// The forms of the open corpus come from its word counts (WordCounts.h), which the store keeps
// warm; the forms of a reference corpus come from its valid corpus index or from one read of its
// token rows, through a read-only connection, which never changes that file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "corpus/store/Progress.h"

namespace quillory {

class Korpus;

// Forms as stored, or lower-cased with full Unicode rules (LowerCase.h) and counted together.
enum class FormCase { kExact, kFolded };

struct FormHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view form) const noexcept {
    return std::hash<std::string_view>{}(form);
  }
};

struct FormCounts {
  // Every form with a count above 0; a token row without a form (which the store never writes)
  // counts as the empty form, as the frequency list shows it.
  std::unordered_map<std::string, std::int64_t, FormHash, std::equal_to<>> forms;
  std::int64_t tokens = 0;  // the sum of the counts: the number of token rows

  std::int64_t countOf(std::string_view form) const {
    const auto found = forms.find(form);
    return found == forms.end() ? 0 : found->second;
  }
};

// The counts of the open corpus of korpus. Throws quillory::Error when no corpus is open or the
// word counts cannot be filled.
FormCounts countOpenCorpus(Korpus& korpus, FormCase formCase);

// The counts of the corpus file at path, read through a read-only connection: from the lexicon of
// its valid corpus index (doc/index-format.md; never built here) when useIndex and the environment
// does not turn the index off, or else by one read of its token rows, with the same result. Reports
// one step per block of token rows to progress (which may be null) and honours its stopRequested
// (Error with ErrorKind::Stopped). Throws quillory::Error naming the file when it is missing, is
// not a corpus file of this program (ErrorKind::NotACorpus), is a corpus file of version 2.x (which
// has to be merged into a corpus first), or cannot be read.
FormCounts countCorpusFile(const std::string& path, FormCase formCase, Progress* progress,
                           bool useIndex);

}  // namespace quillory
