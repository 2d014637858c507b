/*
 * Lays out the message, the indicator text, the progress bar and the Stop button in one row, the
 * message taking the spare width. A long operation calls setMaximum() first, then advance() for
 * its units, and clearProgress() at the end, which empties the bar but leaves its maximum.
 */
#include "widgets/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <limits>

namespace quillory {
namespace {

constexpr QMargins kMargins(3, 2, 3, 2);

}  // namespace

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent),
      status1(new QLabel(this)),
      status2(new QLabel(this)),
      progress(new QProgressBar(this)),
      stopButton(new QPushButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  status1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  status1->setContentsMargins(kMargins);
  // The width of the text is ignored, so a long message cannot force the window wider.
  status1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  status2->setContentsMargins(kMargins);
  progress->setRange(0, 1);  // determinate and empty until an operation sets its maximum
  progress->setValue(0);
  progress->setTextVisible(false);
  layout->addWidget(status1, 1);
  layout->addWidget(status2, 0);
  layout->addSpacing(3);
  layout->addWidget(progress, 0);
  layout->addSpacing(3);
  stopButton->setObjectName("StopButton");
  // Clicking the button leaves the keyboard focus where it was.
  stopButton->setFocusPolicy(Qt::NoFocus);
  stopButton->hide();
  layout->addWidget(stopButton, 0);
}

void StatusBar::set(const QString& text) {
  status1->setText(text);
  status1->repaint();
}

void StatusBar::indicator(const QString& text) {
  status2->setText(text);
  status2->repaint();
}

void StatusBar::setMaximum(std::int64_t units) {
  const int maximum =
      static_cast<int>(std::min<std::int64_t>(units, std::numeric_limits<int>::max()));
  // A maximum of 0 would turn Qt's bar into a busy indicator; an empty determinate bar it is.
  progress->setMaximum(maximum > 0 ? maximum : 1);
}

void StatusBar::advance() {
  if (progress->value() < progress->maximum()) progress->setValue(progress->value() + 1);
}

void StatusBar::clearProgress() { progress->setValue(0); }

}  // namespace quillory
