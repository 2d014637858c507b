// Bringing the corpus index of a corpus file up to date after commits, without building it anew
// where it can be caught up exactly.
//
// Texts are never changed in place: a replaced text is removed and added again with a new id. So
// an index of an earlier state can be caught up when every text it holds is either still there,
// with the same id and the same token rows, or removed with all of its rows, and every other
// token row comes after the last row of the texts it holds: the rows added since go into a new
// segment after the others, and the removed texts' runs are marked in the manifest. When the
// segments would pass kMaxSegments, those after the first are read anew into one. Otherwise, and
// when the tokens appended and removed since the last full build pass a quarter of all
// (compaction), the index is built anew (IndexBuild.h).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>

#include "corpus/store/Progress.h"

namespace quillory {

// The most segments an index has; past them an update puts those after the first into one.
inline constexpr std::size_t kMaxSegments = 16;
// An update builds the index anew when the tokens appended since the last full build and those
// of removed texts together pass this share (1 / kCompactionShare) of the tokens of its segments.
inline constexpr std::uint64_t kCompactionShare = 4;

// Brings the index of the corpus open on db up to date: nothing when it records the corpus's
// present state, caught up when it can be (above) in the folder where it is, while holding the
// folder's lock, else built anew as buildCorpusIndex does, which also builds a missing one.
// Returns the folder. Reports to progress (may be null) and stops when it asks. A stopped or
// failed update leaves the old index as it was; a killed one leaves the old or the new one.
// Throws what buildCorpusIndex throws.
std::filesystem::path updateCorpusIndex(sqlite3* db, Progress* progress, std::uint64_t memoryLimit);

}  // namespace quillory
