#include "corpus/analysis/FormTable.h"

#include "base/Error.h"

namespace quillory {
namespace {

// FNV-1a, folded to 32 bits: word forms are short, and this is as fast as a hash gets for them.
std::uint32_t hashOf(std::string_view form) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : form) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

std::uint32_t FormTable::idOf(std::string_view form) {
  const std::uint32_t hash = hashOf(form);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.id == UINT32_MAX) {
      if (ends_.size() >= UINT32_MAX - 1 || arena_.size() + form.size() >= UINT32_MAX)
        throw Error("The corpus holds too many word forms to count them.");
      const auto id = static_cast<std::uint32_t>(ends_.size());
      arena_.append(form);
      ends_.push_back(static_cast<std::uint32_t>(arena_.size()));
      slot = {hash, id};
      if (ends_.size() * 2 > slots_.size()) grow();
      return id;
    }
    if (slot.hash == hash && this->form(slot.id) == form) return slot.id;
  }
}

std::optional<std::uint32_t> FormTable::find(std::string_view form) const {
  const std::uint32_t hash = hashOf(form);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.id == UINT32_MAX) return std::nullopt;
    if (slot.hash == hash && this->form(slot.id) == form) return slot.id;
  }
}

void FormTable::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.id == UINT32_MAX) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].id != UINT32_MAX) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace quillory
