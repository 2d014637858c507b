// SegmentFile: one immutable file of the corpus index, a series of sections followed by their
// table (doc/index-format.md gives the byte layout).
//
// A segment begins with a header of 16 bytes (the magic "QLYINDEX", the format version, the size
// of a checksum block) and ends with a trailer of 24 bytes (where the table of sections begins,
// their number, 0, and the checksum of the header, the table, the block checksums and the
// trailer's first 16 bytes). Each section starts at a multiple of 8 bytes and has a kind, a layer,
// its place and length in the table. Its bytes are cut into blocks of the block size, counted from
// the section's first byte (the last block may be shorter), and the checksum of each block follows
// the table, so that a reader checks only the blocks it reads. Numbers are little-endian; a
// machine of another byte order does not use the index. More layers are more sections of the same
// kinds.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/AtomicFileWriter.h"
#include "base/Checksum.h"

namespace quillory {

enum class SectionKind : std::uint32_t {
  kTexts = 1,       // the runs of token rows of the texts
  kLexicon = 2,     // the distinct forms of a layer with their counts
  kIdStream = 3,    // the form id of every token row, in row id order
  kLayerMap = 4,    // for each form id of the word-form layer, the form id of this layer
  kPostings = 5,    // the positions of each form of a layer (Postings.h)
  kOlderForms = 6,  // the forms of earlier segments that this one's tokens have, with their counts
  kRunRows = 7,     // the first and last row id of each run of the texts section
  kPlace = 8,       // where the segment's tokens and new forms begin in the whole index
};

// The layers of the index; the value is the layer field of a section.
enum class Layer : std::uint32_t {
  kWordForm = 0,   // the form as stored
  kLowerCase = 1,  // the full Unicode lower case of the form (LowerCase.h)
};

inline constexpr std::uint32_t kSegmentVersion = 4;
// The bytes of a checksum block as this version writes them. A rare form's positions or a text's
// ids lie in one block or two, so that reading them checks some 64 KiB, not the whole section; a
// block's checksum takes 8 bytes of the file for each 64 KiB.
inline constexpr std::uint32_t kChecksumBlockBytes = 64 * 1024;

// Writes a segment, section by section, through an AtomicFileWriter (a temporary file renamed
// over the target on finish, so that a segment is either whole or absent). The checksums of the
// blocks are made as the bytes come and kept until the table is written (8 bytes a block).
class SegmentWriter {
 public:
  // Throws quillory::Error when the file cannot be made.
  explicit SegmentWriter(const std::filesystem::path& file);

  void beginSection(SectionKind kind, Layer layer);
  // Appends bytes to the open section. Throws quillory::Error when writing fails.
  void put(std::string_view bytes);
  template <typename T>
  void putArray(const T* values, std::size_t count) {
    put(std::string_view(reinterpret_cast<const char*>(values), count * sizeof(T)));
  }
  void putNumber(std::uint64_t value) { putArray(&value, 1); }
  void endSection();

  // Writes the table, the block checksums and the trailer and puts the file in place, durably.
  // Returns its size and the checksum of its table (the trailer's last field). Without it the
  // file is never made.
  std::pair<std::uint64_t, std::uint64_t> finish();

 private:
  void write(std::string_view bytes);
  void endBlock();
  struct Entry {
    std::uint32_t kind;
    std::uint32_t layer;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t firstBlock;  // the place of its first block's checksum among all
  };
  AtomicFileWriter file_;
  std::uint64_t written_ = 0;
  Checksum64 block_;           // of the open block's bytes so far
  std::uint64_t inBlock_ = 0;  // how many bytes of the open section's last block are written
  std::vector<std::uint64_t> blockChecksums_;
  std::vector<Entry> entries_;
};

class SegmentView;

// The bytes of one section of a SegmentView, each block checked against its checksum when first
// read (once for the view, whichever thread reads it). Valid while the view lives; cheap to copy.
class SectionBytes {
 public:
  std::size_t size() const { return bytes_.size(); }
  // The bytes from offset on, length of them, once each block that holds one of them has passed
  // its checksum; none when they pass the section's end or one of those blocks is damaged.
  std::optional<std::string_view> read(std::size_t offset, std::size_t length) const;
  // Every byte of the section, every block checked.
  std::optional<std::string_view> readAll() const { return read(0, bytes_.size()); }

 private:
  friend class SegmentView;
  SectionBytes(const SegmentView* view, std::size_t firstBlock, std::string_view bytes)
      : view_(view), firstBlock_(firstBlock), bytes_(bytes) {}
  const SegmentView* view_;
  std::size_t firstBlock_;
  std::string_view bytes_;
};

// A segment mapped read-only into memory. Its readers may be on several threads at once.
class SegmentView {
 public:
  // Maps the file and checks its header, trailer, table and block checksums against the size
  // and checksum the manifest recorded. Null when the file is missing, shorter or longer, foreign
  // or damaged there. Never throws but std::bad_alloc.
  static std::unique_ptr<SegmentView> open(const std::filesystem::path& file, std::uint64_t size,
                                           std::uint64_t checksum);
  ~SegmentView();
  SegmentView(const SegmentView&) = delete;
  SegmentView& operator=(const SegmentView&) = delete;

  // The section of kind and layer, its blocks checked as they are read; none when the segment
  // has no such section.
  std::optional<SectionBytes> bytes(SectionKind kind, Layer layer) const;
  // The bytes of the section of kind and layer, every block checked; none when the segment has
  // no such section or a block of it is damaged.
  std::optional<std::string_view> section(SectionKind kind, Layer layer) const;
  // The bytes of that section without checking them: for a comparison whose failure costs only a
  // rebuild, where checking a large section would cost more than the comparison.
  std::optional<std::string_view> uncheckedSection(SectionKind kind, Layer layer) const;
  // Whether every block of every section passes its checksum.
  bool everyBlockSound() const;

 private:
  friend class SectionBytes;
  SegmentView() = default;
  struct Entry {
    std::uint32_t kind;
    std::uint32_t layer;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t firstBlock;
  };
  const Entry* find(SectionKind kind, Layer layer) const;
  // Whether the blocks first to end (counted from the section's first) of the section of bytes,
  // whose first block has the place firstBlock among all, pass their checksums, each block's
  // computed once for the view.
  bool blocksSound(std::string_view bytes, std::size_t firstBlock, std::size_t first,
                   std::size_t end) const;
  enum BlockState : std::uint8_t { kUnchecked = 0, kSound = 1, kDamaged = 2 };
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t blockBytes_ = 0;
  const char* blockChecksums_ = nullptr;  // in the mapping, checked on open
  std::vector<Entry> entries_;
  // A state of each block; any thread may set one, always to what its checksum gives.
  std::unique_ptr<std::atomic<std::uint8_t>[]> blockStates_;
};

}  // namespace quillory
