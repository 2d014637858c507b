// The two check boxes of a search's bounds, whole words and whole tokens, as the concordance and
// the dispersion plot show them: at most one of them is ticked.
#pragma once

#include "corpus/search/HitBounds.h"

class QCheckBox;

namespace quillory {

// Unticks either box when the other is ticked. Both boxes must outlive their connections (they
// are children of one page).
void excludeEachOther(QCheckBox* wholeWords, QCheckBox* wholeTokens);

// The bounds the two boxes choose.
HitBounds boundsOf(const QCheckBox* wholeWords, const QCheckBox* wholeTokens);

// Ticks the box of bounds, and neither for HitBounds::kAnywhere.
void showBounds(HitBounds bounds, QCheckBox* wholeWords, QCheckBox* wholeTokens);

}  // namespace quillory
