// addSources: the loop that adds sources to the open corpus one by one and commits once at the
// end, shared by the desktop program and quillory-cli.
//
// Each source goes through Korpus::file_add. A source that fails is recorded with its reason and
// the loop goes on with the next one. After some failures (a full disk, an I/O error) SQLite takes
// back the whole open transaction, and with it every source stored since the last commit: those
// are recorded as taken back, naming the source whose failure took them. When the final commit
// fails, every source stored since the last commit is taken back too (the open transaction is
// rolled back if SQLite left it open), and the commit's failure is kept.
//
// Progress: setMaximum with the number of sources, step after each, reset before the commit. The
// loop asks stopRequested before each source and then ends (committing what was stored).
//
// Every failure is in the result, also that of a store with no corpus open.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "corpus/store/Progress.h"

namespace quillory {

class Korpus;

// A source that was not stored because of its own failure.
struct FailedSource {
  std::string source;
  std::exception_ptr reason;
};

// A source that was stored, then taken back with the whole transaction.
struct TakenBackSource {
  std::string source;
  // The source whose failure took it back; empty when the final commit failed.
  std::string byFailureOf;
};

struct AddSourcesOptions {
  std::vector<std::string> sources;  // in the order of adding, as file_add takes them
  std::string encoding = "utf-8";    // of plain-text sources
  Progress* progress = nullptr;      // may be null: no progress, never a stop
  // When true, a failure that concerns the corpus rather than the source (a read-only, locked or
  // damaged corpus) ends the loop, as no other source would fare better; what was stored before
  // it is still committed.
  bool endAtFailureOfTheCorpus = false;
  // Called at once for each failed source and for each source taken back, in that order: the
  // failed source first, then the ones its failure took back. May be empty.
  std::function<void(const FailedSource&)> onFailed;
  std::function<void(const TakenBackSource&)> onTakenBack;
};

struct AddedSources {
  std::vector<std::string> stored;  // committed, in order
  std::vector<FailedSource> failed;
  std::vector<TakenBackSource> takenBack;
  // The failure that ended the loop (endAtFailureOfTheCorpus); its source is in none of the lists.
  std::exception_ptr endedBy;
  std::exception_ptr commitFailure;  // the final commit's failure
  bool stopped = false;              // progress asked to stop before the last source
};

AddedSources addSources(Korpus& korpus, const AddSourcesOptions& options);

}  // namespace quillory
