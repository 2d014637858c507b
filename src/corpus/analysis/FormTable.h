// FormTable: numbers the distinct word forms of a stream of tokens 0, 1, 2 ... in the order they
// first occur: an open-addressing hash table over the forms' bytes kept back to back in one arena,
// so that looking up a form that is already known allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

class FormTable {
 public:
  // The number of form, given it when it is new. Throws quillory::Error beyond 2^32 - 1 forms or
  // 2^32 - 1 bytes of forms.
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

  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t id = UINT32_MAX;  // UINT32_MAX: empty
  };
  std::vector<Slot> slots_ = std::vector<Slot>(1 << 16);
  std::string arena_;
  std::vector<std::uint32_t> ends_;  // where form i ends in arena_
};

}  // namespace quillory
