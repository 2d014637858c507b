// MemoryLimit: how much memory the results of an analysis may take at most.
//
// A search whose results would not fit fails early with ErrorKind::MemoryLimit, instead of
// exhausting the machine's memory part-way. The default follows the machine: half of its
// physical memory. A program may set another limit (the store's Korpus::memoryLimit).
#pragma once

#include <cstdint>
#include <string>

namespace quillory {

// Half of the physical memory of the machine; 2 GiB when that cannot be found out.
std::uint64_t defaultMemoryLimit();

// A number of bytes for a message, in the largest unit that keeps it at 1 or more: "1.5 GB".
std::string describeBytes(std::uint64_t bytes);

}  // namespace quillory
