#include "corpus/index/IndexBuild.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/IndexContent.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/Manifest.h"
#include "corpus/index/Postings.h"
#include "corpus/index/SegmentFile.h"

namespace quillory {
namespace {

constexpr std::size_t kFormsPerStep = 4096;

void writeTexts(SegmentWriter& writer, const std::vector<TextRun>& texts) {
  writer.beginSection(SectionKind::kTexts, Layer::kWordForm);
  writer.putNumber(texts.size());
  for (const TextRun& run : texts) {
    writer.putNumber(static_cast<std::uint64_t>(run.text));
    writer.putNumber(run.first);
    writer.putNumber(run.tokens);
  }
  writer.endSection();
}

void writeLexicon(SegmentWriter& writer, Layer layer, const LayerLexicon& lexicon) {
  writer.beginSection(SectionKind::kLexicon, layer);
  writer.putNumber(lexicon.forms.size());
  writer.putNumber(lexicon.hasNull ? 1 : 0);
  writer.putArray(lexicon.counts.data(), lexicon.counts.size());
  std::uint64_t end = 0;
  for (const std::string& form : lexicon.forms) writer.putNumber(end += form.size());
  for (const std::string& form : lexicon.forms) writer.put(form);
  writer.endSection();
}

void writeIds(SegmentWriter& writer, SectionKind kind, Layer layer,
              const std::vector<std::uint32_t>& ids) {
  writer.beginSection(kind, layer);
  writer.putNumber(ids.size());
  writer.putArray(ids.data(), ids.size());
  writer.endSection();
}

// The positions of every form of the word-form layer (Postings.h).
void writePostings(SegmentWriter& writer, const IndexContent& content, Progress* progress) {
  const LayerLexicon& lexicon = content.wordForms;
  const std::size_t forms = lexicon.forms.size();
  std::vector<std::uint64_t> starts(forms + 1, 0);
  for (std::size_t id = 0; id < forms; ++id)
    starts[id + 1] = starts[id] + static_cast<std::uint64_t>(lexicon.counts[id]);
  std::vector<std::uint64_t> next(starts.begin(), starts.end() - 1);
  std::vector<std::uint32_t> positions(content.ids.size());
  for (std::uint32_t position = 0; position < content.ids.size(); ++position)
    positions[next[content.ids[position]]++] = position;
  writer.beginSection(SectionKind::kPostings, Layer::kWordForm);
  writer.putNumber(forms);
  writer.putNumber(kRoaringFromCount);
  std::vector<std::uint64_t> ends;
  ends.reserve(forms);
  std::string bytes;
  std::uint64_t end = 0;
  for (std::size_t id = 0; id < forms; ++id) {
    bytes.clear();
    encodePositions(std::span(positions.data() + starts[id], starts[id + 1] - starts[id]),
                    kRoaringFromCount, bytes);
    writer.put(bytes);
    ends.push_back(end += bytes.size());
    if ((id + 1) % kFormsPerStep == 0 && progress) {
      throwIfStopRequested(progress, "The corpus index");
      progress->step();
    }
  }
  writer.putArray(ends.data(), ends.size());
  writer.endSection();
}

// Holds the lock of an index folder while it lives: one build at a time writes a folder, so that
// none removes the new segment of another as unreferenced before its manifest names it. A folder
// whose lock file cannot be made is written without.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder)
      : descriptor_(::open((folder / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (descriptor_ >= 0) flock(descriptor_, LOCK_EX);
  }
  ~FolderLock() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int descriptor_;
};

}  // namespace

std::filesystem::path buildCorpusIndex(sqlite3* db, Progress* progress, std::uint64_t memoryLimit) {
  if (sqlite3_get_autocommit(db) == 0)
    throw Error("The corpus index is built from the saved corpus: save the changes first.");
  const char* path = sqlite3_db_filename(db, "main");
  if (!path || !*path) throw Error("A corpus held in memory has no index.");
  MemoryAccount account(memoryLimit, "The corpus index");
  const MemoryAccount::Scope scope(&account);
  IndexContent content = readIndexContent(db, progress);
  if (!content.state) {
    throw Error(
        "The corpus file is in SQLite's WAL mode, where changes cannot be told apart by the "
        "file: it has no index.");
  }
  const std::filesystem::path folder = writableIndexFolder(path);
  const FolderLock lock(folder);
  const std::string name = newSegmentName(folder);
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};
  if (progress) {
    progress->setMaximum(
        static_cast<std::int64_t>(content.wordForms.forms.size() / kFormsPerStep + 1));
  }
  SegmentEntry segment{name};
  try {
    SegmentWriter writer(folder / name);
    writeTexts(writer, content.texts);
    writeLexicon(writer, Layer::kWordForm, content.wordForms);
    writeIds(writer, SectionKind::kIdStream, Layer::kWordForm, content.ids);
    writePostings(writer, content, progress);
    writeLexicon(writer, Layer::kLowerCase, content.lowerCase);
    writeIds(writer, SectionKind::kLayerMap, Layer::kLowerCase, content.lowerCaseOf);
    std::tie(segment.size, segment.checksum) = writer.finish();
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError("The corpus index");
  }
  const Manifest manifest{*content.state, {segment}};
  writeManifest(folder, manifest);
  removeUnreferencedSegments(folder, manifest);
  return folder;
}

}  // namespace quillory
