// CorpusIndex: the valid corpus index of an open corpus, its segments mapped read-only into memory.
//
// Valid means: its manifest and segment pass their checks (format, version, sizes, checksums)
// and the manifest records the state the corpus file is in now (CorpusState.h). Anything else
// (no index, a damaged or foreign one, a stale one, a corpus whose state cannot be relied on) is
// not used: the analyses then read the token rows as they would without an index.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/index/CorpusState.h"
#include "corpus/index/Manifest.h"
#include "corpus/index/Postings.h"
#include "corpus/index/SegmentFile.h"

namespace quillory {

class WordCounts;

enum class IndexStatus {
  kNone,        // no index in any of its folders
  kUnreliable,  // the corpus's state cannot be relied on (no file, WAL mode, a transaction open)
  kStale,       // an index of another state of the corpus
  kDamaged,     // an index of this state whose files fail their checks
  kValid,
};

// The lexicon of a layer over every segment of the index: one space of form ids, the forms of the
// first segment first (the NULL form first when there is one, then in the order of their bytes),
// then those each later segment brought, in the order of their bytes among themselves. So ids are
// in the order of the bytes only within a segment. A form keeps its id while the index is
// updated. Its count is that of its tokens in the texts the index holds; 0 for a form whose every
// token was in a text removed since (such forms are no forms of the corpus, and are skipped).
// Valid while the CorpusIndex it came from lives.
struct LexiconParts;
class LexiconView {
 public:
  std::size_t size() const;
  bool isNull(std::size_t id) const;
  std::string_view form(std::size_t id) const;
  std::int64_t count(std::size_t id) const;
  // The id of form (not the NULL form), found in the bytes order of each segment's forms; none
  // when the index has no such form (it may have one of count 0).
  std::optional<std::size_t> find(std::string_view form) const;
  std::optional<std::size_t> nullForm() const;  // the id of the NULL form, when there is one

 private:
  friend class CorpusIndex;
  explicit LexiconView(const LexiconParts* parts) : parts_(parts) {}
  const LexiconParts* parts_;
};

// A run of consecutive tokens of one text, as the texts section holds it.
struct IndexTextRun {
  std::int64_t text;  // txt_id
  std::uint64_t first;
  std::uint64_t tokens;
};
static_assert(sizeof(IndexTextRun) == 24, "a run of the texts section has 24 bytes");

struct SegmentPlace;

// The index, over all of its segments (doc/index-format.md). Token numbers ("positions") are
// those of the whole index: each segment's tokens follow those of the segments before it. The
// runs of texts removed since their segment was written keep their token numbers but are left out
// of every answer, so the tokens of the texts held need not follow one another without a gap.
// Each block of a section is checked against its checksum when first read (SegmentFile.h): a
// read that touches a damaged block gives none, one of sound blocks only is answered. Its const
// members may be called from several threads at once.
class CorpusIndex {
 public:
  struct Opened {
    IndexStatus status = IndexStatus::kNone;
    std::filesystem::path folder;        // of the index found (valid, stale or damaged)
    std::unique_ptr<CorpusIndex> index;  // when kValid
    std::optional<CorpusState> state;    // of the corpus, as the index was checked against
  };

  // Looks for the index of the corpus open on db in its folders (IndexLocation.h) and checks it,
  // in a read transaction that it takes and ends (kUnreliable when db holds one of its own, whose
  // changes the index would not know). Throws DatabaseError when the tables cannot be read.
  // When the index is valid, calls readAlso (when given) inside that read transaction, so that
  // what it reads of db is of the state the index reflects; passes on what it throws.
  static Opened open(sqlite3* db, const std::function<void()>& readAlso = nullptr);
  // As open, but hands the valid index to readWith (when given) inside that read transaction, so
  // that what it reads of db with the index's help is of the state the index reflects.
  static Opened openReading(sqlite3* db, const std::function<void(const CorpusIndex&)>& readWith);
  // The index the manifest of folder names, whatever state of the corpus it records; null when a
  // segment is missing or damaged, or the segments or removed runs do not fit together. For
  // bringing an index up to date. Never throws but std::bad_alloc.
  static std::unique_ptr<CorpusIndex> ofManifest(const std::filesystem::path& folder,
                                                 const Manifest& manifest);
  ~CorpusIndex();

  // The lexicon of layer over all segments; none when a section it needs is missing or damaged.
  std::optional<LexiconView> lexicon(Layer layer) const;
  // The word-form ids of the tokens of run, one of textRuns()'s (or of a removed text), in token
  // order, the blocks that hold them checked; none when the id stream is missing, a block of the
  // run is damaged or the stream does not hold the run.
  std::optional<std::span<const std::uint32_t>> runIds(const IndexTextRun& run) const;
  // The id in layer (kLowerCase) of each word-form id of lexicon(kWordForm); none when missing or
  // damaged.
  std::optional<std::span<const std::uint32_t>> layerMap(Layer layer) const;
  // The runs of the texts the index holds, in token order over all segments (removed texts left
  // out); none when a texts section is missing or damaged, or when the runs of the segments do not
  // follow one another from token 0 without a gap.
  std::optional<std::span<const IndexTextRun>> textRuns() const;
  // The sorted positions of form id of layer in the texts the index holds, from the postings of
  // every segment in time of the order of their number; a lower-case form's are the union of those
  // of the word forms that fold to it (the layer map gives them; the map is inverted on the first
  // such call). Only the blocks of the postings that hold the forms' positions are checked. None
  // when id is no form of the layer, a section it needs is missing or a block it reads is damaged.
  std::optional<std::vector<std::uint32_t>> positions(Layer layer, std::size_t id) const;

  // For checking and updating the index: its segments, the runs removed, and the sections and
  // ids of one segment (the word-form ids of its tokens, kIdStream; the lower-case ids of its new
  // word forms, kLayerMap).
  std::size_t segmentCount() const;
  const SegmentPlace& place(std::size_t segment) const;
  // The state of the corpus its manifest records: for an index that open found valid, the state
  // of the corpus in the read transaction in which it was checked.
  const CorpusState& recordedState() const { return recorded_; }
  // Whether every block of every section of every segment passes its checksum.
  bool everyBlockSound() const;
  std::span<const IndexTextRun> removedRuns() const { return removed_; }
  std::optional<std::string_view> section(SectionKind kind, Layer layer,
                                          std::size_t segment = 0) const;
  std::optional<std::span<const std::uint32_t>> ids(SectionKind kind, Layer layer,
                                                    std::size_t segment = 0) const;
  // Every run of segment (the removed ones too) with the row ids of its ends; none when damaged.
  struct RunRows {
    IndexTextRun run;
    std::int64_t firstRow;
    std::int64_t lastRow;
  };
  std::optional<std::vector<RunRows>> runRows(std::size_t segment) const;
  // For adding a segment, at the cost of what they read, not of the lexicon's counts and checks:
  // the number of forms of layer (those of removed texts too); the id of a form (the NULL form for
  // none) as LexiconView::find finds it, none for an unknown form; the id in layer of a word form,
  // none for no word form. They read the sections without checking them against their checksums,
  // only each number read against the bounds: what they give is only stored together with those
  // sections, whose damage every use of the index finds.
  std::size_t formCount(Layer layer) const;
  std::optional<std::size_t> findForm(Layer layer, std::optional<std::string_view> form) const;
  // The ids of forms (no NULL form), which are in the order of their bytes, found in one pass.
  std::vector<std::optional<std::size_t>> findForms(Layer layer,
                                                    std::span<const std::string_view> sorted) const;
  std::optional<std::uint32_t> inLayer(Layer layer, std::size_t wordForm) const;
  // runIds without checking the id stream against its checksum: for comparing a run with the
  // token rows, where a damaged stream only fails the comparison.
  std::optional<std::span<const std::uint32_t>> uncheckedRunIds(const IndexTextRun& run) const;

 private:
  struct Segment;
  CorpusIndex(std::vector<Segment> segments, std::vector<IndexTextRun> removed,
              const CorpusState& recorded);
  LexiconParts* formParts(Layer layer) const;
  const LexiconParts* lexiconParts(Layer layer) const;
  std::size_t segmentOf(std::uint64_t token) const;  // the segment that holds token
  bool appendWordFormPositions(std::size_t id, std::vector<std::uint32_t>& out) const;
  std::vector<Segment> segments_;
  std::vector<IndexTextRun> removed_;
  CorpusState recorded_;
  // What is made from the sections of all segments, once each.
  mutable std::once_flag formsMade_[2];
  mutable std::once_flag countsMade_[2];
  mutable bool counted_[2] = {false, false};
  mutable std::unique_ptr<LexiconParts> lexicons_[2];
  mutable std::once_flag runsMade_;
  mutable std::optional<std::span<const IndexTextRun>> runs_;  // mapped, or those of ownRuns_
  mutable std::vector<IndexTextRun> ownRuns_;  // when several segments or removed runs need them
  mutable std::once_flag mapMade_;
  mutable std::optional<std::vector<std::uint32_t>> map_;
  mutable std::once_flag postingsRead_;
  mutable bool postingsSound_ = false;
  // The layer map inverted: the word forms of lower-case form l are
  // foldedForms_[foldedStarts_[l] .. foldedStarts_[l + 1]). Made once.
  mutable std::once_flag inverted_;
  mutable std::vector<std::uint32_t> foldedStarts_;
  mutable std::vector<std::uint32_t> foldedForms_;
};

// Fills counts (empty, made for the connection's collation locale) with the counts of every form
// as stored, its NULL forms too (none of count 0), from the valid index of the corpus open on db:
// the counts one read of the token rows gives. False, with counts unchanged, when there is no valid
// index or its lexicon is damaged. Throws DatabaseError when the tables cannot be read.
bool fillWordCountsFromIndex(sqlite3* db, WordCounts& counts);

}  // namespace quillory
