#include "corpus/index/IndexBuild.h"

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/FolderLock.h"
#include "corpus/index/IndexContent.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/Manifest.h"
#include "corpus/index/SegmentContent.h"

namespace quillory {

void refuseUnindexable(sqlite3* db) {
  if (sqlite3_get_autocommit(db) == 0)
    throw Error("The corpus index is built from the saved corpus: save the changes first.");
  const char* path = sqlite3_db_filename(db, "main");
  if (!path || !*path) throw Error("A corpus held in memory has no index.");
}

[[noreturn]] void refuseWalMode() {
  throw Error(
      "The corpus file is in SQLite's WAL mode, where changes cannot be told apart by the "
      "file: it has no index.");
}

std::filesystem::path buildCorpusIndex(sqlite3* db, Progress* progress, std::uint64_t memoryLimit) {
  refuseUnindexable(db);
  MemoryAccount account(memoryLimit, "The corpus index");
  const MemoryAccount::Scope scope(&account);
  IndexContent content = readIndexContent(db, progress);
  if (!content.state) refuseWalMode();
  const std::filesystem::path folder = writableIndexFolder(sqlite3_db_filename(db, "main"));
  const FolderLock lock(folder);
  const CorpusState state = *content.state;
  const SegmentEntry segment = writeSegment(folder, firstSegmentOf(std::move(content)), progress);
  const Manifest manifest{state, {segment}, {}};
  writeManifest(folder, manifest);
  removeUnreferencedSegments(folder, manifest);
  return folder;
}

}  // namespace quillory
