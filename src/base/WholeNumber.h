// Whole numbers written as text by people: typed into the fields of the program (frequency bounds,
// context widths; any text at all) or written in documents (attribute values).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillory {

// The whole decimal number that text spells: an optional "+" or "-" and one or more ASCII digits,
// with white space (WhiteSpace.h) around it ignored. None for any other text, such as "---", "",
// "5.0" or "abc". A number beyond the range of int64 gives the nearest end of the range, so that
// it still compares as the very large number it is.
std::optional<std::int64_t> readWholeNumber(std::string_view text);

}  // namespace quillory
