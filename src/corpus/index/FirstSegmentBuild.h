// FirstSegmentBuild: the first segment of an index, built from every token row in memory bounded
// by a working budget and the lexicons, however many tokens the corpus has.
//
// The rows are read once (TokenRowScan.h: a large corpus in two halves at once); only the
// distinct forms, their counts and the runs of the texts are kept in memory, and each token's
// form as a number in the order met goes to a temporary file (ScratchFile.h) in the index's folder.
// Writing the segment streams the id stream from there, each number mapped to the form's id in
// the order of the bytes, and meanwhile gathers the positions of the forms: of all of them at once
// when they fit into the budget (4 bytes a token), else of groups of consecutive forms that each
// fit, the positions of all groups but the first going to another temporary file on the way and
// read back a group at a time. A form with more tokens than the budget holds is a group of its
// own. The segment's bytes are the same whatever the budget (doc/index-format.md).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "corpus/index/CorpusState.h"
#include "corpus/index/Manifest.h"
#include "corpus/store/Progress.h"

namespace quillory {

// The most a build takes for the positions it gathers at once.
inline constexpr std::uint64_t kBuildWorkingBytes = std::uint64_t{512} << 20;

class FirstSegmentBuild {
 public:
  // Reads every token row of the corpus open on db, which holds no transaction of its own, in a
  // read transaction of its own, into a build for the index folder of the corpus
  // (writableIndexFolder). Reports the batches of rows read to progress (may be null). The budget
  // is workingBytes or, when less, half of what the current MemoryAccount (MemoryLimit.h) still
  // allows once the lexicon is charged to it. Throws Error with ErrorKind::Stopped when progress
  // asks to stop, with ErrorKind::MemoryLimit when the account refuses a charge, with
  // ErrorKind::CorpusDamaged for a row that breaks TokenRowRules, the error of refuseWalMode for a
  // corpus in WAL mode, quillory::Error when the corpus has 2^32 or more tokens, when no folder
  // can be written or a temporary file fails, and DatabaseError when the read fails.
  FirstSegmentBuild(sqlite3* db, Progress* progress, std::uint64_t workingBytes);
  ~FirstSegmentBuild();
  FirstSegmentBuild(const FirstSegmentBuild&) = delete;
  FirstSegmentBuild& operator=(const FirstSegmentBuild&) = delete;

  // The state of the corpus as read in the transaction of the rows.
  const CorpusState& state() const;
  const std::filesystem::path& folder() const;

  // Writes the segment into folder() as writeSegment does (SegmentContent.h), with progress over
  // the tokens and the forms; call it once.
  SegmentEntry write(Progress* progress);

 private:
  struct Rows;
  std::unique_ptr<Rows> rows_;
};

}  // namespace quillory
