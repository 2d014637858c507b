#include "app/corpus/WebWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/Catalogue.h"

namespace quillory {
namespace {

constexpr std::array<int, 9> kPageCounts = {1, 10, 25, 50, 100, 250, 500, 750, 1000};

// Width of `characters` average characters of widget's font.
int charactersWide(const QWidget* widget, int characters) {
  return widget->fontMetrics().averageCharWidth() * characters;
}

// The page count `steps` list values away from `shown`, within the list. A text that is no number
// steps to the first value; from a value between two list values, one step down goes to the one
// below it.
std::optional<QString> steppedPageCount(const QString& shown, int steps) {
  const int last = static_cast<int>(kPageCounts.size()) - 1;
  bool isNumber = false;
  const int value = shown.trimmed().toInt(&isNumber);
  int step = -1;  // the list value at or below the number; -1 when none
  for (std::size_t i = 0; isNumber && i < kPageCounts.size() && kPageCounts[i] <= value; ++i)
    step = static_cast<int>(i);
  if (steps < 0 && step >= 0 && kPageCounts[static_cast<std::size_t>(step)] != value) ++steps;
  step = std::clamp(step + steps, 0, last);
  return QString::number(kPageCounts[static_cast<std::size_t>(step)]);
}

}  // namespace

PageCountBox::PageCountBox(QWidget* parent) : TextStepBox(steppedPageCount, 5, "1", parent) {}

WebWindow::WebWindow(QWidget* mainWindow, const Catalogue& catalogue)
    : QWidget(mainWindow, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(catalogue.text("WebSeiten") + " - " + catalogue.text("Titel"));
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(20, 10, 20, 20);
  frame->setSpacing(5);

  auto* info = new QLabel(catalogue.text("WDinfo"), this);
  info->setAlignment(Qt::AlignLeft);
  frame->addWidget(info);
  frame->addSpacing(5);

  webUrl = new QLineEdit(this);
  webUrl->setMinimumWidth(charactersWide(webUrl, 50));
  frame->addWidget(webUrl);

  frame->addWidget(new QLabel(catalogue.text("WDfrageSeiten"), this));
  auto* countRow = new QHBoxLayout;
  webAnzahl = new PageCountBox(this);
  countRow->addWidget(webAnzahl);
  countRow->addWidget(new QLabel(catalogue.text("WDanzahl"), this));
  countRow->addStretch(1);
  frame->addLayout(countRow);

  auto* scope = new QButtonGroup(this);
  subdir = new QRadioButton(catalogue.text("WDinSubdir"), this);
  server = new QRadioButton(catalogue.text("WDaufServer"), this);
  scope->addButton(subdir);
  scope->addButton(server);
  server->setChecked(true);
  frame->addWidget(subdir);
  frame->addWidget(server);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 20, 0, 0);
  close = new QPushButton(catalogue.text("WDcancel"), this);
  search = new QPushButton(catalogue.text("WDok"), this);
  for (QPushButton* button : {close, search})
    button->setMinimumWidth(charactersWide(button, 10) + 20);
  buttons->addWidget(close);
  buttons->addStretch(1);
  buttons->addWidget(search);
  frame->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QString WebWindow::webBasis() const { return subdir->isChecked() ? "subdir" : "server"; }

}  // namespace quillory
