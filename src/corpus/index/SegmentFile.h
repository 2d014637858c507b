// SegmentFile: one immutable file of the corpus index, a series of sections followed by their
// table (doc/index-format.md gives the byte layout).
//
// A segment begins with a header of 16 bytes (the magic "QLYINDEX", the format version, 0) and
// ends with a trailer of 24 bytes (where the table of sections begins, their number, 0, and the
// checksum of the header, the table and the trailer's first 16 bytes). Each section starts at a
// multiple of 8 bytes and has a kind, a layer, its place and length and the checksum of its
// bytes in the table. Numbers are little-endian; a machine of another byte order does not use the
// index. More layers are more sections of the same kinds.
#pragma once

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
  kTexts = 1,     // the runs of token rows of the texts
  kLexicon = 2,   // the distinct forms of a layer with their counts
  kIdStream = 3,  // the form id of every token row, in row id order
  kLayerMap = 4,  // for each form id of the word-form layer, the form id of this layer
  kPostings = 5,  // the positions of each form of a layer (Postings.h)
};

// The layers of the index; the value is the layer field of a section.
enum class Layer : std::uint32_t {
  kWordForm = 0,   // the form as stored
  kLowerCase = 1,  // the full Unicode lower case of the form (LowerCase.h)
};

inline constexpr std::uint32_t kSegmentVersion = 2;

// Writes a segment, section by section, through an AtomicFileWriter (a temporary file renamed
// over the target on finish, so that a segment is either whole or absent).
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

  // Writes the table and the trailer and puts the file in place, durably. Returns its size and the
  // checksum of its table (the trailer's last field). Without it the file is never made.
  std::pair<std::uint64_t, std::uint64_t> finish();

 private:
  void write(std::string_view bytes);
  struct Entry {
    std::uint32_t kind;
    std::uint32_t layer;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t checksum;
  };
  AtomicFileWriter file_;
  std::uint64_t written_ = 0;
  Checksum64 section_;
  Checksum64 outer_;  // the header and then the table and trailer
  std::vector<Entry> entries_;
};

// A segment mapped read-only into memory.
class SegmentView {
 public:
  // Maps the file and checks its header, trailer and table against the size and checksum the
  // manifest recorded. Null when the file is missing, shorter or longer, foreign or damaged
  // there. Never throws.
  static std::unique_ptr<SegmentView> open(const std::filesystem::path& file, std::uint64_t size,
                                           std::uint64_t checksum);
  ~SegmentView();
  SegmentView(const SegmentView&) = delete;
  SegmentView& operator=(const SegmentView&) = delete;

  // The bytes of the section of kind and layer, checked against its checksum on first use; none
  // when the segment has no such section or its bytes are damaged. A large section is checked
  // piece by piece, the pages of each piece dropped from the process's memory once checked (they
  // stay in the system's file cache): the check of an id stream of gigabytes takes no more memory
  // than a piece.
  std::optional<std::string_view> section(SectionKind kind, Layer layer) const;

 private:
  SegmentView() = default;
  struct Entry {
    std::uint32_t kind;
    std::uint32_t layer;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t checksum;
    mutable int verified;  // 0 not yet, 1 sound, -1 damaged (a view serves one thread)
  };
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace quillory
