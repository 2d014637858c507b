// The one normalisation every stored text goes through: typographic quotation marks become " or '
// and the figure, en, em and horizontal-bar dashes become the hyphen-minus, and then the text is
// put in Unicode Normalization Form C, so that canonically equal spellings are one form (a
// decomposed "e" + U+0301 becomes "é", the Kelvin sign U+212A becomes "K", Greek letters with
// oxia become the letters with tonos). Nothing else changes.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// Returns the normalised copy of a UTF-8 text. Malformed bytes are copied unchanged, and
// characters are composed only within the well-formed stretches between them.
std::string normalise(std::string_view text);
// Normalises text where it stands, for texts too large to hold twice: the quotation marks and
// dashes are replaced in place (which only ever shortens a text); a text that is not yet in
// Form C is composed into a new buffer, which then replaces it. Text already in Form C, as most
// is, is only read.
void normaliseInPlace(std::string& text);

}  // namespace quillory
