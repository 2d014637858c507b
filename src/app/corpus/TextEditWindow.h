// TextEditWindow: the window in which one stored text is shown and edited. It stays above its
// parent (the main window), is at least 500 by 500 pixels, and holds a word-wrapping editable text
// view over two buttons: saveButton() at the left, whose click the owner connects, and
// closeButton() at the right, which closes the window without saving. It opens at once, centred
// over its parent's window (WindowPlacement.h), deletes itself when closed, and the parent owns it
// until then.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace quillory {

class TextEditWindow : public QDialog {
  Q_OBJECT

 public:
  TextEditWindow(QWidget* parent, const QString& text, const QString& titel,
                 const QString& saveLabel, const QString& closeLabel);

  QPlainTextEdit* view() const { return view_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* closeButton() const { return close_; }

 private:
  QPlainTextEdit* view_;
  QPushButton* save_;
  QPushButton* close_;
};

}  // namespace quillory
