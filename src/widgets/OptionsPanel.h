// wrapOptionLabels: keeps the options panel beside a result list narrow in every language, so
// that the list keeps the width for its columns.
#pragma once

class QFontMetrics;
class QString;
class QWidget;

namespace quillory {

// The widest an options panel grows for its texts, in average characters of its font.
constexpr int kOptionsPanelCharacters = 26;

// Call once all of panel's widgets are made. Each of its labels wider than
// kOptionsPanelCharacters wraps its words, and the text of each of its check boxes, radio buttons
// and push buttons wider than that is broken into lines (wrappedText); its lists of choices keep
// the width of their longest choice, its text fields room for a few words. The panel is then no
// wider than that, unless its other widgets (fields, lists of choices) need more.
void wrapOptionLabels(QWidget* panel);

// Text broken at its blanks into lines of at most `width` pixels as `metrics` measures them; a
// word wider than that gets a line of its own, and one without letters or digits ("...") stays
// with the word before it.
QString wrappedText(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace quillory
