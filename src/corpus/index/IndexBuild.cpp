/*
 * Builds an index of one segment: the segment is written before the manifest that names it and
 * older segments are removed last, so a failure before the manifest leaves in place what the
 * earlier manifest names.
 */
#include "corpus/index/IndexBuild.h"

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/FirstSegmentBuild.h"
#include "corpus/index/FolderLock.h"
#include "corpus/index/Manifest.h"

namespace quillory {

void refuseUnindexable(sqlite3* db) {
  if (sqlite3_get_autocommit(db) == 0)
    throw Error("The corpus index is built from the saved corpus: save the changes first.");
  const char* path = sqlite3_db_filename(db, "main");
  // SQLite gives a null or an empty name for an in-memory or temporary database.
  if (!path || !*path) throw Error("A corpus held in memory has no index.");
}

[[noreturn]] void refuseWalMode() {
  throw Error(
      "The corpus file is in SQLite's WAL mode, where changes cannot be told apart by the "
      "file: it has no index.");
}

std::filesystem::path buildCorpusIndex(sqlite3* db, Progress* progress, std::uint64_t memoryLimit,
                                       std::uint64_t workingBytes) {
  refuseUnindexable(db);
  MemoryAccount account(memoryLimit, "The corpus index");
  const MemoryAccount::Scope scope(&account);
  FirstSegmentBuild build(db, progress, workingBytes);
  // The build supplies the folder, so the lock can only follow it; it is held until the function
  // returns, past the removal of segments.
  const FolderLock lock(build.folder());
  const SegmentEntry segment = build.write(progress);
  const Manifest manifest{build.state(), {segment}, {}};
  writeManifest(build.folder(), manifest);
  removeUnreferencedSegments(build.folder(), manifest);
  return build.folder();
}

}  // namespace quillory
