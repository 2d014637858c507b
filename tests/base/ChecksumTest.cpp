// Checksum64: XXH3's 64-bit hash, the same for bytes in one piece or in many, and changed by any
// change of them.
#include <gtest/gtest.h>

#include <string>

#include "base/Checksum.h"

namespace quillory {
namespace {

// The published values of XXH3's 64-bit hash with seed 0: the index files record these, so the
// checksum may never change under them.
TEST(ChecksumTest, IsXxh3OfTheBytes) {
  EXPECT_EQ(checksum64(""), 0x2D06800538D394C2ULL);
  EXPECT_EQ(Checksum64().value(), 0x2D06800538D394C2ULL);
}

TEST(ChecksumTest, PiecesGiveTheValueOfTheWholeAndEveryChangeShows) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
  const std::uint64_t whole = checksum64(bytes);
  for (const std::size_t piece : {1, 3, 8, 64, 1000}) {
    Checksum64 pieces;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      pieces.update(std::string_view(bytes).substr(at, piece));
    EXPECT_EQ(pieces.value(), whole) << "pieces of " << piece;
  }
  std::string flipped = bytes;
  flipped[2500] ^= 0x10;
  EXPECT_NE(checksum64(flipped), whole);
  EXPECT_NE(checksum64(std::string_view(bytes).substr(0, bytes.size() - 1)), whole);
}

}  // namespace
}  // namespace quillory
