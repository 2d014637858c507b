/*
 * Couples two check boxes so that ticking one unticks the other, and translates between their
 * state and a HitBounds value.
 */
#include "app/concordance/BoundsBoxes.h"

#include <QCheckBox>

namespace quillory {

void excludeEachOther(QCheckBox* wholeWords, QCheckBox* wholeTokens) {
  QObject::connect(wholeWords, &QCheckBox::toggled, wholeTokens, [wholeTokens](bool on) {
    // Only ticking acts: the untick it causes emits toggled(false), which the other handler
    // ignores, so the two connections cannot go round in a loop.
    if (on) wholeTokens->setChecked(false);
  });
  QObject::connect(wholeTokens, &QCheckBox::toggled, wholeWords, [wholeWords](bool on) {
    if (on) wholeWords->setChecked(false);
  });
}

HitBounds boundsOf(const QCheckBox* wholeWords, const QCheckBox* wholeTokens) {
  if (wholeTokens->isChecked()) return HitBounds::kWholeTokens;
  return wholeWords->isChecked() ? HitBounds::kWholeWords : HitBounds::kAnywhere;
}

void showBounds(HitBounds bounds, QCheckBox* wholeWords, QCheckBox* wholeTokens) {
  wholeWords->setChecked(bounds == HitBounds::kWholeWords);
  wholeTokens->setChecked(bounds == HitBounds::kWholeTokens);
}

}  // namespace quillory
