// Postings: the positions (token numbers) of every form of a layer, in one section of a segment
// (doc/index-format.md gives the byte layout).
//
// A form of fewer than the section's Roaring count of positions (kRoaringFromCount when written
// by this version) is stored as the gaps between its sorted positions, each an unsigned LEB128
// number (the first gap is the first position itself); a more frequent form as a run-optimized
// Roaring bitmap in CRoaring's portable serialization. A table of ends after the forms' bytes
// gives each form's bytes, so that one form is read in time of the order of its positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/index/SegmentFile.h"

namespace quillory {

// The number of positions from which a form's positions are written as a Roaring bitmap (as many
// as one of its containers spans). Below it the gaps take fewer bytes: a rare form's positions
// each sit in a container of their own at 6 to 10 bytes, a gap takes 1 to 3. The few forms above
// it (the most frequent words) keep bitmaps that can be combined without decoding, at a cost of
// about 6 % more bytes for all positions than gaps throughout.
inline constexpr std::uint64_t kRoaringFromCount = 65536;

// Appends the encoding of positions (sorted, distinct) to bytes: gaps below roaringFromCount
// positions, a bitmap from it on. Throws std::bad_alloc when the bitmap cannot be made.
void encodePositions(std::span<const std::uint32_t> positions, std::uint64_t roaringFromCount,
                     std::string& bytes);

// The postings section of a layer, read where a form's positions lie: its blocks are checked as
// they are read (SectionBytes), so that one form's positions cost the checks of the few blocks
// that hold its bytes and its ends.
class PostingsView {
 public:
  // None when the bytes are too few for the table of ends, its last end is not the end of the
  // forms' bytes (a form's own end is checked when it is read), or a block read is damaged.
  static std::optional<PostingsView> of(const SectionBytes& section);
  std::size_t size() const { return size_; }
  std::uint64_t roaringFromCount() const { return roaringFromCount_; }
  // Appends the positions of form id, which has count of them, to out in increasing order. False
  // (out then holds some of them) when a block holding its bytes or their ends is damaged, or its
  // bytes do not decode to exactly count increasing positions below 2^32.
  bool appendPositions(std::size_t id, std::uint64_t count, std::vector<std::uint32_t>& out) const;

 private:
  explicit PostingsView(const SectionBytes& section) : section_(section) {}
  std::optional<std::string_view> bytesOf(std::size_t id) const;
  SectionBytes section_;
  std::size_t size_ = 0;
  std::uint64_t roaringFromCount_ = 0;
  std::size_t endsAt_ = 0;       // where the table of ends begins in the section
  std::uint64_t formBytes_ = 0;  // the bytes of the forms, from byte 16 on
};

}  // namespace quillory
