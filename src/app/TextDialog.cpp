/*
 * Builds a text window and shows it from within its constructor, so creating the object is all a
 * caller has to do.
 */
#include "app/TextDialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/WindowPlacement.h"

namespace quillory {

TextDialog::TextDialog(QWidget* parent, const QString& text, const QString& titel)
    : QDialog(parent), view_(new QPlainTextEdit(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(titel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  view_->setWordWrapMode(QTextOption::WordWrap);
  // With the bar always present, the wrapping width doesn't change as the text grows.
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->document()->setDocumentMargin(0);
  view_->setStyleSheet("QPlainTextEdit { padding: 1px 10px; }");
  view_->setPlainText(text);
  layout->addWidget(view_, 1);
  auto* ok = new QPushButton(" OK ", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::close);
  layout->addSpacing(10);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  resize(640, 480);
  // The parent may be a widget deep inside a window, so its top-level window is used for centring.
  // Without a parent the window system chooses the place.
  if (parent != nullptr)
    showCentredOver(*this, *parent->window());
  else
    show();
  activateWindow();
  view_->setFocus();
}

}  // namespace quillory
