// SegmentContent: what one segment of the corpus index holds, and writing it as a segment file.
//
// A segment covers a stretch of tokens that follows the segments before it (its first token is
// their number of tokens) and numbers the forms its tokens bring that no earlier segment has
// after the forms of those segments (its first form id of each layer is their number of forms).
// The first segment of an index covers every token of the corpus as it was built; later ones
// hold the texts added since (doc/index-format.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "corpus/index/IndexContent.h"
#include "corpus/index/Manifest.h"
#include "corpus/index/SegmentFile.h"
#include "corpus/store/Progress.h"

namespace quillory {

// The kPlace section: where a segment begins in the whole index.
struct SegmentPlace {
  std::uint64_t firstToken = 0;
  std::uint64_t tokens = 0;
  std::uint64_t firstForm[2] = {0, 0};  // by layer: word forms, lower-case forms
  std::uint64_t newForms[2] = {0, 0};
  bool operator==(const SegmentPlace&) const = default;
};
inline constexpr std::size_t kLayers = 2;

// The forms of earlier segments that a segment's tokens have: increasing ids, with the number of
// this segment's tokens of each.
struct OlderForms {
  std::vector<std::uint32_t> ids;
  std::vector<std::int64_t> counts;
};

struct SegmentContent {
  SegmentPlace place;
  std::vector<TextRun> texts;      // token numbers of the whole index
  LayerLexicon newForms[kLayers];  // by layer; counts are this segment's tokens
  OlderForms olderForms[kLayers];
  std::vector<std::uint32_t> ids;          // the word-form id of each of its tokens
  std::vector<std::uint32_t> lowerCaseOf;  // the lower-case id of each new word form
};

// The sections of a segment that hold something for each of its tokens, the id stream and the
// postings of the word forms, written by the holder of the tokens: from memory, or streamed from
// where a build keeps them (FirstSegmentBuild.h).
class TokenSections {
 public:
  virtual ~TokenSections() = default;
  // The number of times the two report progress (Progress::step) at most, together.
  virtual std::int64_t steps() const = 0;
  // Each writes its whole section (from SegmentWriter::beginSection to endSection) and stops when
  // progress (may be null) asks (Error with ErrorKind::Stopped).
  virtual void writeIdStream(SegmentWriter& writer, Progress* progress) = 0;
  virtual void writePostings(SegmentWriter& writer, Progress* progress) = 0;
};

// The postings section of the word forms (Postings.h), written one form after the other: begun
// when made, each form's positions added in the order of the section, ended by finish(). Reports
// every kFormsPerStep forms to progress (may be null), and stops there when it asks.
class PostingsWriter {
 public:
  static constexpr std::size_t kFormsPerStep = 4096;
  PostingsWriter(SegmentWriter& writer, std::size_t forms, Progress* progress);
  // positions: sorted, distinct. Throws std::bad_alloc when a bitmap cannot be made.
  void add(std::span<const std::uint32_t> positions);
  void finish();

 private:
  SegmentWriter& writer_;
  Progress* progress_;
  std::vector<std::uint64_t> ends_;
  std::uint64_t end_ = 0;
  std::string bytes_;
};

// Writes content as a new segment file of folder (atomically: whole or absent) and returns its
// manifest entry. Reports the forms written to progress (may be null), setting its maximum first,
// and stops when it asks (Error with ErrorKind::Stopped, no file left). Throws quillory::Error
// when the file cannot be written.
SegmentEntry writeSegment(const std::filesystem::path& folder, const SegmentContent& content,
                          Progress* progress);
// The same with the id stream and the postings written by tokens (content.ids is not read), which
// reports to progress too.
SegmentEntry writeSegment(const std::filesystem::path& folder, const SegmentContent& content,
                          TokenSections& tokens, Progress* progress);

}  // namespace quillory
