/*
 * Stores lists of ascending positions, one per id, as gaps when short and as roaring bitmaps when
 * long, and reads them back from a section. No mark tells the two forms apart: the count alone
 * decides, against a threshold kept in the section's head, so a reader must pass the very count
 * that was written. PostingsView::of checks the layout once; appendPositions then finds an id's
 * bytes through the table of ends and decodes them. A decoder that returns false may already have
 * appended some positions to out.
 */
#include "corpus/index/Postings.h"

#include <roaring/roaring.h>

#include <cstring>
#include <memory>
#include <new>

namespace quillory {
namespace {

// Copies because the address may not be aligned for a 64-bit read.
std::uint64_t numberAt(const char* at) {
  std::uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

using Bitmap = std::unique_ptr<roaring_bitmap_t, void (*)(const roaring_bitmap_t*)>;

// Writes seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes
// AC 02.
void appendGap(std::uint32_t gap, std::string& bytes) {
  while (gap >= 0x80) {
    bytes.push_back(static_cast<char>((gap & 0x7f) | 0x80));
    gap >>= 7;
  }
  bytes.push_back(static_cast<char>(gap));
}

bool appendGaps(std::string_view bytes, std::uint64_t count, std::vector<std::uint32_t>& out) {
  std::uint64_t position = 0;
  std::uint64_t read = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::uint64_t gap = 0;
    for (int shift = 0;; shift += 7) {
      // A gap takes at most five bytes, so it stays below 2^35 and adding it to a 32-bit position
      // cannot wrap the 64-bit sum.
      if (at == bytes.size() || shift > 28) return false;
      const auto byte = static_cast<unsigned char>(bytes[at++]);
      gap |= std::uint64_t{byte & 0x7fu} << shift;
      if (byte < 0x80) break;
    }
    if (read > 0 && gap == 0) return false;  // positions are distinct
    position += gap;
    if (position > UINT32_MAX || ++read > count) return false;
    out.push_back(static_cast<std::uint32_t>(position));
  }
  return read == count;
}

// The values are read by iterating over the containers, not from the cardinalities stored beside
// them, and must increase, so that a bitmap whose bits disagree with its stored cardinalities, or
// whose containers are out of order, is not taken for sound.
bool appendBitmap(std::string_view bytes, std::uint64_t count, std::vector<std::uint32_t>& out) {
  const Bitmap bitmap(roaring_bitmap_portable_deserialize_safe(bytes.data(), bytes.size()),
                      roaring_bitmap_free);
  // The size must match exactly, so bytes left over after the bitmap are refused.
  if (!bitmap || roaring_bitmap_portable_size_in_bytes(bitmap.get()) != bytes.size()) return false;
  struct Appending {
    std::vector<std::uint32_t>& out;
    // out may already hold other positions; start keeps the first value here from being compared
    // with them.
    std::size_t start;
    std::size_t end;
  } appending{out, out.size(), out.size() + count};
  out.reserve(appending.end);
  const bool whole = roaring_iterate(
      bitmap.get(),
      [](std::uint32_t value, void* to) {
        auto& into = *static_cast<Appending*>(to);
        if (into.out.size() == into.end ||
            (into.out.size() > into.start && value <= into.out.back()))
          return false;
        into.out.push_back(value);
        return true;
      },
      &appending);
  return whole && out.size() == appending.end;
}

}  // namespace

// Positions must be ascending and distinct, since the unsigned subtraction would wrap otherwise.
// For 5, 9, 300 the gaps are 5, 4, 291, written as 05 04 A3 02 after whatever bytes already holds.
void encodePositions(std::span<const std::uint32_t> positions, std::uint64_t roaringFromCount,
                     std::string& bytes) {
  if (positions.size() < roaringFromCount) {
    std::uint32_t previous = 0;
    for (const std::uint32_t position : positions) {
      appendGap(position - previous, bytes);
      previous = position;
    }
    return;
  }
  const Bitmap bitmap(roaring_bitmap_of_ptr(positions.size(), positions.data()),
                      roaring_bitmap_free);
  if (!bitmap) throw std::bad_alloc();
  // Must come before the size is taken, as it can change the serialized form.
  roaring_bitmap_run_optimize(bitmap.get());
  const std::size_t start = bytes.size();
  bytes.resize(start + roaring_bitmap_portable_size_in_bytes(bitmap.get()));
  roaring_bitmap_portable_serialize(bitmap.get(), bytes.data() + start);
}

std::optional<PostingsView> PostingsView::of(const SectionBytes& section) {
  const std::optional<std::string_view> head = section.read(0, 16);
  if (!head) return std::nullopt;
  PostingsView view(section);
  const std::uint64_t size = numberAt(head->data());
  // Dividing avoids the overflow that 8 * size could have with a damaged count.
  if (size > (section.size() - 16) / 8) return std::nullopt;
  view.size_ = size;
  view.roaringFromCount_ = numberAt(head->data() + 8);
  // The table of ends fills the tail: with 3 ids in 100 bytes it starts at 76, leaving 60 bytes of
  // forms after the 16 of the head.
  view.endsAt_ = section.size() - 8 * size;
  view.formBytes_ = view.endsAt_ - 16;
  if (size > 0) {
    const std::optional<std::string_view> last = section.read(view.endsAt_ + 8 * (size - 1), 8);
    if (!last || numberAt(last->data()) != view.formBytes_) return std::nullopt;
  }
  return view;
}

std::optional<std::string_view> PostingsView::bytesOf(std::size_t id) const {
  // One read fetches both bounds, as a list starts where the one before ends. With ends 10, 25,
  // 60, id 1 is the 15 bytes from offset 26. The caller must have checked id against size_.
  const std::optional<std::string_view> ends =
      id == 0 ? section_.read(endsAt_, 8) : section_.read(endsAt_ + 8 * (id - 1), 16);
  if (!ends) return std::nullopt;
  const std::uint64_t start = id == 0 ? 0 : numberAt(ends->data());
  const std::uint64_t end = numberAt(ends->data() + (id == 0 ? 0 : 8));
  // Only the last end was checked when the view was made, so the others are checked here on use.
  if (start > end || end > formBytes_) return std::nullopt;
  return section_.read(16 + start, end - start);
}

bool PostingsView::appendPositions(std::size_t id, std::uint64_t count,
                                   std::vector<std::uint32_t>& out) const {
  const std::optional<std::string_view> bytes = id < size_ ? bytesOf(id) : std::nullopt;
  if (!bytes) return false;
  return count < roaringFromCount_ ? appendGaps(*bytes, count, out)
                                   : appendBitmap(*bytes, count, out);
}

}  // namespace quillory
