/*
 * Builds the window that asks for a web address, a number of pages and a search scope.
 * PageCountBox accepts free typing, while its arrows move through a fixed list of counts. The
 * window itself starts no search: it offers its fields, its search button and webBasis to its
 * user, and connects just the close button.
 */
#include "app/WebWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>

#include "app/Catalogue.h"

namespace quillory {
namespace {

// Must stay in ascending order, since currentStep stops at the first count above the typed value.
constexpr std::array<int, 9> kPageCounts = {1, 10, 25, 50, 100, 250, 500, 750, 1000};

// Width of `characters` average characters of widget's font.
int charactersWide(const QWidget* widget, int characters) {
  return widget->fontMetrics().averageCharWidth() * characters;
}

}  // namespace

PageCountBox::PageCountBox(QWidget* parent) : QAbstractSpinBox(parent) {
  lineEdit()->setText("1");
  setFixedWidth(charactersWide(this, 5) + 32);  // room for the arrows
}

// Gives the index of the largest listed count not above the typed number: 30 gives 2, the index of
// 25. A text that is no number, or a number below 1, gives -1.
int PageCountBox::currentStep() const {
  bool isNumber = false;
  const int value = text().trimmed().toInt(&isNumber);
  if (!isNumber) return -1;
  int step = -1;
  for (std::size_t i = 0; i < kPageCounts.size() && kPageCounts[i] <= value; ++i)
    step = static_cast<int>(i);
  return step;
}

// From 30, one step up gives 50 and one down gives 25, because the downward step is first reduced
// to 0. From -1, one step up reaches index 0, which is 1. The clamp holds larger jumps at 1 or
// 1000.
void PageCountBox::stepBy(int steps) {
  const int last = static_cast<int>(kPageCounts.size()) - 1;
  int step = currentStep();
  bool isNumber = false;
  const int value = text().trimmed().toInt(&isNumber);
  // From a value between two list values, one step down goes to the one below it.
  if (steps < 0 && step >= 0 && kPageCounts[static_cast<std::size_t>(step)] != value) ++steps;
  step = std::clamp(step + steps, 0, last);
  lineEdit()->setText(QString::number(kPageCounts[static_cast<std::size_t>(step)]));
}

// Any text may be typed, so reading the count has to allow for one that is no number.
QValidator::State PageCountBox::validate(QString&, int&) const { return QValidator::Acceptable; }

// Both arrows stay enabled at the ends of the list, where the clamp in stepBy leaves the count
// unchanged.
QAbstractSpinBox::StepEnabled PageCountBox::stepEnabled() const {
  return StepUpEnabled | StepDownEnabled;
}

WebWindow::WebWindow(QWidget* mainWindow, const Catalogue& catalogue)
    : QWidget(mainWindow, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Rev2ireroz - Quillory ZodIvezir");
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
  // One scope is chosen from the start, and the exclusive group keeps exactly one chosen
  // afterwards, so webBasis needs to ask just one button.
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
  // The member named close hides the inherited function, hence the qualified &QWidget::close.
  connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QString WebWindow::webBasis() const { return subdir->isChecked() ? "subdir" : "server"; }

}  // namespace quillory
