// TextDialog: a non-modal text window above the main window: a word-wrapping, editable text view
// and a centred " OK " button that closes it. Nothing reads the text back; closing discards it.
// It opens at once, centred over its parent's window (WindowPlacement.h), and deletes itself when
// closed.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace quillory {

class TextDialog : public QDialog {
  Q_OBJECT

 public:
  TextDialog(QWidget* parent, const QString& text = QString(), const QString& titel = "Quillory");

  QPlainTextEdit* view() const { return view_; }

 private:
  QPlainTextEdit* view_;
};

}  // namespace quillory
