// FormTable: numbers the distinct word forms of a stream of tokens 0, 1, 2 ... in the order they
// first occur: an open-addressing hash table over the forms' bytes kept back to back in one arena,
// so that looking up a form that is already known allocates nothing. Its memory is charged to the
// memory account of the thread that makes and grows it (MemoryLimit.h), if there is one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

class FormTable {
 public:
  // Throws Error with ErrorKind::MemoryLimit when the empty table would pass the account's limit.
  FormTable();

  // The number of form, given it when it is new. Throws quillory::Error beyond 2^32 - 1 forms or
  // 2^32 - 1 bytes of forms, with ErrorKind::MemoryLimit when a new form would pass the limit of
  // the account (the table unchanged then).
  std::uint32_t idOf(std::string_view form);
  // The number of form, or nothing when it is not in the table.
  std::optional<std::uint32_t> find(std::string_view form) const;

  std::size_t size() const { return ends_.size(); }
  std::string_view form(std::uint32_t id) const {
    const std::uint32_t begin = id == 0 ? 0 : ends_[id - 1];
    return std::string_view(arena_).substr(begin, ends_[id] - begin);
  }

 private:
  void grow();
  // The first empty slot for hash.
  std::size_t slotFor(std::uint32_t hash) const;

  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t id = UINT32_MAX;  // UINT32_MAX: empty
  };
  std::vector<Slot> slots_;
  std::string arena_;
  std::vector<std::uint32_t> ends_;  // where form i ends in arena_
};

}  // namespace quillory
