// Checking the corpus index of an open corpus against its token rows (quillory-cli check).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "corpus/store/Progress.h"

namespace quillory {

struct IndexCheckReport {
  enum class Verdict {
    kNone,        // no index of this state of the corpus: nothing to check (none, or stale)
    kUnreliable,  // an index exists, but the corpus's state cannot be relied on (WAL mode)
    kSound,       // the index of this state holds what the token rows give
    kDamaged,     // an index of this state, or one that cannot be read, does not
  };
  Verdict verdict = Verdict::kNone;
  std::string folder;                 // of the index checked
  std::vector<std::string> problems;  // for kDamaged, one sentence each
};

// Checks the index of the corpus open on db, when one records the corpus's present state, every
// segment of it: checks every block of every section against its checksum, re-derives the lexicons,
// the id stream, the map of the lower-case layer and the texts from the token rows and compares
// them with the index's view over all segments (removed texts left out), and checks that the
// positions of every word form in every segment are readable, as many as its count, and each a
// token of that form in a text held (the lower-case forms' positions are those of their word
// forms). db must hold no transaction of its own. Reports progress as readIndexContent does;
// charges its reading to an account of memoryLimit. Throws what readIndexContent throws: a damaged
// corpus is an error, not a damaged index.
IndexCheckReport checkCorpusIndex(sqlite3* db, Progress* progress, std::uint64_t memoryLimit);

}  // namespace quillory
