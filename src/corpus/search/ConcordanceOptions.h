// What a concordance (Korpus::getWordConc) and the lines of a collocate (Korpus::getCollocateConc)
// are asked for with: the search, and the shape of the lines (their context widths and order).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "corpus/search/HitBounds.h"

namespace quillory {

// The order of the lines; every order is stable, keeping the order of the texts and of the hits
// within each among equal keys (sortConcordance in Concordance.h).
enum class ConcordanceOrder {
  kHit,           // by the hit
  kRightContext,  // by the right context
  kLeftWord,      // by the last word of the left context
};

// The order that the concordance tab's sort choice stands for: "rechts" by the right context,
// "links" by the last word of the left context, any other text by the hit.
ConcordanceOrder concordanceOrderOf(std::string_view sort);

inline constexpr std::int64_t kDefaultContextWidth = 50;

struct ConcordanceLayout {
  // Characters of context on each side of the hit; a negative width is an empty context. Typed
  // widths are read with concordanceWidths (Concordance.h).
  std::int64_t widthL = kDefaultContextWidth;
  std::int64_t widthR = kDefaultContextWidth;
  ConcordanceOrder order = ConcordanceOrder::kHit;
};

struct ConcordanceOptions {
  std::string expression;  // in the search language (SearchPattern.h)
  HitBounds bounds = HitBounds::kAnywhere;
  bool ignoreCase = false;
  ConcordanceLayout layout;
};

// The context widths typed as left and right: both kDefaultContextWidth unless both read as whole
// numbers (WholeNumber.h).
std::pair<std::int64_t, std::int64_t> concordanceWidths(std::string_view left,
                                                        std::string_view right);

}  // namespace quillory
