// NumberStepBox: an editable spin box that keeps any typed text. Its arrows and the Up and Down
// keys step a whole number by a fixed increment between two bounds; a text that is no number
// steps to the lower bound. The caller reads the text as typed (the concordance search and the
// query builder decide what a text that is no number means), so no text is refused here.
#pragma once

#include <QAbstractSpinBox>

namespace quillory {

class NumberStepBox : public QAbstractSpinBox {
  Q_OBJECT

 public:
  // `widthInCharacters` sets how many digits the box is wide.
  NumberStepBox(int lowest, int highest, int increment, int widthInCharacters, const QString& text,
                QWidget* parent);

  // text() (of QAbstractSpinBox) gives what the box shows.
  void setText(const QString& text);

  // From a number: that number plus steps times the increment, kept within the bounds. From a
  // text that is no whole number: the lower bound.
  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& position) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int target(int steps) const;

  int lowest_;
  int highest_;
  int increment_;
  int widthInCharacters_;
};

}  // namespace quillory
