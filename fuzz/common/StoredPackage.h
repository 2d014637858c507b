// A ZIP package built in memory for fuzz targets of office-document readers.
//
// A mutated part inside a compressed package would fail its checksum and never reach the XML
// parser, so the targets pack the parts that the fuzzer mutates themselves, stored without
// compression, and hand the reader the package's bytes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory::fuzz {

// The bytes of a ZIP package holding the parts (name, content) in order; empty when libzip fails.
std::string storedPackage(const std::vector<std::pair<const char*, std::string_view>>& parts);

}  // namespace quillory::fuzz
