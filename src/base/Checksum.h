// Checksum64: a 64-bit checksum of bytes, for files of the program's own that must notice damage
// (a flipped bit, a truncation, a piece of another file). Not a cryptographic hash: it finds
// accidents, not forgeries. The same bytes give the same value however they are cut into pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillory {

class Checksum64 {
 public:
  // Adds bytes after those added before.
  void update(std::string_view bytes);
  // The checksum of every byte added so far (and their number); update may go on afterwards.
  std::uint64_t value() const;

 private:
  void mix(std::uint64_t word);
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
  std::uint64_t length_ = 0;
  std::uint64_t pending_ = 0;  // the bytes of a word not yet complete, low byte first
  unsigned pendingBytes_ = 0;
};

// The checksum of bytes in one piece.
std::uint64_t checksum64(std::string_view bytes);

}  // namespace quillory
