#include "base/Checksum.h"

#include <cstring>

namespace quillory {
namespace {

constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDULL;

std::uint64_t finalMix(std::uint64_t value) {
  value ^= value >> 33;
  value *= kMultiplier;
  value ^= value >> 33;
  value *= 0xC4CEB9FE1A85EC53ULL;
  value ^= value >> 33;
  return value;
}

}  // namespace

void Checksum64::mix(std::uint64_t word) {
  state_ ^= word;
  state_ *= kMultiplier;
  state_ ^= state_ >> 29;
}

void Checksum64::update(std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  length_ += left;
  while (pendingBytes_ != 0 && left > 0) {
    pending_ |= std::uint64_t{static_cast<unsigned char>(*next++)} << (8 * pendingBytes_);
    --left;
    if (++pendingBytes_ == 8) {
      mix(pending_);
      pending_ = 0;
      pendingBytes_ = 0;
    }
  }
  for (; left >= 8; next += 8, left -= 8) {
    std::uint64_t word = 0;
    for (unsigned i = 0; i < 8; ++i)
      word |= std::uint64_t{static_cast<unsigned char>(next[i])} << (8 * i);
    mix(word);
  }
  for (; left > 0; --left)
    pending_ |= std::uint64_t{static_cast<unsigned char>(*next++)} << (8 * pendingBytes_++);
}

std::uint64_t Checksum64::value() const {
  std::uint64_t state = state_;
  if (pendingBytes_ != 0) {
    state ^= pending_;
    state *= kMultiplier;
    state ^= state >> 29;
  }
  return finalMix(state ^ length_);
}

std::uint64_t checksum64(std::string_view bytes) {
  Checksum64 sum;
  sum.update(bytes);
  return sum.value();
}

}  // namespace quillory
