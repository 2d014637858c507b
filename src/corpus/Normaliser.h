// The one normalisation every stored text goes through: typographic quotation marks become " or '
// and the figure, en, em and horizontal-bar dashes become the hyphen-minus. Nothing else changes.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// Returns the normalised copy of a UTF-8 text. Malformed bytes are copied unchanged.
std::string normalise(std::string_view text);
// Normalises text where it stands (replacements only ever shorten a text), for texts too large
// to hold twice.
void normaliseInPlace(std::string& text);

}  // namespace quillory
