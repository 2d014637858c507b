// CorpusIndex: the valid corpus index of an open corpus, mapped read-only into memory.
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

// The lexicon section of a layer: the forms (the NULL form first when there is one, then in the
// order of their bytes) and their counts.
class LexiconView {
 public:
  // None when the bytes do not hold a lexicon.
  static std::optional<LexiconView> of(std::string_view bytes);
  std::size_t size() const { return size_; }
  bool isNull(std::size_t id) const { return hasNull_ && id == 0; }
  std::string_view form(std::size_t id) const;
  std::int64_t count(std::size_t id) const;

 private:
  std::size_t size_ = 0;
  bool hasNull_ = false;
  const char* counts_ = nullptr;
  const char* ends_ = nullptr;
  std::string_view bytes_;
};

// A run of consecutive tokens of one text, as the texts section holds it.
struct IndexTextRun {
  std::int64_t text;  // txt_id
  std::uint64_t first;
  std::uint64_t tokens;
};
static_assert(sizeof(IndexTextRun) == 24, "a run of the texts section has 24 bytes");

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

  // The sections of the index, each checked against its checksum on first use; none when it is
  // missing or damaged.
  std::optional<LexiconView> lexicon(Layer layer) const;
  // The word-form ids of every token (kIdStream), or for another layer the map from word-form id
  // to the layer's id (kLayerMap), as the sections hold them; for the check of the index. The
  // analyses read them through runIds and layerMap.
  std::optional<std::span<const std::uint32_t>> ids(SectionKind kind, Layer layer) const;
  // The word-form ids of the tokens of run, one of textRuns()'s, in token order; none when the
  // id stream is missing or damaged or does not hold the run.
  std::optional<std::span<const std::uint32_t>> runIds(const IndexTextRun& run) const;
  // The id in layer (kLowerCase) of each word-form id; none when missing or damaged.
  std::optional<std::span<const std::uint32_t>> layerMap(Layer layer) const {
    return ids(SectionKind::kLayerMap, layer);
  }
  // The runs of the texts section, in token order; none when it is missing or damaged, or when
  // its runs do not follow one another from token 0 without a gap.
  std::optional<std::span<const IndexTextRun>> textRuns() const;
  std::optional<std::string_view> section(SectionKind kind, Layer layer) const {
    return segment_->section(kind, layer);
  }
  // The sorted positions (token numbers) of form id of layer. A word form's are read from the
  // postings in time of the order of their number; a lower-case form's are the union of those of
  // the word forms that fold to it (the layer map gives them; the map is inverted on the first
  // such call). None when id is no form of the layer or a section it needs is missing or damaged.
  std::optional<std::vector<std::uint32_t>> positions(Layer layer, std::size_t id) const;

 private:
  explicit CorpusIndex(std::unique_ptr<SegmentView> segment) : segment_(std::move(segment)) {}
  bool appendWordFormPositions(std::size_t id, std::vector<std::uint32_t>& out) const;
  std::unique_ptr<SegmentView> segment_;
  // The sections that give a word form's positions, checked once.
  mutable std::once_flag postingsRead_;
  mutable std::optional<LexiconView> wordForms_;
  mutable std::optional<PostingsView> postings_;
  // The layer map inverted: the word forms of lower-case form l are
  // foldedForms_[foldedStarts_[l] .. foldedStarts_[l + 1]). Made once.
  mutable std::once_flag inverted_;
  mutable std::vector<std::uint32_t> foldedStarts_;
  mutable std::vector<std::uint32_t> foldedForms_;
};

// Fills counts (empty, made for the connection's collation locale) with the counts of every form
// as stored, its NULL forms too, from the valid index of the corpus open on db: the counts one
// read of the token rows gives. False, with counts unchanged, when there is no valid index or its
// lexicon is damaged. Throws DatabaseError when the tables cannot be read.
bool fillWordCountsFromIndex(sqlite3* db, WordCounts& counts);

}  // namespace quillory
