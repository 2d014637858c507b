#include "corpus/index/SegmentFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace quillory {
namespace {

constexpr char kMagic[8] = {'Q', 'L', 'Y', 'I', 'N', 'D', 'E', 'X'};
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kEntryBytes = 32;
constexpr std::size_t kTrailerBytes = 24;
// The block sizes a reader takes: powers of two from 64 bytes to 1 GiB.
constexpr std::uint32_t kSmallestBlock = 64;
constexpr std::uint32_t kLargestBlock = std::uint32_t{1} << 30;

template <typename T>
T load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::string_view bytesOf(const void* value, std::size_t size) {
  return {static_cast<const char*>(value), size};
}

// The header: the magic, the version, the block size.
std::array<char, kHeaderBytes> header() {
  std::array<char, kHeaderBytes> bytes{};
  std::memcpy(bytes.data(), kMagic, sizeof kMagic);
  const std::uint32_t version = kSegmentVersion;
  const std::uint32_t blockBytes = kChecksumBlockBytes;
  std::memcpy(bytes.data() + 8, &version, sizeof version);
  std::memcpy(bytes.data() + 12, &blockBytes, sizeof blockBytes);
  return bytes;
}

std::uint64_t blocksOf(std::uint64_t length, std::uint64_t blockBytes) {
  return length / blockBytes + (length % blockBytes != 0 ? 1 : 0);
}

}  // namespace

SegmentWriter::SegmentWriter(const std::filesystem::path& file) : file_(file) {
  const std::array<char, kHeaderBytes> bytes = header();
  write(bytesOf(bytes.data(), bytes.size()));
}

void SegmentWriter::write(std::string_view bytes) {
  file_.write(bytes);
  written_ += bytes.size();
}

void SegmentWriter::beginSection(SectionKind kind, Layer layer) {
  static constexpr char kZeros[8] = {};
  if (written_ % 8 != 0) write(bytesOf(kZeros, 8 - written_ % 8));
  entries_.push_back({static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(layer), written_,
                      0, blockChecksums_.size()});
  block_ = Checksum64();
  inBlock_ = 0;
}

void SegmentWriter::endBlock() {
  blockChecksums_.push_back(block_.value());
  block_ = Checksum64();
  inBlock_ = 0;
}

void SegmentWriter::put(std::string_view bytes) {
  write(bytes);
  while (!bytes.empty()) {
    const std::size_t taken = std::min<std::uint64_t>(bytes.size(), kChecksumBlockBytes - inBlock_);
    block_.update(bytes.substr(0, taken));
    inBlock_ += taken;
    bytes.remove_prefix(taken);
    if (inBlock_ == kChecksumBlockBytes) endBlock();
  }
}

void SegmentWriter::endSection() {
  Entry& entry = entries_.back();
  entry.length = written_ - entry.offset;
  if (inBlock_ > 0) endBlock();
}

std::pair<std::uint64_t, std::uint64_t> SegmentWriter::finish() {
  static constexpr char kZeros[8] = {};
  if (written_ % 8 != 0) write(bytesOf(kZeros, 8 - written_ % 8));
  Checksum64 outer;  // the header, then the table, the block checksums and the trailer
  const std::array<char, kHeaderBytes> headerBytes = header();
  outer.update(bytesOf(headerBytes.data(), headerBytes.size()));
  const std::uint64_t tableOffset = written_;
  for (const Entry& entry : entries_) {
    char bytes[kEntryBytes];
    std::memcpy(bytes, &entry.kind, 4);
    std::memcpy(bytes + 4, &entry.layer, 4);
    std::memcpy(bytes + 8, &entry.offset, 8);
    std::memcpy(bytes + 16, &entry.length, 8);
    std::memcpy(bytes + 24, &entry.firstBlock, 8);
    outer.update(bytesOf(bytes, sizeof bytes));
    write(bytesOf(bytes, sizeof bytes));
  }
  const std::string_view checksums =
      bytesOf(blockChecksums_.data(), blockChecksums_.size() * sizeof(std::uint64_t));
  outer.update(checksums);
  write(checksums);
  char trailer[kTrailerBytes] = {};
  const auto count = static_cast<std::uint32_t>(entries_.size());
  std::memcpy(trailer, &tableOffset, 8);
  std::memcpy(trailer + 8, &count, 4);
  outer.update(bytesOf(trailer, 16));
  const std::uint64_t checksum = outer.value();
  std::memcpy(trailer + 16, &checksum, 8);
  write(bytesOf(trailer, sizeof trailer));
  file_.commit();
  return {written_, checksum};
}

std::unique_ptr<SegmentView> SegmentView::open(const std::filesystem::path& file,
                                               std::uint64_t size, std::uint64_t checksum) {
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) != size || size < kHeaderBytes + kTrailerBytes) {
    close(descriptor);
    return nullptr;
  }
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  close(descriptor);
  if (mapped == MAP_FAILED) return nullptr;
  std::unique_ptr<SegmentView> view(new SegmentView);
  view->data_ = static_cast<const char*>(mapped);
  view->size_ = size;
  const char* data = view->data_;
  const auto blockBytes = load<std::uint32_t>(data + 12);
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0 ||
      load<std::uint32_t>(data + 8) != kSegmentVersion || !std::has_single_bit(blockBytes) ||
      blockBytes < kSmallestBlock || blockBytes > kLargestBlock)
    return nullptr;
  view->blockBytes_ = blockBytes;
  const char* trailer = data + size - kTrailerBytes;
  const auto tableOffset = load<std::uint64_t>(trailer);
  const auto count = load<std::uint32_t>(trailer + 8);
  const std::uint64_t tableBytes = std::uint64_t{count} * kEntryBytes;
  if (load<std::uint64_t>(trailer + 16) != checksum || tableOffset < kHeaderBytes ||
      tableOffset > size - kTrailerBytes || size - kTrailerBytes - tableOffset < tableBytes ||
      (size - kTrailerBytes - tableOffset - tableBytes) % 8 != 0)
    return nullptr;
  Checksum64 outer;
  outer.update(std::string_view(data, kHeaderBytes));
  outer.update(std::string_view(data + tableOffset, size - 8 - tableOffset));
  if (outer.value() != checksum) return nullptr;
  const std::uint64_t blocks = (size - kTrailerBytes - tableOffset - tableBytes) / 8;
  std::uint64_t nextBlock = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const char* at = data + tableOffset + std::size_t{i} * kEntryBytes;
    const Entry entry{load<std::uint32_t>(at), load<std::uint32_t>(at + 4),
                      load<std::uint64_t>(at + 8), load<std::uint64_t>(at + 16),
                      load<std::uint64_t>(at + 24)};
    if (entry.offset % 8 != 0 || entry.offset < kHeaderBytes || entry.offset > tableOffset ||
        entry.length > tableOffset - entry.offset || entry.firstBlock != nextBlock)
      return nullptr;
    nextBlock += blocksOf(entry.length, blockBytes);
    view->entries_.push_back(entry);
  }
  if (nextBlock != blocks) return nullptr;
  view->blockChecksums_ = data + tableOffset + tableBytes;
  view->blockStates_ = std::make_unique<std::atomic<std::uint8_t>[]>(blocks);
  return view;
}

SegmentView::~SegmentView() {
  if (data_) munmap(const_cast<char*>(data_), size_);
}

const SegmentView::Entry* SegmentView::find(SectionKind kind, Layer layer) const {
  for (const Entry& entry : entries_) {
    if (entry.kind == static_cast<std::uint32_t>(kind) &&
        entry.layer == static_cast<std::uint32_t>(layer))
      return &entry;
  }
  return nullptr;
}

bool SegmentView::blocksSound(std::string_view bytes, std::size_t firstBlock, std::size_t first,
                              std::size_t end) const {
  for (std::size_t block = first; block < end; ++block) {
    std::atomic<std::uint8_t>& state = blockStates_[firstBlock + block];
    std::uint8_t known = state.load(std::memory_order_relaxed);
    if (known == kUnchecked) {
      const std::string_view blockBytes = bytes.substr(block * blockBytes_, blockBytes_);
      const bool sound =
          checksum64(blockBytes) == load<std::uint64_t>(blockChecksums_ + 8 * (firstBlock + block));
      known = sound ? kSound : kDamaged;
      state.store(known, std::memory_order_relaxed);
    }
    if (known == kDamaged) return false;
  }
  return true;
}

std::optional<std::string_view> SectionBytes::read(std::size_t offset, std::size_t length) const {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return std::nullopt;
  if (length == 0) return bytes_.substr(offset, 0);
  const std::size_t blockBytes = view_->blockBytes_;
  if (!view_->blocksSound(bytes_, firstBlock_, offset / blockBytes,
                          (offset + length - 1) / blockBytes + 1))
    return std::nullopt;
  return bytes_.substr(offset, length);
}

std::optional<SectionBytes> SegmentView::bytes(SectionKind kind, Layer layer) const {
  const Entry* entry = find(kind, layer);
  if (!entry) return std::nullopt;
  return SectionBytes(this, entry->firstBlock,
                      std::string_view(data_ + entry->offset, entry->length));
}

std::optional<std::string_view> SegmentView::section(SectionKind kind, Layer layer) const {
  const std::optional<SectionBytes> section = bytes(kind, layer);
  if (!section) return std::nullopt;
  return section->readAll();
}

std::optional<std::string_view> SegmentView::uncheckedSection(SectionKind kind, Layer layer) const {
  const Entry* entry = find(kind, layer);
  if (!entry) return std::nullopt;
  return std::string_view(data_ + entry->offset, entry->length);
}

bool SegmentView::everyBlockSound() const {
  for (const Entry& entry : entries_) {
    const std::string_view bytes(data_ + entry.offset, entry.length);
    if (!blocksSound(bytes, entry.firstBlock, 0, blocksOf(entry.length, blockBytes_))) return false;
  }
  return true;
}

}  // namespace quillory
