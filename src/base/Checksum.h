// Checksum64: a 64-bit checksum of bytes, for files of the program's own that must notice damage
// (a flipped bit, a truncation, a piece of another file): XXH3's 64-bit hash with its default
// seed (the xxHash library). Not a cryptographic hash: it finds accidents, not forgeries. The same
// bytes give the same value however they are cut into pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quillory {

class Checksum64 {
 public:
  Checksum64();
  ~Checksum64();
  Checksum64(Checksum64&&) noexcept;
  Checksum64& operator=(Checksum64&&) noexcept;

  // Adds bytes after those added before.
  void update(std::string_view bytes);
  // The checksum of every byte added so far; update may go on afterwards.
  std::uint64_t value() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The checksum of bytes in one piece: the same as a Checksum64 given them.
std::uint64_t checksum64(std::string_view bytes);

}  // namespace quillory
