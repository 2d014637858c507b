// The segment files of the corpus index (src/corpus/index/SegmentFile.h): the bytes put come back
// as they were, each block of a section has the checksum of its bytes, and a damaged block fails
// only the reads that touch it, for every thread that reads the view.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CorpusTestSupport.h"
#include "base/Checksum.h"
#include "corpus/index/SegmentFile.h"

namespace quillory {
namespace {

// Blocks are counted from the start of a section, not of the file, so byte kBlock of a section is
// the first of its block 1.
constexpr std::size_t kBlock = kChecksumBlockBytes;

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call opens it.
void overwrite(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Copies the bytes because the offset need not be aligned for a 64-bit read. The number is taken
// in the byte order of the machine.
std::uint64_t numberAt(const std::string& bytes, std::size_t at) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Where the section of the table's entry lies in the segment.
std::size_t sectionOffset(const std::string& segment, std::size_t entry) {
  // Read from the inside out: the last 24 bytes of the segment begin with the offset of the table,
  // an entry of the table takes 32 bytes, and the section's offset stands 8 bytes into its entry.
  return numberAt(segment, numberAt(segment, segment.size() - 24) + 32 * entry + 8);
}

// Bytes that differ from block to block and within each.
std::string patterned(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // With seed 1 the bytes begin 1, 132, 12, the last being (2 * 131 + 1) % 251. The pattern
  // repeats after 251 bytes, so a read from a slightly wrong offset gives other bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) % 251);
  return bytes;
}

// The tests write a segment with writeSegment, may change its bytes on disk, and then call open,
// which passes on the size and checksum the writer returned. Opening before writing would pass
// zeros for both.
class SegmentFileTest : public ::testing::Test {
 protected:
  // A segment of a large section of three blocks and a half (put in pieces of uneven sizes that
  // straddle the blocks' ends), a small one, and an empty one.
  void writeSegment() {
    SegmentWriter writer(file_);
    writer.beginSection(SectionKind::kIdStream, Layer::kWordForm);
    // The pieces are 1, 10, 37, 118 bytes and so on. The offset moves by the piece just written
    // before the next size is worked out, and substr shortens the last piece to what is left.
    for (std::size_t at = 0, piece = 1; at < large_.size(); at += piece, piece = piece * 3 + 7)
      writer.put(std::string_view(large_).substr(at, piece));
    writer.endSection();
    writer.beginSection(SectionKind::kTexts, Layer::kWordForm);
    writer.put(small_);
    writer.endSection();
    // Nothing is put between begin and end, so the section exists with no bytes, which is not the
    // same as a missing section.
    writer.beginSection(SectionKind::kPlace, Layer::kWordForm);
    writer.endSection();
    // The damage tests keep these values from the undamaged segment, so open is given what the
    // writer vouched for.
    std::tie(size_, checksum_) = writer.finish();
  }
  std::unique_ptr<SegmentView> open() { return SegmentView::open(file_, size_, checksum_); }

  test::TempDir dir_;
  const std::filesystem::path file_ = dir_.file("segment-0000000000000001");
  const std::string large_ = patterned(3 * kBlock + kBlock / 2, 1);
  const std::string small_ = patterned(1000, 2);
  std::uint64_t size_ = 0;
  std::uint64_t checksum_ = 0;
};

TEST_F(SegmentFileTest, EachBlockOfASectionHasTheChecksumOfItsBytes) {
  writeSegment();
  const std::string segment = contentOf(file_);
  ASSERT_EQ(segment.size(), size_);
  std::uint32_t blockBytes = 0;
  // The block size is a 32-bit number at byte 12 of the segment.
  std::memcpy(&blockBytes, segment.data() + 12, 4);
  EXPECT_EQ(blockBytes, kBlock);
  // The table: 32 bytes a section, then the block checksums of every section in its order.
  const std::size_t table = numberAt(segment, segment.size() - 24);
  const std::size_t checksums = table + 3 * 32;
  ASSERT_EQ(segment.size() - 24 - checksums, 8 * (4 + 1)) << "four blocks, one, none";
  const struct {
    std::string_view bytes;
    std::size_t entry;
  } sections[] = {{large_, 0}, {small_, 1}, {{}, 2}};
  // Runs on across the sections, because the checksums of all blocks form one list. The sections'
  // first blocks are therefore 0, 4 and 5, and the empty section has the 5 although it owns no
  // block.
  std::size_t block = 0;
  for (const auto& section : sections) {
    const std::size_t entry = table + 32 * section.entry;
    const std::size_t offset = numberAt(segment, entry + 8);
    EXPECT_EQ(offset % 8, 0u);
    EXPECT_EQ(numberAt(segment, entry + 16), section.bytes.size());
    EXPECT_EQ(numberAt(segment, entry + 24), block);
    EXPECT_EQ(segment.substr(offset, section.bytes.size()), section.bytes);
    for (std::size_t at = 0; at < section.bytes.size(); at += kBlock, ++block)
      EXPECT_EQ(numberAt(segment, checksums + 8 * block),
                checksum64(section.bytes.substr(at, kBlock)));
  }
  const std::unique_ptr<SegmentView> view = open();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->section(SectionKind::kIdStream, Layer::kWordForm), large_);
  EXPECT_EQ(view->section(SectionKind::kTexts, Layer::kWordForm), small_);
  EXPECT_EQ(view->section(SectionKind::kPlace, Layer::kWordForm), "");
  // This kind was not written, so the result is an empty optional, while the empty section above
  // gives an empty string.
  EXPECT_FALSE(view->section(SectionKind::kLexicon, Layer::kWordForm));
  EXPECT_TRUE(view->everyBlockSound());
}

TEST_F(SegmentFileTest, ADamagedBlockFailsOnlyTheReadsThatTouchIt) {
  const struct {
    const char* name;
    SectionKind damaged;
    std::size_t at;  // in the section
  } damages[] = {
      {"the first byte of the first block", SectionKind::kIdStream, 0},
      {"the last byte of the second block", SectionKind::kIdStream, 2 * kBlock - 1},
      {"a byte of the short last block", SectionKind::kIdStream, 3 * kBlock + 5},
      {"a byte of the small section", SectionKind::kTexts, 999},
  };
  // Reads of the large section: offset and length.
  const std::pair<std::size_t, std::size_t> reads[] = {
      {0, 1},
      {kBlock - 8, 16},
      {kBlock + 100, 200},
      {2 * kBlock - 1, 1},
      {2 * kBlock, kBlock},
      {3 * kBlock, kBlock / 2},
      {10, 3 * kBlock},
      {kBlock, 0},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // Written anew for each damage, so that the damages do not add up.
    writeSegment();
    std::string segment = contentOf(file_);
    // The entries follow the order in which the sections were written: 0 is the large one, 1 the
    // small one.
    const std::size_t at =
        sectionOffset(segment, damage.damaged == SectionKind::kIdStream ? 0 : 1) + damage.at;
    segment[at] = static_cast<char>(segment[at] ^ 0x10);
    overwrite(file_, segment);
    const std::unique_ptr<SegmentView> view = open();
    ASSERT_TRUE(view) << "the table and the block checksums are sound";
    EXPECT_FALSE(view->everyBlockSound());
    const std::optional<SectionBytes> large = view->bytes(SectionKind::kIdStream, Layer::kWordForm);
    ASSERT_TRUE(large);
    for (const auto& [offset, length] : reads) {
      SCOPED_TRACE("read of " + std::to_string(length) + " bytes at " + std::to_string(offset));
      // A read counts as touched when the damaged block lies between its first and last block,
      // even if the damaged byte itself is not read. With damage at 2 * kBlock - 1, in block 1,
      // the 16 bytes from kBlock - 8 cover blocks 0 and 1 and must fail. The test of length comes
      // first because an empty read has no last byte.
      const bool touched = damage.damaged == SectionKind::kIdStream && length > 0 &&
                           offset / kBlock <= damage.at / kBlock &&
                           damage.at / kBlock <= (offset + length - 1) / kBlock;
      const std::optional<std::string_view> read = large->read(offset, length);
      if (touched) {
        EXPECT_FALSE(read);
      } else {
        EXPECT_EQ(read, std::string_view(large_).substr(offset, length));
      }
    }
    // Four bytes are left at that offset, so a read of five is refused and not cut short.
    EXPECT_FALSE(large->read(large_.size() - 4, 5)) << "past the section's end";
    const bool smallDamaged = damage.damaged == SectionKind::kTexts;
    // A whole section is given out only if all its blocks are sound, so the damage withholds the
    // section it lies in and leaves the other readable.
    EXPECT_EQ(view->section(SectionKind::kIdStream, Layer::kWordForm).has_value(), smallDamaged);
    EXPECT_EQ(view->section(SectionKind::kTexts, Layer::kWordForm).has_value(), !smallDamaged);
    EXPECT_EQ(view->uncheckedSection(damage.damaged, Layer::kWordForm)->size(),
              smallDamaged ? small_.size() : large_.size());
  }
}

// The data blocks stay as they were here. What changes is the data they are checked against: the
// checksum of the second block, or the second byte of the block size. Opening must then fail as a
// whole, unlike with a damaged data block.
TEST_F(SegmentFileTest, DamagedBlockChecksumsOrBlockSizesLeaveTheSegmentUnopened) {
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
  } damages[] = {
      {"a block checksum changed",
       [](std::string& segment) {
         const std::size_t table = numberAt(segment, segment.size() - 24);
         // Past the three table entries of 32 bytes come the checksums of 8 bytes each, so this
         // hits the one of block 1.
         segment[table + 3 * 32 + 8] = static_cast<char>(segment[table + 3 * 32 + 8] ^ 1);
       }},
      {"the block size changed", [](std::string& segment) { segment[13] ^= 1; }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    writeSegment();
    std::string segment = contentOf(file_);
    damage.damage(segment);
    overwrite(file_, segment);
    EXPECT_FALSE(open());
  }
}

TEST_F(SegmentFileTest, ThreadsReadingOneViewAllSeeTheDamage) {
  writeSegment();
  std::string segment = contentOf(file_);
  // Byte 7 of block 1 of the large section.
  const std::size_t at = sectionOffset(segment, 0) + kBlock + 7;
  segment[at] = static_cast<char>(segment[at] ^ 0x40);
  overwrite(file_, segment);
  const std::unique_ptr<SegmentView> view = open();
  ASSERT_TRUE(view);
  constexpr std::size_t kThreads = 6;
  constexpr std::size_t kBlocks = 4;
  // Of each thread: whether each block could be read, and whether every block is sound.
  std::vector<std::vector<int>> answers(kThreads, std::vector<int>(kBlocks + 1, -1));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    // The number t is copied because the loop changes it while the thread runs. The view and the
    // answers are shared and outlive the threads, which are joined below.
    threads.emplace_back([&view, &answers, t] {
      const SectionBytes large = *view->bytes(SectionKind::kIdStream, Layer::kWordForm);
      // Each thread reads the blocks in an order of its own.
      for (std::size_t i = 0; i < kBlocks; ++i) {
        // Thread 0 takes the blocks as 0, 1, 2, 3 and thread 1 as 1, 2, 3, 0, so the damaged block
        // is met at different points of the threads' work.
        const std::size_t block = (i + t) % kBlocks;
        answers[t][block] = large.read(block * kBlock, 8).has_value() ? 1 : 0;
      }
      answers[t][kBlocks] = view->everyBlockSound() ? 1 : 0;
    });
  }
  // The answers may be read only after the join, when no thread can still write them.
  for (std::thread& thread : threads) thread.join();
  // Block 1 is the damaged one, so it alone gives 0 among the blocks, and the last entry is 0
  // because not every block is sound.
  for (std::size_t t = 0; t < kThreads; ++t)
    EXPECT_EQ(answers[t], (std::vector<int>{1, 0, 1, 1, 0})) << "thread " << t;
}

}  // namespace
}  // namespace quillory
