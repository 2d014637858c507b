// A citation: one concordance passage widened on both sides up to a space (Korpus::getContext).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

struct Citation {
  std::string before;   // the widening on the left; begins with the space that stopped it
  std::string passage;  // the passage itself, as it stands in the text
  std::string after;    // the widening on the right, without the space that stopped it
  // The source name of the text: set by Korpus::getContext and citeHit, empty from widenPassage
  // and widenSpan.
  std::string path;
};

// Finds the first occurrence of passage in text (well-formed UTF-8) and widens it: contextL
// characters to the left, then further left to the nearest space U+0020 at or before that point
// (or the start); contextR characters to the right (at most to the last character), then further
// right to the nearest space at or after that point (or the end). Only U+0020 stops the widening.
// Negative widths count as 0. Throws quillory::Error when the passage is not in the text.
Citation widenPassage(std::string_view text, std::string_view passage, std::int64_t contextL,
                      std::int64_t contextR);

// The same widening of the passage text[begin, end) (byte offsets on character boundaries,
// begin <= end <= text.size()).
Citation widenSpan(std::string_view text, std::size_t begin, std::size_t end, std::int64_t contextL,
                   std::int64_t contextR);

}  // namespace quillory
