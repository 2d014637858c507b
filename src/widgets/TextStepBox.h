// TextStepBox: an editable spin box that keeps any typed text exactly as typed and whose arrows
// and Up and Down keys step to the text its stepping rule gives. The caller reads the
// text as typed and decides what a text means, so no text is refused here. The box shows a given
// number of digits whole and does not grow; it selects its text when it gains the focus
// (selectAllOnFocus), so that what is typed then replaces it.
#pragma once

#include <QAbstractSpinBox>
#include <functional>
#include <optional>

namespace quillory {

class TextStepBox : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // The stepping rule: the text `steps` steps away from `shown`, or nothing when there is none.
  using StepRule = std::function<std::optional<QString>(const QString& shown, int steps)>;

  // `widthInCharacters` sets how many digits the box shows whole.
  TextStepBox(StepRule rule, int widthInCharacters, const QString& text, QWidget* parent);

  // text() (of QAbstractSpinBox) gives what the box shows.
  void setText(const QString& text);

  // Shows the text the rule gives for text() and `steps`; without one nothing changes.
  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& position) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // A direction is enabled when one step that way changes the shown text.
  StepEnabled stepEnabled() const override;

 private:
  StepRule rule_;
  int widthInCharacters_;
};

}  // namespace quillory
