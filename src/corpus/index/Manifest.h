// Manifest: the file "manifest" of an index folder, which names the segment files of the index
// and the state of the corpus they reflect, and the runs of the texts removed since
// (doc/index-format.md). An index is what its manifest names: a segment is written before the
// manifest that names it, and files of the folder that the manifest does not name are left-overs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "corpus/index/CorpusState.h"

namespace quillory {

struct SegmentEntry {
  std::string name;  // a file name in the folder, "segment-<16 hexadecimal digits>"
  std::uint64_t size = 0;
  std::uint64_t checksum = 0;  // of the segment's table of sections (SegmentFile.h)
  bool operator==(const SegmentEntry&) const = default;
};

// A run of tokens of a text removed from the corpus since its segment was written: left out of
// every answer of the index.
struct RemovedRun {
  std::int64_t text = 0;
  std::uint64_t first = 0;
  std::uint64_t tokens = 0;
  bool operator==(const RemovedRun&) const = default;
};

struct Manifest {
  CorpusState state;
  std::vector<SegmentEntry> segments;  // in the order of their tokens
  std::vector<RemovedRun> removed;     // in token order
  bool operator==(const Manifest&) const = default;
};

enum class ManifestRead { kMissing, kDamaged, kRead };

// Reads the manifest of folder into manifest. kMissing when there is none; kDamaged when it
// cannot be read, is of another format or version, or fails its checksum. Never throws.
ManifestRead readManifest(const std::filesystem::path& folder, Manifest& manifest);

// Writes the manifest of folder atomically and durably (AtomicFileWriter.h). Throws
// quillory::Error when it cannot be written; the old manifest is then unchanged.
void writeManifest(const std::filesystem::path& folder, const Manifest& manifest);

// A new segment name of folder, unused there.
std::string newSegmentName(const std::filesystem::path& folder);

// Removes the segment files of folder that manifest does not name (left by a build that failed or
// was killed), and the temporary files of segments whose writers no longer run. Never throws.
void removeUnreferencedSegments(const std::filesystem::path& folder, const Manifest& manifest);

}  // namespace quillory
