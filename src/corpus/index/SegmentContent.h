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

// The content of the first segment of an index built from every token row.
SegmentContent firstSegmentOf(IndexContent&& content);

// Writes content as a new segment file of folder (atomically: whole or absent) and returns its
// manifest entry. Reports the forms written to progress (may be null), setting its maximum first,
// and stops when it asks (Error with ErrorKind::Stopped, no file left). Throws quillory::Error
// when the file cannot be written.
SegmentEntry writeSegment(const std::filesystem::path& folder, const SegmentContent& content,
                          Progress* progress);

}  // namespace quillory
