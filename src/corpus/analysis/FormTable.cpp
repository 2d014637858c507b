/*
 * Assigns ids by walking the slots from the low bits of a form's hash until the form or an empty
 * slot turns up. Lookup, insertion and regrowth share this walk, which works because entries are
 * never removed and at least half the slots stay empty. Slots hold ids and hashes, while the bytes
 * sit in the arena.
 */
#include "corpus/analysis/FormTable.h"

#include "base/Error.h"
#include "base/MemoryLimit.h"

namespace quillory {
namespace {

// FNV-1a, folded to 32 bits: word forms are short, and this is as fast as a hash gets for them.
std::uint32_t hashOf(std::string_view form) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : form) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// Must be a power of two, since size - 1 serves as the bit mask; doubling keeps it one.
constexpr std::size_t kFirstSlots = 1 << 16;

}  // namespace

FormTable::FormTable() {
  chargeAnalysisMemory(kFirstSlots * sizeof(Slot));
  slots_.resize(kFirstSlots);
}

std::uint32_t FormTable::idOf(std::string_view form) {
  const std::uint32_t hash = hashOf(form);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.id == UINT32_MAX) {
      if (ends_.size() >= UINT32_MAX - 1 || arena_.size() + form.size() >= UINT32_MAX)
        throw Error("The corpus holds too many word forms to count them.");
      const auto id = static_cast<std::uint32_t>(ends_.size());
      // Keeps the load at one half or less: 65,536 slots take 32,768 forms, and the next form
      // doubles them.
      if (ends_.size() * 2 + 2 > slots_.size()) grow();
      // Both reservations precede the first write, so a refused charge leaves no bytes without an
      // end offset.
      reserveCharged(arena_, form.size());
      reserveCharged(ends_, 1);
      arena_.append(form);
      ends_.push_back(static_cast<std::uint32_t>(arena_.size()));
      // Searched afresh, because grow() may have replaced the slots and left the old position
      // stale.
      slots_[slotFor(hash)] = {hash, id};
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

std::size_t FormTable::slotFor(std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at].id != UINT32_MAX) at = (at + 1) & mask;
  return at;
}

void FormTable::grow() {
  chargeAnalysisMemory(slots_.size() * 2 * sizeof(Slot));
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  // The stored hashes place the entries again, so no form has to be rehashed.
  for (const Slot& slot : old) {
    if (slot.id != UINT32_MAX) slots_[slotFor(slot.hash)] = slot;
  }
}

}  // namespace quillory
