/*
 * Opens the index kept beside a corpus database and answers from its mapped segments: forms,
 * counts, runs of texts, token ids and positions. Opening picks the first folder whose manifest
 * has the database's current state and whose segments join without gaps; everything else is read
 * on first need. Those first reads go through std::call_once into fields that stay unset when a
 * section does not hold together, so a failure is remembered and comes back as an empty result.
 * Segments are append-only in effect: tokens of removed texts stay in them and are taken out of
 * counts, runs and positions on the way out.
 */
#include "corpus/index/CorpusIndex.h"

#include <algorithm>
#include <cstring>

#include "corpus/index/CorpusState.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/Manifest.h"
#include "corpus/index/SegmentContent.h"
#include "corpus/store/WordCounts.h"

namespace quillory {
namespace {

// Reads eight bytes in the machine's own byte order. Copying them keeps the read valid at an
// address that is not aligned for a 64-bit number. The caller has to know that eight bytes are
// there.
std::uint64_t numberAt(const char* at) {
  std::uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

// The forms of each segment that brought new ones, and the counts of every form.
struct LexiconParts {
  // Views into one segment's mapped lexicon, so a part is good only while the index that owns the
  // segment lives. Ids are corpus-wide; first is subtracted to get the place within the segment.
  struct Part {
    std::size_t first;  // the id of its first form
    std::size_t end;    // after the id of its last
    // Eight-byte offsets into bytes, one per form, each the end of its form and the start of the
    // next. With ends 2, 5, 5 the forms are bytes 0 to 1, bytes 2 to 4, and an empty one.
    const char* ends;
    std::string_view bytes;
  };
  std::vector<Part> parts;
  std::size_t forms = 0;
  std::vector<std::int64_t> counts;  // made on the first need of a count
  // At most one for the whole corpus: formParts gives up when a second segment brings a NULL form.
  std::optional<std::size_t> nullId;
};

// One mapped segment with its place in the corpus-wide numbering of tokens and forms. The mutable
// fields are filled once, under postingsRead_, by the const appendWordFormPositions, and may be
// used only when postingsSound_ is set.
struct CorpusIndex::Segment {
  std::unique_ptr<SegmentView> view;
  SegmentPlace place;
  // Read with the postings: the word forms of earlier segments its tokens have, and the counts
  // of its forms, older and new.
  mutable std::span<const std::uint32_t> olderIds;
  mutable const char* olderCounts = nullptr;
  mutable const char* newCounts = nullptr;
  mutable std::optional<PostingsView> postings;
};

namespace {

// A lexicon section: n, whether form 0 is NULL, the counts, the ends, the bytes.
struct LexiconSection {
  std::size_t size = 0;
  bool hasNull = false;
  const char* counts = nullptr;
  const char* ends = nullptr;
  std::string_view bytes;
};

// Checks the whole section once, so that its readers can index counts, ends and bytes without
// further tests. The layout is 16 bytes of head, then 8 bytes of count and 8 of end per form, then
// the text: three forms put their text at byte 64.
std::optional<LexiconSection> lexiconSectionOf(std::optional<std::string_view> section) {
  if (!section || section->size() < 16) return std::nullopt;
  const std::string_view bytes = *section;
  LexiconSection view;
  const std::uint64_t size = numberAt(bytes.data());
  const std::uint64_t hasNull = numberAt(bytes.data() + 8);
  // Dividing the size, rather than multiplying n, keeps a huge n from overflowing before it is
  // refused. A NULL flag without any form contradicts itself.
  if (hasNull > 1 || size > (bytes.size() - 16) / 16 || (hasNull == 1 && size == 0))
    return std::nullopt;
  view.size = size;
  view.hasNull = hasNull == 1;
  view.counts = bytes.data() + 16;
  view.ends = view.counts + 8 * size;
  view.bytes = bytes.substr(16 + 16 * size);
  // Ends may repeat, which makes an empty form, but never fall, and the last must be the exact
  // length of the text. A section without forms therefore passes only with no text. A count must
  // be above zero, since a form is listed only for tokens that have it.
  std::uint64_t end = 0;
  for (std::size_t id = 0; id < size; ++id) {
    const std::uint64_t next = numberAt(view.ends + 8 * id);
    if (next < end || static_cast<std::int64_t>(numberAt(view.counts + 8 * id)) <= 0)
      return std::nullopt;
    end = next;
  }
  if (end != view.bytes.size()) return std::nullopt;
  return view;
}

// An older-forms section: n, the counts, the ids (increasing, below firstForm).
struct OlderSection {
  std::span<const std::uint32_t> ids;
  const char* counts = nullptr;
};

// Takes 8 bytes for n and 12 per form, so three forms make exactly 44 bytes. The increasing ids
// are what lets appendWordFormPositions halve its way to one, and the bound firstForm keeps each
// id among the forms of earlier segments, whose counts lexiconParts has already set.
std::optional<OlderSection> olderSectionOf(std::optional<std::string_view> bytes,
                                           std::uint64_t firstForm) {
  if (!bytes || bytes->size() < 8) return std::nullopt;
  const std::uint64_t size = numberAt(bytes->data());
  if (size > (bytes->size() - 8) / 12 || bytes->size() != 8 + 12 * size) return std::nullopt;
  OlderSection older;
  older.counts = bytes->data() + 8;
  older.ids = std::span(reinterpret_cast<const std::uint32_t*>(older.counts + 8 * size), size);
  for (std::size_t i = 0; i < size; ++i) {
    if (older.ids[i] >= firstForm || (i > 0 && older.ids[i] <= older.ids[i - 1]) ||
        static_cast<std::int64_t>(numberAt(older.counts + 8 * i)) <= 0)
      return std::nullopt;
  }
  return older;
}

// Reads six 8-byte numbers: the tokens' start and count, then start and count of new forms for
// layer 0 and layer 1. Only the length is tested here; ofManifest tests whether the numbers fit
// the segments before.
std::optional<SegmentPlace> placeOf(std::optional<std::string_view> bytes) {
  if (!bytes || bytes->size() != 48) return std::nullopt;
  SegmentPlace place;
  place.firstToken = numberAt(bytes->data());
  place.tokens = numberAt(bytes->data() + 8);
  place.firstForm[0] = numberAt(bytes->data() + 16);
  place.newForms[0] = numberAt(bytes->data() + 24);
  place.firstForm[1] = numberAt(bytes->data() + 32);
  place.newForms[1] = numberAt(bytes->data() + 40);
  return place;
}

// The runs of a texts section; none unless they follow one another from first to end.
std::optional<std::span<const IndexTextRun>> runsOf(std::optional<std::string_view> bytes,
                                                    std::uint64_t first, std::uint64_t end) {
  if (!bytes || bytes->size() < 8) return std::nullopt;
  const std::uint64_t count = numberAt(bytes->data());
  if ((bytes->size() - 8) % sizeof(IndexTextRun) != 0 ||
      count != (bytes->size() - 8) / sizeof(IndexTextRun))
    return std::nullopt;
  const std::span<const IndexTextRun> runs(reinterpret_cast<const IndexTextRun*>(bytes->data() + 8),
                                           count);
  // Each run has to start where the one before ended. For first 100 and end 130, runs of 10 and 20
  // tokens pass only if they start at 100 and 110. This leaves the runs sorted by first, which
  // ofManifest needs for its lower_bound.
  std::uint64_t next = first;
  for (const IndexTextRun& run : runs) {
    if (run.first != next || run.tokens == 0) return std::nullopt;
    next += run.tokens;
  }
  if (next != end) return std::nullopt;
  return runs;
}

// Drops the positions that lie in one of removed (in token order) from positions (increasing).
void dropRemoved(std::span<const IndexTextRun> removed, std::vector<std::uint32_t>& positions) {
  if (removed.empty()) return;
  // Both lists ascend, so r only moves forward and one pass is enough. A removed run of 5 tokens
  // from 10 on drops positions 10 to 14 and keeps 15.
  std::size_t r = 0;
  std::size_t kept = 0;
  for (const std::uint32_t position : positions) {
    while (r < removed.size() && removed[r].first + removed[r].tokens <= position) ++r;
    if (r < removed.size() && removed[r].first <= position) continue;
    // kept never gets ahead of the position being read, so writing into the same vector overwrites
    // only what has been read already.
    positions[kept++] = position;
  }
  positions.resize(kept);
}

}  // namespace

std::size_t LexiconView::size() const { return parts_->forms; }

// False for each id when the corpus has no NULL form, since an empty optional equals no number.
bool LexiconView::isNull(std::size_t id) const { return parts_->nullId == id; }

// The id must be below size(). The parts ascend by first and the first one starts at 0, so the
// part before the first that starts after id is the one that holds it. With parts starting at 0
// and 200, id 207 is form 7 of the second.
std::string_view LexiconView::form(std::size_t id) const {
  const auto after = std::upper_bound(
      parts_->parts.begin(), parts_->parts.end(), id,
      [](std::size_t value, const LexiconParts::Part& part) { return value < part.first; });
  const LexiconParts::Part& part = *(after - 1);
  const std::size_t local = id - part.first;
  const std::uint64_t start = local == 0 ? 0 : numberAt(part.ends + 8 * (local - 1));
  return part.bytes.substr(start, numberAt(part.ends + 8 * local) - start);
}

// Tokens of removed texts are already subtracted, so the count may be 0 for a form that is still
// listed. The id must be below size().
std::int64_t LexiconView::count(std::size_t id) const { return parts_->counts[id]; }

// The forms are sorted by their bytes only within a part, not across parts, so each part is
// searched by halving in turn. The NULL form is never returned; nullForm gives its id.
std::optional<std::size_t> LexiconView::find(std::string_view form) const {
  for (const LexiconParts::Part& part : parts_->parts) {
    const std::size_t forms = part.end - part.first;
    const auto formAt = [&part](std::size_t local) {
      const std::uint64_t start = local == 0 ? 0 : numberAt(part.ends + 8 * (local - 1));
      return part.bytes.substr(start, numberAt(part.ends + 8 * local) - start);
    };
    // The NULL form, first when there is one, is no match and sorts before every form.
    std::size_t low = parts_->nullId == part.first ? 1 : 0;
    std::size_t high = forms;
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (formAt(middle) < form)
        low = middle + 1;
      else
        high = middle;
    }
    if (low < forms && formAt(low) == form) return part.first + low;
  }
  return std::nullopt;
}

std::optional<std::size_t> LexiconView::nullForm() const { return parts_->nullId; }

CorpusIndex::CorpusIndex(std::vector<Segment> segments, std::vector<IndexTextRun> removed,
                         const CorpusState& recorded)
    : segments_(std::move(segments)), removed_(std::move(removed)), recorded_(recorded) {}

// Defined here because destroying the members needs Segment and LexiconParts as complete types.
CorpusIndex::~CorpusIndex() = default;

// Runs readAlso only when a valid index is found, and before openReading's transaction ends, so
// what it reads from db matches the state the index was checked against. An empty function is
// passed on as none, because a lambda around it would throw when called.
CorpusIndex::Opened CorpusIndex::open(sqlite3* db, const std::function<void()>& readAlso) {
  if (!readAlso) return openReading(db, nullptr);
  return openReading(db, [&readAlso](const CorpusIndex&) { readAlso(); });
}

CorpusIndex::Opened CorpusIndex::openReading(
    sqlite3* db, const std::function<void(const CorpusIndex&)>& readWith) {
  Opened opened;
  const char* path = sqlite3_db_filename(db, "main");
  // SQLite gives no file name, or an empty one, for a database in memory or a temporary one, and
  // then there is no place to look for an index. Autocommit is off while the caller has a
  // transaction open, within which another cannot be begun.
  if (!path || !*path || sqlite3_get_autocommit(db) == 0) {
    opened.status = IndexStatus::kUnreliable;
    return opened;
  }
  // Has to stay alive through the loop below: the state is read, compared and passed to readWith
  // inside this one transaction, so a write by another connection cannot come between.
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
      // Without the database's state nothing can be compared, so the search ends at the first
      // manifest that can be read.
      if (!state) return {IndexStatus::kUnreliable, folder, nullptr, state};
      if (manifest.state != *state) {
        // The state is compared before any segment is opened, so a stale index costs no more than
        // reading its manifest. When ofManifest gives nothing, the status stays kDamaged and the
        // next folder is tried.
        status = IndexStatus::kStale;
      } else if (std::unique_ptr<CorpusIndex> index = ofManifest(folder, manifest)) {
        if (readWith) readWith(*index);
        return {IndexStatus::kValid, folder, std::move(index), state};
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

// Builds the index only if its segments number tokens and forms without gap or overlap. After a
// first segment with 1000 tokens and 200 new word forms, the second must start at token 1000 and
// word form 200. The other methods rely on this when they search segments by their starts. Returns
// null at the first thing that does not fit.
std::unique_ptr<CorpusIndex> CorpusIndex::ofManifest(const std::filesystem::path& folder,
                                                     const Manifest& manifest) {
  std::vector<Segment> segments;
  std::uint64_t tokens = 0;
  std::uint64_t forms[kLayers] = {0, 0};
  for (const SegmentEntry& entry : manifest.segments) {
    Segment segment;
    segment.view = SegmentView::open(folder / entry.name, entry.size, entry.checksum);
    if (!segment.view) return nullptr;
    const std::optional<SegmentPlace> place =
        placeOf(segment.view->section(SectionKind::kPlace, Layer::kWordForm));
    // The sums over all segments stay within 32 bits, because ids and positions are held as 32-bit
    // numbers. Subtracting from UINT32_MAX makes the test without a sum that could overflow.
    if (!place || place->firstToken != tokens || place->firstForm[0] != forms[0] ||
        place->firstForm[1] != forms[1] || place->tokens > UINT32_MAX - tokens ||
        place->newForms[0] > UINT32_MAX - forms[0] || place->newForms[1] > UINT32_MAX - forms[1])
      return nullptr;
    segment.place = *place;
    tokens += place->tokens;
    for (std::size_t layer = 0; layer < kLayers; ++layer) forms[layer] += place->newForms[layer];
    segments.push_back(std::move(segment));
  }
  std::vector<IndexTextRun> removed;
  for (const RemovedRun& run : manifest.removed)
    removed.push_back({run.text, run.first, run.tokens});
  // The index is made before the removed runs are checked because the check uses its runIds and
  // segmentOf.
  std::unique_ptr<CorpusIndex> index(
      new CorpusIndex(std::move(segments), std::move(removed), manifest.state));
  // Each removed run is a run of the segment that holds it.
  for (const IndexTextRun& run : index->removed_) {
    // This comes before segmentOf also because it fails for an index without segments, where
    // segments_[s] would have nothing to refer to.
    const auto runIds = index->runIds(run);
    if (!runIds) return nullptr;
    const std::size_t s = index->segmentOf(run.first);
    const Segment& segment = index->segments_[s];
    const auto runs =
        runsOf(segment.view->section(SectionKind::kTexts, Layer::kWordForm),
               segment.place.firstToken, segment.place.firstToken + segment.place.tokens);
    if (!runs) return nullptr;
    // A removed run must match a stored run in start, length and text. textRuns leaves out whole
    // runs by their start alone, while the counts lose the tokens of the removed run, so a partial
    // match would make the two disagree.
    const auto found = std::lower_bound(
        runs->begin(), runs->end(), run.first,
        [](const IndexTextRun& candidate, std::uint64_t first) { return candidate.first < first; });
    if (found == runs->end() || found->first != run.first || found->tokens != run.tokens ||
        found->text != run.text)
      return nullptr;
  }
  return index;
}

// The last segment that starts at or before token, which passes over empty segments sharing its
// start. A token past the end gives the last segment, and an index without segments gives 0, so
// callers check for both.
std::size_t CorpusIndex::segmentOf(std::uint64_t token) const {
  const auto after = std::upper_bound(
      segments_.begin(), segments_.end(), token,
      [](std::uint64_t value, const Segment& segment) { return value < segment.place.firstToken; });
  return after == segments_.begin() ? 0 : static_cast<std::size_t>(after - segments_.begin() - 1);
}

std::size_t CorpusIndex::segmentCount() const { return segments_.size(); }

// True for an index without segments.
bool CorpusIndex::everyBlockSound() const {
  return std::all_of(segments_.begin(), segments_.end(),
                     [](const Segment& segment) { return segment.view->everyBlockSound(); });
}

// The segment must be below segmentCount(); unlike section, this does not test it.
const SegmentPlace& CorpusIndex::place(std::size_t segment) const {
  return segments_[segment].place;
}

std::optional<std::string_view> CorpusIndex::section(SectionKind kind, Layer layer,
                                                     std::size_t segment) const {
  if (segment >= segments_.size()) return std::nullopt;
  return segments_[segment].view->section(kind, layer);
}

// Reads sections made of an 8-byte count and that many 4-byte ids. The length must fit exactly: 5
// ids take 28 bytes. The span points into the segment and ends with the index.
std::optional<std::span<const std::uint32_t>> CorpusIndex::ids(SectionKind kind, Layer layer,
                                                               std::size_t segment) const {
  const std::optional<std::string_view> bytes = section(kind, layer, segment);
  if (!bytes || bytes->size() < 8) return std::nullopt;
  const std::uint64_t count = numberAt(bytes->data());
  if (count != (bytes->size() - 8) / 4 || (bytes->size() - 8) % 4 != 0) return std::nullopt;
  return std::span<const std::uint32_t>(reinterpret_cast<const std::uint32_t*>(bytes->data() + 8),
                                        count);
}

// Pairs each run of the segment with the two numbers stored for it, 16 bytes per run after the
// count. Runs of removed texts are included, as the segment holds them.
std::optional<std::vector<CorpusIndex::RunRows>> CorpusIndex::runRows(std::size_t segment) const {
  if (segment >= segments_.size()) return std::nullopt;
  const SegmentPlace& place = segments_[segment].place;
  const auto runs = runsOf(section(SectionKind::kTexts, Layer::kWordForm, segment),
                           place.firstToken, place.firstToken + place.tokens);
  const std::optional<std::string_view> rows =
      section(SectionKind::kRunRows, Layer::kWordForm, segment);
  if (!runs || !rows || rows->size() != 8 + 16 * runs->size() ||
      numberAt(rows->data()) != runs->size())
    return std::nullopt;
  std::vector<RunRows> result;
  for (std::size_t i = 0; i < runs->size(); ++i) {
    const char* at = rows->data() + 8 + 16 * i;
    result.push_back({(*runs)[i], static_cast<std::int64_t>(numberAt(at)),
                      static_cast<std::int64_t>(numberAt(at + 8))});
  }
  return result;
}

// Gathers the lexicon without its counts, which lexiconParts adds. An early return inside the call
// leaves lexicons_[l] null for good, as std::call_once does not run again after a normal return;
// only an exception allows another try. The result is not const so that the counts can be filled
// in later.
LexiconParts* CorpusIndex::formParts(Layer layer) const {
  const auto l = static_cast<std::size_t>(layer);
  if (l >= kLayers) return nullptr;
  std::call_once(formsMade_[l], [this, layer, l] {
    auto parts = std::make_unique<LexiconParts>();
    for (const Segment& segment : segments_) {
      const std::optional<LexiconSection> lexicon =
          lexiconSectionOf(segment.view->section(SectionKind::kLexicon, layer));
      if (!lexicon || lexicon->size != segment.place.newForms[l]) return;
      const std::size_t first = segment.place.firstForm[l];
      if (lexicon->hasNull) {
        if (parts->nullId) return;
        parts->nullId = first;
      }
      // A segment without new forms gets no part, so that every part in the list holds at least
      // one form.
      if (lexicon->size > 0)
        parts->parts.push_back({first, first + lexicon->size, lexicon->ends, lexicon->bytes});
      parts->forms = first + lexicon->size;
    }
    lexicons_[l] = std::move(parts);
  });
  return lexicons_[l].get();
}

// Gives the parts only once their counts are complete. A word form new in one segment with 7
// tokens, found 3 times in a later one and twice in removed texts, ends at 8. The counts are built
// in a local vector and stored last, so a failure on the way leaves counted_ false and no
// half-made counts.
const LexiconParts* CorpusIndex::lexiconParts(Layer layer) const {
  LexiconParts* parts = formParts(layer);
  if (!parts) return nullptr;
  const auto l = static_cast<std::size_t>(layer);
  std::call_once(countsMade_[l], [this, layer, l, parts] {
    std::vector<std::int64_t> counts(parts->forms, 0);
    for (const Segment& segment : segments_) {
      const std::optional<LexiconSection> lexicon =
          lexiconSectionOf(segment.view->section(SectionKind::kLexicon, layer));
      const std::optional<OlderSection> older = olderSectionOf(
          segment.view->section(SectionKind::kOlderForms, layer), segment.place.firstForm[l]);
      if (!lexicon || !older) return;
      const std::size_t first = segment.place.firstForm[l];
      // Plain assignment is right for new forms, as each id is new in exactly one segment. The
      // older forms are added to counts set by the segments before, so the segments must be taken
      // in order.
      for (std::size_t i = 0; i < lexicon->size; ++i)
        counts[first + i] = static_cast<std::int64_t>(numberAt(lexicon->counts + 8 * i));
      for (std::size_t i = 0; i < older->ids.size(); ++i)
        counts[older->ids[i]] += static_cast<std::int64_t>(numberAt(older->counts + 8 * i));
    }
    if (!removed_.empty()) {
      // The id stream holds word forms, so for another layer each removed token has to go through
      // that layer's map first.
      const std::optional<std::span<const std::uint32_t>> map =
          layer == Layer::kWordForm ? std::optional<std::span<const std::uint32_t>>()
                                    : layerMap(layer);
      if (layer != Layer::kWordForm && !map) return;
      for (const IndexTextRun& run : removed_) {
        const std::optional<std::span<const std::uint32_t>> runIds = this->runIds(run);
        if (!runIds) return;
        for (const std::uint32_t id : *runIds) {
          // UINT32_MAX stands for an id outside the map. The number of forms is never above
          // UINT32_MAX, so the next test always refuses it.
          const std::uint32_t inLayer = map ? (id < map->size() ? (*map)[id] : UINT32_MAX) : id;
          if (inLayer >= counts.size()) return;
          --counts[inLayer];
        }
      }
      // Below zero means that more tokens of a form were removed than were counted, so the
      // sections contradict each other. Zero is allowed: the form occurs in removed texts only.
      for (const std::int64_t count : counts) {
        if (count < 0) return;
      }
    }
    parts->counts = std::move(counts);
    counted_[l] = true;
  });
  return counted_[l] ? parts : nullptr;
}

// Taken from the last segment's place, without reading a lexicon. Forms that only removed texts
// have are included.
std::size_t CorpusIndex::formCount(Layer layer) const {
  const auto l = static_cast<std::size_t>(layer);
  if (l >= kLayers || segments_.empty()) return 0;
  return segments_.back().place.firstForm[l] + segments_.back().place.newForms[l];
}

// No form given asks for the NULL form, found by the flag in the lexicon's head alone, since it is
// the first of its segment's new forms.
std::optional<std::size_t> CorpusIndex::findForm(Layer layer,
                                                 std::optional<std::string_view> form) const {
  const auto l = static_cast<std::size_t>(layer);
  if (l >= kLayers) return std::nullopt;
  if (form) return findForms(layer, std::span(&*form, 1)).front();
  for (const Segment& segment : segments_) {
    const std::optional<std::string_view> bytes =
        segment.view->uncheckedSection(SectionKind::kLexicon, layer);
    if (segment.place.newForms[l] > 0 && bytes && bytes->size() >= 16 &&
        numberAt(bytes->data() + 8) == 1)
      return segment.place.firstForm[l];
  }
  return std::nullopt;
}

// Looks up many forms without checking whole lexicons. The forms sought must ascend by their
// bytes, because the search in a segment never goes back; repeats are fine, as low stays on the
// form found. A segment whose head does not fit its place is passed over, and forms not found stay
// empty in the result.
std::vector<std::optional<std::size_t>> CorpusIndex::findForms(
    Layer layer, std::span<const std::string_view> sorted) const {
  std::vector<std::optional<std::size_t>> ids(sorted.size());
  const auto l = static_cast<std::size_t>(layer);
  if (l >= kLayers) return ids;
  for (const Segment& segment : segments_) {
    const std::uint64_t forms = segment.place.newForms[l];
    const std::optional<std::string_view> bytes =
        segment.view->uncheckedSection(SectionKind::kLexicon, layer);
    if (forms == 0 || !bytes || bytes->size() < 16 || numberAt(bytes->data()) != forms ||
        forms > (bytes->size() - 16) / 16)
      continue;
    const char* ends = bytes->data() + 16 + 8 * forms;
    const std::string_view text = bytes->substr(16 + 16 * forms);
    // Each end read is checked against the bytes, not the whole section against its checksum.
    bool sound = true;
    // An offset that does not fit clears sound and gives an empty view. An empty form sought would
    // match that view, so the callers test sound after the call, not before it.
    const auto formAt = [&](std::size_t local) {
      const std::uint64_t start = local == 0 ? 0 : numberAt(ends + 8 * (local - 1));
      const std::uint64_t end = numberAt(ends + 8 * local);
      if (start > end || end > text.size()) {
        sound = false;
        return std::string_view();
      }
      return text.substr(start, end - start);
    };
    // The forms sought in the order of their bytes, each from where the one before was found on:
    // first in steps that double, then halving.
    std::size_t low = numberAt(bytes->data() + 8) == 1 ? 1 : 0;
    for (std::size_t q = 0; q < sorted.size() && sound; ++q) {
      // Found in an earlier segment already; a form is new in one segment only.
      if (ids[q]) continue;
      std::size_t high = low;
      // From low = 0 this looks at forms 0, 1, 3, 7 and so on. If form 3 is still smaller and form
      // 7 is not, low is 4 and high 7, and the halving below finishes between them. Neighbouring
      // forms sought thus cost few steps.
      for (std::size_t stride = 1; high < forms && formAt(high) < sorted[q] && sound; stride *= 2) {
        low = high + 1;
        high = std::min<std::size_t>(forms, high + stride);
      }
      while (low < high && sound) {
        const std::size_t middle = low + (high - low) / 2;
        if (formAt(middle) < sorted[q])
          low = middle + 1;
        else
          high = middle;
      }
      if (low < forms && formAt(low) == sorted[q] && sound)
        ids[q] = segment.place.firstForm[l] + low;
    }
  }
  return ids;
}

// Maps one word form by reading a single entry, without building the whole map as layerMap does.
// Empty for another layer, an id beyond the word forms, or an entry that names no form of the
// layer.
std::optional<std::uint32_t> CorpusIndex::inLayer(Layer layer, std::size_t wordForm) const {
  if (layer != Layer::kLowerCase || segments_.empty()) return std::nullopt;
  const auto after = std::upper_bound(
      segments_.begin(), segments_.end(), wordForm,
      [](std::size_t value, const Segment& segment) { return value < segment.place.firstForm[0]; });
  const auto s = static_cast<std::size_t>(after - segments_.begin()) - 1;
  const SegmentPlace& place = segments_[s].place;
  const std::optional<std::string_view> map =
      segments_[s].view->uncheckedSection(SectionKind::kLayerMap, layer);
  const std::size_t local = wordForm - place.firstForm[0];
  if (!map || map->size() != 8 + 4 * place.newForms[0] || local >= place.newForms[0])
    return std::nullopt;
  std::uint32_t id;
  std::memcpy(&id, map->data() + 8 + 4 * local, sizeof id);
  if (id >= formCount(layer)) return std::nullopt;
  return id;
}

// The view points to parts that this index owns, so it must not outlive the index. It is empty
// also when only the counts fail.
std::optional<LexiconView> CorpusIndex::lexicon(Layer layer) const {
  const LexiconParts* parts = lexiconParts(layer);
  if (!parts) return std::nullopt;
  return LexiconView(parts);
}

// Joins the segments' maps into one indexed by word form. This works because new forms are
// numbered in segment order: with 200 new forms in the first segment, entry 210 is entry 10 of the
// second.
std::optional<std::span<const std::uint32_t>> CorpusIndex::layerMap(Layer layer) const {
  if (layer != Layer::kLowerCase) return std::nullopt;
  std::call_once(mapMade_, [this] {
    std::uint64_t lowerForms = 0;
    for (const Segment& segment : segments_) lowerForms += segment.place.newForms[1];
    std::vector<std::uint32_t> map;
    for (std::size_t s = 0; s < segments_.size(); ++s) {
      const auto ofSegment = ids(SectionKind::kLayerMap, Layer::kLowerCase, s);
      if (!ofSegment || ofSegment->size() != segments_[s].place.newForms[0]) return;
      for (const std::uint32_t id : *ofSegment) {
        // Checked here so that positions and lexiconParts can use an entry as an index into the
        // lower-case forms.
        if (id >= lowerForms) return;
      }
      map.insert(map.end(), ofSegment->begin(), ofSegment->end());
    }
    map_ = std::move(map);
  });
  if (!map_) return std::nullopt;
  return std::span<const std::uint32_t>(*map_);
}

std::optional<std::span<const IndexTextRun>> CorpusIndex::textRuns() const {
  std::call_once(runsMade_, [this] {
    // One segment without removed runs: its runs as they are mapped, not copied.
    if (segments_.size() == 1 && removed_.empty()) {
      const Segment& segment = segments_.front();
      runs_ = runsOf(segment.view->section(SectionKind::kTexts, Layer::kWordForm),
                     segment.place.firstToken, segment.place.firstToken + segment.place.tokens);
      return;
    }
    std::vector<IndexTextRun> all;
    // Runs and removed runs are both in token order, so r steps through removed_ once alongside
    // them.
    std::size_t r = 0;
    for (const Segment& segment : segments_) {
      const auto runs =
          runsOf(segment.view->section(SectionKind::kTexts, Layer::kWordForm),
                 segment.place.firstToken, segment.place.firstToken + segment.place.tokens);
      if (!runs) return;
      for (const IndexTextRun& run : *runs) {
        if (r < removed_.size() && removed_[r].first == run.first) {
          ++r;
          continue;
        }
        all.push_back(run);
      }
    }
    // The vector must be in its final place before the span is taken, and ownRuns_ must not change
    // afterwards, since runs_ points into it.
    ownRuns_ = std::move(all);
    runs_ = std::span<const IndexTextRun>(ownRuns_);
  });
  return runs_;
}

// The run must lie within one segment. For a segment that starts at token 1000, a run of 5 tokens
// from 1010 is the 20 bytes at offset 48. The span points into the segment, without a copy.
std::optional<std::span<const std::uint32_t>> CorpusIndex::runIds(const IndexTextRun& run) const {
  if (segments_.empty()) return std::nullopt;
  const Segment& segment = segments_[segmentOf(run.first)];
  const SegmentPlace& place = segment.place;
  // Only the blocks of the count and of the run's ids are checked.
  const std::optional<SectionBytes> stream =
      segment.view->bytes(SectionKind::kIdStream, Layer::kWordForm);
  const std::optional<std::string_view> count = stream ? stream->read(0, 8) : std::nullopt;
  // The order of the tests matters: stream is used only once count is known to be there, and each
  // subtraction only after the test that keeps it from wrapping below zero.
  if (!count || numberAt(count->data()) != place.tokens || stream->size() != 8 + 4 * place.tokens ||
      run.first < place.firstToken || run.first - place.firstToken > place.tokens ||
      run.tokens > place.tokens - (run.first - place.firstToken))
    return std::nullopt;
  const std::optional<std::string_view> ids =
      stream->read(8 + 4 * (run.first - place.firstToken), 4 * run.tokens);
  if (!ids) return std::nullopt;
  return std::span(reinterpret_cast<const std::uint32_t*>(ids->data()), run.tokens);
}

// Tests the section's length and the run's bounds as runIds does, but neither the blocks nor the
// stored count.
std::optional<std::span<const std::uint32_t>> CorpusIndex::uncheckedRunIds(
    const IndexTextRun& run) const {
  if (segments_.empty()) return std::nullopt;
  const Segment& segment = segments_[segmentOf(run.first)];
  const std::optional<std::string_view> bytes =
      segment.view->uncheckedSection(SectionKind::kIdStream, Layer::kWordForm);
  if (!bytes || bytes->size() != 8 + 4 * segment.place.tokens ||
      run.first < segment.place.firstToken ||
      run.first - segment.place.firstToken > segment.place.tokens ||
      run.tokens > segment.place.tokens - (run.first - segment.place.firstToken))
    return std::nullopt;
  return std::span(reinterpret_cast<const std::uint32_t*>(bytes->data() + 8), segment.place.tokens)
      .subspan(run.first - segment.place.firstToken, run.tokens);
}

// Appends the form's positions segment by segment, so in token order, those in removed texts
// included; positions drops these afterwards. False when the postings cannot be used or the id is
// too large, and out may then already hold positions of earlier segments.
bool CorpusIndex::appendWordFormPositions(std::size_t id, std::vector<std::uint32_t>& out) const {
  std::call_once(postingsRead_, [this] {
    for (const Segment& segment : segments_) {
      const SegmentView& view = *segment.view;
      const std::optional<LexiconSection> lexicon =
          lexiconSectionOf(view.section(SectionKind::kLexicon, Layer::kWordForm));
      const std::optional<OlderSection> older = olderSectionOf(
          view.section(SectionKind::kOlderForms, Layer::kWordForm), segment.place.firstForm[0]);
      const std::optional<SectionBytes> postings =
          view.bytes(SectionKind::kPostings, Layer::kWordForm);
      if (!lexicon || !older || !postings || lexicon->size != segment.place.newForms[0]) return;
      segment.postings = PostingsView::of(*postings);
      // A segment's postings list its older forms first and then its new ones, so their number
      // must be the sum of both.
      if (!segment.postings || segment.postings->size() != older->ids.size() + lexicon->size)
        return;
      segment.olderIds = older->ids;
      segment.olderCounts = older->counts;
      segment.newCounts = lexicon->counts;
    }
    postingsSound_ = true;
  });
  if (!postingsSound_ || segments_.empty()) return false;
  const SegmentPlace& last = segments_.back().place;
  if (id >= last.firstForm[0] + last.newForms[0]) return false;
  for (const Segment& segment : segments_) {
    const std::uint64_t firstNew = segment.place.firstForm[0];
    std::size_t place = 0;
    std::uint64_t count = 0;
    // The form is first met in a later segment, so this one has no tokens of it.
    if (id >= firstNew + segment.place.newForms[0]) continue;
    if (id >= firstNew) {
      // With 40 older forms and new ones from id 200 on, form 207 has the postings at place 47.
      place = segment.olderIds.size() + (id - firstNew);
      count = numberAt(segment.newCounts + 8 * (id - firstNew));
    } else {
      const auto found = std::lower_bound(segment.olderIds.begin(), segment.olderIds.end(), id);
      if (found == segment.olderIds.end() || *found != id) continue;
      place = static_cast<std::size_t>(found - segment.olderIds.begin());
      count = numberAt(segment.olderCounts + 8 * place);
    }
    if (!segment.postings->appendPositions(place, count, out)) return false;
  }
  return true;
}

// Empty optional when the index cannot answer; an empty vector when the form has no tokens left
// outside removed texts.
std::optional<std::vector<std::uint32_t>> CorpusIndex::positions(Layer layer,
                                                                 std::size_t id) const {
  std::vector<std::uint32_t> out;
  if (layer == Layer::kWordForm) {
    if (!appendWordFormPositions(id, out)) return std::nullopt;
    dropRemoved(removed_, out);
    return out;
  }
  if (layer != Layer::kLowerCase) return std::nullopt;
  std::call_once(inverted_, [this] {
    const std::optional<LexiconView> lower = lexicon(Layer::kLowerCase);
    const auto map = layerMap(Layer::kLowerCase);
    if (!lower || !map) return;
    const std::size_t forms = lower->size();
    // Turns the map from word form to lower-case form round by counting. For the map 0, 1, 0 the
    // starts become 0, 2, 3 and foldedForms_ becomes 0, 2, 1: word forms 0 and 2 belong to
    // lower-case form 0, and word form 1 to form 1.
    foldedStarts_.assign(forms + 1, 0);
    for (const std::uint32_t folded : *map) ++foldedStarts_[folded + 1];
    for (std::size_t l = 0; l < forms; ++l) foldedStarts_[l + 1] += foldedStarts_[l];
    // A copy of the starts that moves on as each group fills, so that foldedStarts_ itself stays
    // as it is for later lookups.
    std::vector<std::uint32_t> next(foldedStarts_.begin(), foldedStarts_.end() - 1);
    foldedForms_.resize(foldedStarts_.back());
    for (std::uint32_t form = 0; form < map->size(); ++form)
      foldedForms_[next[(*map)[form]]++] = form;
  });
  // Covers an id that is too large and also a failed inversion, which leaves foldedStarts_ empty.
  if (id + 1 >= foldedStarts_.size()) return std::nullopt;
  for (std::uint32_t i = foldedStarts_[id]; i < foldedStarts_[id + 1]; ++i) {
    const std::size_t middle = out.size();
    if (!appendWordFormPositions(foldedForms_[i], out)) return std::nullopt;
    // Each word form's positions ascend on their own but interleave with those of the others.
    // Merging after each one keeps out increasing, as dropRemoved needs it.
    std::inplace_merge(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(middle), out.end());
  }
  dropRemoved(removed_, out);
  return out;
}

// Returns false only before anything is added, so the caller's counts are then unchanged and can
// be filled another way.
bool fillWordCountsFromIndex(sqlite3* db, WordCounts& counts) {
  const CorpusIndex::Opened opened = CorpusIndex::open(db);
  if (!opened.index) return false;
  const std::optional<LexiconView> lexicon = opened.index->lexicon(Layer::kWordForm);
  if (!lexicon) return false;
  for (std::size_t id = 0; id < lexicon->size(); ++id) {
    if (lexicon->count(id) == 0) continue;  // a form only of removed texts
    // Counted apart, because as text the NULL form could not be told from the empty form.
    if (lexicon->isNull(id))
      counts.addNull(lexicon->count(id));
    else
      counts.add(lexicon->form(id), lexicon->count(id));
  }
  return true;
}

}  // namespace quillory
