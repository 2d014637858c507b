#include "corpus/intake/AddSources.h"

#include <sqlite3.h>

#include "base/Error.h"
#include "corpus/Korpus.h"

namespace quillory {
namespace {

// Whether an error is one of the corpus rather than of the source being added.
bool concernsTheCorpus(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Error& error) {
    const ErrorKind kind = error.kind();
    return kind == ErrorKind::CorpusReadOnly || kind == ErrorKind::CorpusLocked ||
           kind == ErrorKind::NeedsWriteAccess || kind == ErrorKind::CorpusDamaged ||
           kind == ErrorKind::NotACorpus;
  } catch (...) {
    return false;
  }
}

// Whether the store holds no open transaction: SQLite took back what was pending, if anything.
bool nothingPending(const Korpus& korpus) {
  return korpus.db == nullptr || sqlite3_get_autocommit(korpus.db) != 0;
}

}  // namespace

AddedSources addSources(Korpus& korpus, const AddSourcesOptions& options) {
  AddedSources result;
  std::vector<std::string> pending;  // stored since the last commit
  const auto takeBackPending = [&](const std::string& byFailureOf) {
    for (std::string& source : pending) {
      result.takenBack.push_back({std::move(source), byFailureOf});
      if (options.onTakenBack) options.onTakenBack(result.takenBack.back());
    }
    pending.clear();
  };
  Progress* const progress = options.progress;
  if (progress) progress->setMaximum(static_cast<std::int64_t>(options.sources.size()));
  for (const std::string& source : options.sources) {
    if (progress && progress->stopRequested()) {
      result.stopped = true;
      break;
    }
    try {
      korpus.file_add(source, "", options.encoding);
      pending.push_back(source);
    } catch (const std::exception&) {
      const std::exception_ptr reason = std::current_exception();
      const bool ends = options.endAtFailureOfTheCorpus && concernsTheCorpus(reason);
      if (ends) {
        result.endedBy = reason;
      } else {
        result.failed.push_back({source, reason});
        if (options.onFailed) options.onFailed(result.failed.back());
      }
      if (nothingPending(korpus)) takeBackPending(source);
      if (ends) break;
    }
    if (progress) progress->step();
  }
  if (progress) progress->reset();
  try {
    korpus.db_save();
  } catch (const std::exception&) {
    result.commitFailure = std::current_exception();
    // What SQLite left open is taken back, so that no later commit stores what is named here.
    if (!nothingPending(korpus)) sqlite3_exec(korpus.db, "ROLLBACK", nullptr, nullptr, nullptr);
    takeBackPending("");
    return result;
  }
  result.stored = std::move(pending);
  return result;
}

}  // namespace quillory
