#include "widgets/OptionsPanel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace quillory {
namespace {

// The least width of a text field in the panel, in average characters.
constexpr int kFieldCharacters = 12;

}  // namespace

QString wrappedText(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  QString line;
  // A word of no letters or digits ("...", "-") stays on the line of the word before it.
  QStringList words;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    const bool hasLetters =
        std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
    if (hasLetters || words.isEmpty())
      words << word;
    else
      words.back() += ' ' + word;
  }
  for (const QString& word : words) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join('\n');
}

void wrapOptionLabels(QWidget* panel) {
  const int width = panel->fontMetrics().averageCharWidth() * kOptionsPanelCharacters;
  for (QLabel* label : panel->findChildren<QLabel*>())
    if (label->fontMetrics().horizontalAdvance(label->text()) > width) label->setWordWrap(true);
  // A list of choices is not cut to make room: it shows its longest choice whole. A field keeps
  // room for a few words.
  for (QComboBox* choices : panel->findChildren<QComboBox*>())
    choices->setMinimumWidth(choices->sizeHint().width());
  for (QLineEdit* field : panel->findChildren<QLineEdit*>()) {
    if (qobject_cast<QAbstractSpinBox*>(field->parentWidget()) ||
        qobject_cast<QComboBox*>(field->parentWidget()))
      continue;
    field->setMinimumWidth(std::min(field->sizeHint().width(),
                                    field->fontMetrics().averageCharWidth() * kFieldCharacters));
  }
  for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
    // Beside the text: the indicator and the gap after it, or the bevel of a push button.
    int beside = 0;
    if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
      beside = button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
               button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    } else if (qobject_cast<QPushButton*>(button)) {
      beside = button->sizeHint().width() - button->fontMetrics().horizontalAdvance(button->text());
    } else {
      continue;
    }
    button->setText(wrappedText(button->text(), button->fontMetrics(), width - beside));
  }
  // The panel's frame and the margins of its layout stand beside the texts.
  QMargins margins = panel->contentsMargins();
  if (panel->layout()) margins += panel->layout()->contentsMargins();
  panel->setMaximumWidth(
      std::max(width + margins.left() + margins.right(), panel->minimumSizeHint().width()));
}

}  // namespace quillory
