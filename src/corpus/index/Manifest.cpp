/*
 * Turns a Manifest into lines of text sealed by a checksum line, reads such a file back strictly,
 * and names and clears away segment files. Writing and reading hash the same bytes, everything
 * before the checksum line, and nothing is parsed until that hash agrees. The order of lines is
 * part of the format: the state, then at least one segment, then the removed runs. Clean-up goes
 * by the manifest it is handed, so it must be given the one in force, or it deletes segments still
 * in use.
 */
#include "corpus/index/Manifest.h"

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/AtomicFileWriter.h"
#include "base/Checksum.h"
#include "base/Leftovers.h"

namespace quillory {
namespace {

// The reader compares this line whole, so changing the number makes existing manifests read as
// kDamaged.
constexpr const char* kFirstLine = "quillory corpus index 2";
constexpr const char* kSegmentPrefix = "segment-";

// Pads to a fixed 16 digits, so 255 gives 00000000000000ff; the reader refuses shorter checksums
// and names. The 17th character is the terminating null.
std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// The lines of the manifest without its last, the checksum line.
std::string body(const Manifest& manifest) {
  const CorpusState& state = manifest.state;
  std::ostringstream out;
  out << kFirstLine << "\n"
      << "change-counter " << state.changeCounter << "\n"
      << "texts " << state.texts << " " << state.largestText << "\n"
      << "token-rows " << state.largestRow << "\n";
  for (const SegmentEntry& segment : manifest.segments)
    out << "segment " << segment.name << " " << segment.size << " " << hex64(segment.checksum)
        << "\n";
  for (const RemovedRun& run : manifest.removed)
    out << "removed " << run.text << " " << run.first << " " << run.tokens << "\n";
  return out.str();
}

bool validSegmentName(const std::string& name) {
  // The prefix has 8 characters, a length also used as the offset below; change them together.
  if (name.rfind(kSegmentPrefix, 0) != 0 || name.size() != 8 + 16) return false;
  return name.find_first_not_of("0123456789abcdef", 8) == std::string::npos;
}

}  // namespace

ManifestRead readManifest(const std::filesystem::path& folder, Manifest& manifest) {
  std::error_code error;
  const std::filesystem::path file = folder / "manifest";
  if (!std::filesystem::exists(file, error)) return ManifestRead::kMissing;
  std::ifstream in(file, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  // A file that could not be opened fails here. An empty one gets past and is refused below for
  // want of a checksum line.
  if (!in) return ManifestRead::kDamaged;
  const std::string text = whole.str();
  const std::size_t last = text.rfind("checksum ");
  if (last == std::string::npos || (last != 0 && text[last - 1] != '\n'))
    return ManifestRead::kDamaged;
  // Comparing the whole tail, newline included, also refuses a cut-off last line or anything added
  // after it.
  if (text.substr(last) != "checksum " + hex64(checksum64(text.substr(0, last))) + "\n")
    return ManifestRead::kDamaged;
  std::istringstream lines(text.substr(0, last));
  std::string line;
  if (!std::getline(lines, line) || line != kFirstLine) return ManifestRead::kDamaged;
  // Parsing fills a local value, so the caller's manifest is untouched unless the result is kRead.
  Manifest read;
  std::string key;
  CorpusState& state = read.state;
  if (!(lines >> key >> state.changeCounter) || key != "change-counter")
    return ManifestRead::kDamaged;
  if (!(lines >> key >> state.texts >> state.largestText) || key != "texts")
    return ManifestRead::kDamaged;
  if (!(lines >> key >> state.largestRow) || key != "token-rows") return ManifestRead::kDamaged;
  while (lines >> key) {
    // A run must not be empty and must start at or after the end of the one before: after first 10
    // with 5 tokens, 15 is accepted and 14 is not.
    if (key == "removed") {
      RemovedRun run;
      if (read.segments.empty() || !(lines >> run.text >> run.first >> run.tokens) ||
          run.tokens == 0 ||
          (!read.removed.empty() &&
           run.first < read.removed.back().first + read.removed.back().tokens))
        return ManifestRead::kDamaged;
      read.removed.push_back(run);
      continue;
    }
    SegmentEntry segment;
    std::string checksum;
    if (key != "segment" || !read.removed.empty() ||
        !(lines >> segment.name >> segment.size >> checksum) || !validSegmentName(segment.name) ||
        checksum.size() != 16 ||
        checksum.find_first_not_of("0123456789abcdef") != std::string::npos)
      return ManifestRead::kDamaged;
    // Cannot throw: the text was just checked to be 16 hexadecimal digits, which fit 64 bits.
    segment.checksum = std::stoull(checksum, nullptr, 16);
    read.segments.push_back(std::move(segment));
  }
  if (read.segments.empty()) return ManifestRead::kDamaged;
  manifest = std::move(read);
  return ManifestRead::kRead;
}

void writeManifest(const std::filesystem::path& folder, const Manifest& manifest) {
  const std::string text = body(manifest);
  AtomicFileWriter writer(folder / "manifest");
  writer.write(text);
  writer.write("checksum " + hex64(checksum64(text)) + "\n");
  writer.commit();
}

std::string newSegmentName(const std::filesystem::path& folder) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Mixing in the process id keeps processes that ask at the same instant apart. The name is not
  // reserved: until its file exists, another call could in principle return it too.
  std::uint64_t seed = static_cast<std::uint64_t>(
                           std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) ^
                       (static_cast<std::uint64_t>(getpid()) << 40);
  for (;; ++seed) {
    const std::string name = kSegmentPrefix + hex64(checksum64(std::to_string(seed)));
    std::error_code error;
    if (!std::filesystem::exists(folder / name, error)) return name;
  }
}

void removeUnreferencedSegments(const std::filesystem::path& folder, const Manifest& manifest) {
  std::error_code error;
  // Paths are gathered first and removed after the loop, because it is unspecified whether an
  // iterator sees changes made to its directory meanwhile.
  std::vector<std::filesystem::path> leftovers;
  std::vector<std::string> writtenSegments;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // The temporary file of a segment (AtomicFileWriter.h) whose writer may have been killed.
    if (const std::size_t end = name.find(".tmp-");
        end != std::string::npos && validSegmentName(name.substr(0, end)))
      writtenSegments.push_back(name.substr(0, end + 5));
    // Temporary names are too long to pass this test, so they never join leftovers, where a
    // running writer's file would be deleted.
    if (!validSegmentName(name)) continue;
    bool named = false;
    for (const SegmentEntry& segment : manifest.segments) named = named || segment.name == name;
    if (!named) leftovers.push_back(entry.path());
  }
  for (const std::filesystem::path& leftover : leftovers) std::filesystem::remove(leftover, error);
  for (const std::string& prefix : writtenSegments)
    removeLeftoversOfEndedProcesses(folder, prefix, [](std::string_view) { return true; });
}

}  // namespace quillory
