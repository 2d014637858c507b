/*
 * Builds a non-modal dialog with an editable plain text view and shows it from within its own
 * constructor. It stores nothing itself: the close button is wired here, while a click on the save
 * button does only what the creator connects to it. Closing deletes the window together with its
 * view, so a creator should hold both through guarded pointers and must allocate the window with
 * new.
 */
#include "app/corpus/TextEditWindow.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/WindowPlacement.h"

namespace quillory {

TextEditWindow::TextEditWindow(QWidget* parent, const QString& text, const QString& titel,
                               const QString& saveLabel, const QString& closeLabel)
    : QDialog(parent),
      view_(new QPlainTextEdit(this)),
      save_(new QPushButton(saveLabel, this)),
      close_(new QPushButton(closeLabel, this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(titel);
  setMinimumSize(500, 500);

  view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view_->setPlainText(text);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(50, 20, 50, 20);
  buttons->addWidget(save_);
  buttons->addStretch(1);
  buttons->addWidget(close_);
  connect(close_, &QPushButton::clicked, this, &QDialog::close);

  auto* textRow = new QHBoxLayout;
  textRow->setContentsMargins(10, 0, 10, 0);
  textRow->addWidget(view_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(textRow, 1);
  column->addLayout(buttons);

  resize(minimumSize());
  // The parent may be a widget inside a window, so the centring uses its top-level window; without
  // a parent the placement is left to the platform.
  if (parent != nullptr)
    showCentredOver(*this, *parent->window());
  else
    show();
  activateWindow();
  view_->setFocus();
}

}  // namespace quillory
