// Building the corpus index of a corpus file from its token rows.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>

#include "corpus/index/FirstSegmentBuild.h"
#include "corpus/store/Progress.h"

namespace quillory {

// Builds the index of the corpus open on db from every token row (FirstSegmentBuild.h) and puts it
// in its folder (IndexLocation.h: beside the corpus when that can be written, else in the cache):
// a new segment first, then the manifest that names it, both written atomically and durably; then
// removes the segments no manifest names, all while it holds the folder's lock (a second build of
// the same folder waits). Returns the folder. db must hold no transaction of its own: the index
// reflects committed states only. The memory it takes is that of the lexicons and at most
// workingBytes more, less when memoryLimit leaves less (FirstSegmentBuild.h); its temporary files
// take 4 bytes a token in the folder, 8 more for the tokens of the forms past the first group. A
// build that fails or is stopped leaves the old index as it was, and no temporary file. Throws
// quillory::Error when db holds a transaction, when the corpus's state cannot be relied on (no
// file, WAL mode: CorpusState.h), when no folder can be written or a temporary file fails, and
// what FirstSegmentBuild throws (Stopped, MemoryLimit against memoryLimit, CorpusDamaged).
std::filesystem::path buildCorpusIndex(sqlite3* db, Progress* progress, std::uint64_t memoryLimit,
                                       std::uint64_t workingBytes = kBuildWorkingBytes);

// Throws quillory::Error when db holds a transaction of its own or has no file: no index of it
// can be written.
void refuseUnindexable(sqlite3* db);
// Throws the quillory::Error of a corpus in WAL mode, which has no index.
[[noreturn]] void refuseWalMode();

}  // namespace quillory
