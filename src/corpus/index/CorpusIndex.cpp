#include "corpus/index/CorpusIndex.h"

#include <algorithm>
#include <cstring>

#include "corpus/index/CorpusState.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/Manifest.h"
#include "corpus/store/WordCounts.h"

namespace quillory {
namespace {

std::uint64_t numberAt(const char* at) {
  std::uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Holds a read transaction on db while it lives, when it could begin one.
class ReadTransaction {
 public:
  explicit ReadTransaction(sqlite3* db)
      : db_(db), begun_(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {}
  ~ReadTransaction() {
    if (begun_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  bool begun() const { return begun_; }

 private:
  sqlite3* db_;
  bool begun_;
};

}  // namespace

std::optional<LexiconView> LexiconView::of(std::string_view bytes) {
  if (bytes.size() < 16) return std::nullopt;
  LexiconView view;
  const std::uint64_t size = numberAt(bytes.data());
  const std::uint64_t hasNull = numberAt(bytes.data() + 8);
  if (hasNull > 1 || size > (bytes.size() - 16) / 16 || (hasNull == 1 && size == 0))
    return std::nullopt;
  view.size_ = size;
  view.hasNull_ = hasNull == 1;
  view.counts_ = bytes.data() + 16;
  view.ends_ = view.counts_ + 8 * size;
  view.bytes_ = bytes.substr(16 + 16 * size);
  std::uint64_t end = 0;
  for (std::size_t id = 0; id < size; ++id) {
    const std::uint64_t next = numberAt(view.ends_ + 8 * id);
    if (next < end || view.count(id) <= 0) return std::nullopt;
    end = next;
  }
  if (end != view.bytes_.size()) return std::nullopt;
  return view;
}

std::string_view LexiconView::form(std::size_t id) const {
  const std::uint64_t start = id == 0 ? 0 : numberAt(ends_ + 8 * (id - 1));
  return bytes_.substr(start, numberAt(ends_ + 8 * id) - start);
}

std::int64_t LexiconView::count(std::size_t id) const {
  return static_cast<std::int64_t>(numberAt(counts_ + 8 * id));
}

CorpusIndex::Opened CorpusIndex::open(sqlite3* db, const std::function<void()>& readAlso) {
  if (!readAlso) return openReading(db, nullptr);
  return openReading(db, [&readAlso](const CorpusIndex&) { readAlso(); });
}

CorpusIndex::Opened CorpusIndex::openReading(
    sqlite3* db, const std::function<void(const CorpusIndex&)>& readWith) {
  Opened opened;
  const char* path = sqlite3_db_filename(db, "main");
  if (!path || !*path || sqlite3_get_autocommit(db) == 0) {
    opened.status = IndexStatus::kUnreliable;
    return opened;
  }
  const ReadTransaction transaction(db);
  if (!transaction.begun()) {
    opened.status = IndexStatus::kUnreliable;
    return opened;
  }
  const std::optional<CorpusState> state = readCorpusState(db);
  opened.state = state;
  for (const std::filesystem::path& folder : indexFolders(path)) {
    Manifest manifest;
    const ManifestRead read = readManifest(folder, manifest);
    if (read == ManifestRead::kMissing) continue;
    IndexStatus status = IndexStatus::kDamaged;
    if (read == ManifestRead::kRead) {
      if (!state) return {IndexStatus::kUnreliable, folder, nullptr, state};
      if (manifest.state != *state) {
        status = IndexStatus::kStale;
      } else if (manifest.segments.size() == 1) {
        const SegmentEntry& entry = manifest.segments.front();
        if (std::unique_ptr<SegmentView> segment =
                SegmentView::open(folder / entry.name, entry.size, entry.checksum)) {
          opened.index.reset(new CorpusIndex(std::move(segment)));
          if (readWith) readWith(*opened.index);
          return {IndexStatus::kValid, folder, std::move(opened.index), state};
        }
      }
    }
    // A damaged index of this state or of none known says more than a stale one.
    if (opened.status == IndexStatus::kNone ||
        (opened.status == IndexStatus::kStale && status == IndexStatus::kDamaged)) {
      opened.status = status;
      opened.folder = folder;
    }
  }
  return opened;
}

std::optional<LexiconView> CorpusIndex::lexicon(Layer layer) const {
  const std::optional<std::string_view> bytes = segment_->section(SectionKind::kLexicon, layer);
  if (!bytes) return std::nullopt;
  return LexiconView::of(*bytes);
}

std::optional<std::span<const std::uint32_t>> CorpusIndex::ids(SectionKind kind,
                                                               Layer layer) const {
  const std::optional<std::string_view> bytes = segment_->section(kind, layer);
  if (!bytes || bytes->size() < 8) return std::nullopt;
  const std::uint64_t count = numberAt(bytes->data());
  if (count != (bytes->size() - 8) / 4 || (bytes->size() - 8) % 4 != 0) return std::nullopt;
  return std::span<const std::uint32_t>(reinterpret_cast<const std::uint32_t*>(bytes->data() + 8),
                                        count);
}

std::optional<std::span<const IndexTextRun>> CorpusIndex::textRuns() const {
  const std::optional<std::string_view> bytes =
      segment_->section(SectionKind::kTexts, Layer::kWordForm);
  if (!bytes || bytes->size() < 8) return std::nullopt;
  const std::uint64_t count = numberAt(bytes->data());
  if ((bytes->size() - 8) % sizeof(IndexTextRun) != 0 ||
      count != (bytes->size() - 8) / sizeof(IndexTextRun))
    return std::nullopt;
  const std::span<const IndexTextRun> runs(reinterpret_cast<const IndexTextRun*>(bytes->data() + 8),
                                           count);
  std::uint64_t next = 0;
  for (const IndexTextRun& run : runs) {
    if (run.first != next || run.tokens == 0) return std::nullopt;
    next += run.tokens;
  }
  return runs;
}

std::optional<std::span<const std::uint32_t>> CorpusIndex::runIds(const IndexTextRun& run) const {
  const auto stream = ids(SectionKind::kIdStream, Layer::kWordForm);
  if (!stream || run.first > stream->size() || run.tokens > stream->size() - run.first)
    return std::nullopt;
  return stream->subspan(run.first, run.tokens);
}

bool CorpusIndex::appendWordFormPositions(std::size_t id, std::vector<std::uint32_t>& out) const {
  std::call_once(postingsRead_, [this] {
    wordForms_ = lexicon(Layer::kWordForm);
    const std::optional<std::string_view> bytes = section(SectionKind::kPostings, Layer::kWordForm);
    if (bytes) postings_ = PostingsView::of(*bytes);
  });
  if (!wordForms_ || !postings_ || id >= wordForms_->size() ||
      postings_->size() != wordForms_->size())
    return false;
  return postings_->appendPositions(id, static_cast<std::uint64_t>(wordForms_->count(id)), out);
}

std::optional<std::vector<std::uint32_t>> CorpusIndex::positions(Layer layer,
                                                                 std::size_t id) const {
  std::vector<std::uint32_t> out;
  if (layer == Layer::kWordForm) {
    if (!appendWordFormPositions(id, out)) return std::nullopt;
    return out;
  }
  if (layer != Layer::kLowerCase) return std::nullopt;
  std::call_once(inverted_, [this] {
    const std::optional<LexiconView> lower = lexicon(Layer::kLowerCase);
    const auto map = ids(SectionKind::kLayerMap, Layer::kLowerCase);
    if (!lower || !map) return;
    const std::size_t forms = lower->size();
    foldedStarts_.assign(forms + 1, 0);
    for (const std::uint32_t folded : *map) {
      if (folded >= forms) {
        foldedStarts_.clear();
        return;
      }
      ++foldedStarts_[folded + 1];
    }
    for (std::size_t l = 0; l < forms; ++l) foldedStarts_[l + 1] += foldedStarts_[l];
    std::vector<std::uint32_t> next(foldedStarts_.begin(), foldedStarts_.end() - 1);
    foldedForms_.resize(foldedStarts_.back());
    for (std::uint32_t form = 0; form < map->size(); ++form)
      foldedForms_[next[(*map)[form]]++] = form;
  });
  if (id + 1 >= foldedStarts_.size()) return std::nullopt;
  for (std::uint32_t i = foldedStarts_[id]; i < foldedStarts_[id + 1]; ++i) {
    const std::size_t middle = out.size();
    if (!appendWordFormPositions(foldedForms_[i], out)) return std::nullopt;
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(middle), out.end());
  }
  return out;
}

bool fillWordCountsFromIndex(sqlite3* db, WordCounts& counts) {
  const CorpusIndex::Opened opened = CorpusIndex::open(db);
  if (!opened.index) return false;
  const std::optional<LexiconView> lexicon = opened.index->lexicon(Layer::kWordForm);
  if (!lexicon) return false;
  for (std::size_t id = 0; id < lexicon->size(); ++id) {
    if (lexicon->isNull(id))
      counts.addNull(lexicon->count(id));
    else
      counts.add(lexicon->form(id), lexicon->count(id));
  }
  return true;
}

}  // namespace quillory
