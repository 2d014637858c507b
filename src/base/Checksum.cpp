/*
 * Keeps the XXH3 streaming state behind a pointer, so that xxhash.h, compiled in here through
 * XXH_INLINE_ALL, does not reach those who include the header.
 */
#include "base/Checksum.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <new>

namespace quillory {

struct Checksum64::State {
  XXH3_state_t xxh;
};

Checksum64::Checksum64() : state_(std::make_unique<State>()) {
  if (XXH3_64bits_reset(&state_->xxh) != XXH_OK) throw std::bad_alloc();
}

// Defaulted here, where State is complete, because unique_ptr needs the full type to delete it.
Checksum64::~Checksum64() = default;
Checksum64::Checksum64(Checksum64&&) noexcept = default;
Checksum64& Checksum64::operator=(Checksum64&&) noexcept = default;

void Checksum64::update(std::string_view bytes) {
  XXH3_64bits_update(&state_->xxh, bytes.data(), bytes.size());
}

std::uint64_t Checksum64::value() const { return XXH3_64bits_digest(&state_->xxh); }

std::uint64_t checksum64(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace quillory
