/*
 * Writes sections one after the other into a file and maps such a file for reading. The writer
 * only appends, keeping one checksum for the open section and an outer one for the header, table
 * and trailer. Its finish returns the size and outer checksum that SegmentView::open must be given
 * again. Opening checks only the outer parts; a section's bytes are checked when first asked for,
 * so a damaged section does not keep the others from being used.
 */
#include "corpus/index/SegmentFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>

namespace quillory {
namespace {

constexpr char kMagic[8] = {'Q', 'L', 'Y', 'I', 'N', 'D', 'E', 'X'};
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kEntryBytes = 32;
constexpr std::size_t kTrailerBytes = 24;

template <typename T>
T load(const char* at) {
  // Copied rather than cast, since the address need not be aligned for T.
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::string_view bytesOf(const void* value, std::size_t size) {
  return {static_cast<const char*>(value), size};
}

}  // namespace

SegmentWriter::SegmentWriter(const std::filesystem::path& file) : file_(file) {
  char header[kHeaderBytes] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  const std::uint32_t version = kSegmentVersion;
  std::memcpy(header + 8, &version, sizeof version);
  outer_.update(bytesOf(header, sizeof header));
  write(bytesOf(header, sizeof header));
}

void SegmentWriter::write(std::string_view bytes) {
  file_.write(bytes);
  // The header, sections, padding and table all pass through here, so written_ is the file offset
  // from which places are taken.
  written_ += bytes.size();
}

void SegmentWriter::beginSection(SectionKind kind, Layer layer) {
  static constexpr char kZeros[8] = {};
  // Pads before the offset is recorded, so the zeros belong to no section's length or checksum: at
  // 45 bytes, 3 zeros put the section at 48.
  if (written_ % 8 != 0) write(bytesOf(kZeros, 8 - written_ % 8));
  entries_.push_back(
      {static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(layer), written_, 0, 0});
  section_ = Checksum64();
}

void SegmentWriter::put(std::string_view bytes) {
  section_.update(bytes);
  write(bytes);
}

void SegmentWriter::endSection() {
  // Closes the entry begun last, so sections cannot be nested.
  Entry& entry = entries_.back();
  entry.length = written_ - entry.offset;
  entry.checksum = section_.value();
}

std::pair<std::uint64_t, std::uint64_t> SegmentWriter::finish() {
  static constexpr char kZeros[8] = {};
  if (written_ % 8 != 0) write(bytesOf(kZeros, 8 - written_ % 8));
  const std::uint64_t tableOffset = written_;
  for (const Entry& entry : entries_) {
    char bytes[kEntryBytes];
    // The fields go one by one to the fixed places from which open loads them.
    std::memcpy(bytes, &entry.kind, 4);
    std::memcpy(bytes + 4, &entry.layer, 4);
    std::memcpy(bytes + 8, &entry.offset, 8);
    std::memcpy(bytes + 16, &entry.length, 8);
    std::memcpy(bytes + 24, &entry.checksum, 8);
    outer_.update(bytesOf(bytes, sizeof bytes));
    write(bytesOf(bytes, sizeof bytes));
  }
  char trailer[kTrailerBytes] = {};
  const auto count = static_cast<std::uint32_t>(entries_.size());
  std::memcpy(trailer, &tableOffset, 8);
  std::memcpy(trailer + 8, &count, 4);
  // The checksum cannot cover its own 8 bytes, so it stops at the trailer's first 16. open must
  // add the same parts in the same order.
  outer_.update(bytesOf(trailer, 16));
  const std::uint64_t checksum = outer_.value();
  std::memcpy(trailer + 16, &checksum, 8);
  write(bytesOf(trailer, sizeof trailer));
  file_.commit();
  return {written_, checksum};
}

namespace {

// The checksum of mapped bytes; of more than a piece, piece by piece, the whole pages of each
// dropped from the process once it is added (madvise, advice only: a page the system keeps
// changes nothing).
std::uint64_t checksumDroppingPages(std::string_view bytes) {
  constexpr std::size_t kPiece = std::size_t{16} << 20;
  if (bytes.size() <= kPiece) return checksum64(bytes);
  static const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  Checksum64 checksum;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const std::string_view piece = bytes.substr(at, kPiece);
    checksum.update(piece);
    const auto begin = reinterpret_cast<std::uintptr_t>(piece.data());
    // Rounds the start up and the end down, so that only pages wholly inside the piece are
    // dropped. With pages of 4096 bytes, a start at 10000 becomes 12288. The mapping is never
    // written to, so a dropped page is simply read from the file again when needed.
    const std::uintptr_t from = (begin + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t to = (begin + piece.size()) / pageSize * pageSize;
    if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
  return checksum.value();
}

}  // namespace

std::unique_ptr<SegmentView> SegmentView::open(const std::filesystem::path& file,
                                               std::uint64_t size, std::uint64_t checksum) {
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  // The size is settled before mapping, so that the header and trailer can be read without passing
  // the end.
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) != size || size < kHeaderBytes + kTrailerBytes) {
    close(descriptor);
    return nullptr;
  }
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  close(descriptor);
  if (mapped == MAP_FAILED) return nullptr;
  // From here the view owns the mapping, and each early return below unmaps it through the
  // destructor.
  std::unique_ptr<SegmentView> view(new SegmentView);
  view->data_ = static_cast<const char*>(mapped);
  view->size_ = size;
  const char* data = view->data_;
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0 ||
      load<std::uint32_t>(data + 8) != kSegmentVersion)
    return nullptr;
  const char* trailer = data + size - kTrailerBytes;
  const auto tableOffset = load<std::uint64_t>(trailer);
  const auto count = load<std::uint32_t>(trailer + 8);
  // The bounds on tableOffset come before the subtraction, which would otherwise wrap. The table
  // must fill the space up to the trailer exactly: in a file of 200 bytes with 2 sections it
  // begins at 200 - 24 - 64 = 112.
  if (load<std::uint64_t>(trailer + 16) != checksum || tableOffset < kHeaderBytes ||
      tableOffset > size - kTrailerBytes ||
      (size - kTrailerBytes - tableOffset) != std::uint64_t{count} * kEntryBytes)
    return nullptr;
  Checksum64 outer;
  outer.update(std::string_view(data, kHeaderBytes));
  // The table and the trailer's first 16 bytes adjoin, so one stretch covers both.
  outer.update(std::string_view(data + tableOffset, std::size_t{count} * kEntryBytes + 16));
  if (outer.value() != checksum) return nullptr;
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* at = data + tableOffset + std::size_t{i} * kEntryBytes;
    Entry entry{load<std::uint32_t>(at),      load<std::uint32_t>(at + 4),
                load<std::uint64_t>(at + 8),  load<std::uint64_t>(at + 16),
                load<std::uint64_t>(at + 24), 0};
    // The length is compared with the room left before the table, because offset + length could
    // overflow; the check before it keeps that difference from wrapping.
    if (entry.offset % 8 != 0 || entry.offset < kHeaderBytes || entry.offset > tableOffset ||
        entry.length > tableOffset - entry.offset)
      return nullptr;
    view->entries_.push_back(entry);
  }
  return view;
}

SegmentView::~SegmentView() {
  if (data_) munmap(const_cast<char*>(data_), size_);
}

std::optional<std::string_view> SegmentView::section(SectionKind kind, Layer layer) const {
  for (const Entry& entry : entries_) {
    if (entry.kind != static_cast<std::uint32_t>(kind) ||
        entry.layer != static_cast<std::uint32_t>(layer))
      continue;
    const std::string_view bytes(data_ + entry.offset, entry.length);
    // The result is kept in the entry, so later calls neither read the whole section again nor
    // accept one found damaged.
    if (entry.verified == 0)
      entry.verified = checksumDroppingPages(bytes) == entry.checksum ? 1 : -1;
    if (entry.verified < 0) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

}  // namespace quillory
