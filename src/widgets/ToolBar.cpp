/*
 * Builds a row of icon buttons and watches them through an event filter. Entering a button shows
 * its help text and starts a single-shot timer; when that fires, on_after opens the tip from the
 * text and position saved on entry. Leaving undoes all of this, whether or not the tip has opened.
 */
#include "widgets/ToolBar.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "base/Error.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolTip.h"

namespace quillory {

ToolBar::ToolBar(QWidget* parent, StatusBar* statusBar)
    : QWidget(parent),
      layout_(new QHBoxLayout(this)),
      statusBar_(statusBar),
      timer_(new QTimer(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // This stretch stays the last item and pushes the tools to the left; new cells go in at count()
  // - 1, so with two cells present the third goes in at index 2.
  layout_->addStretch(1);
  timer_->setSingleShot(true);
  timer_->setInterval(kTipDelayMs);
  connect(timer_, &QTimer::timeout, this, &ToolBar::on_after);
}

// Defined here, where ToolTip is complete, because the header only declares the type that
// balloonhelp_ must delete.
ToolBar::~ToolBar() = default;

void ToolBar::add(const QString& callbackname, const QString& text, const QString& icon,
                  std::function<void()> command, const QString& help) {
  QPixmap image;
  // Loaded before anything is created, so a throw leaves the bar unchanged.
  if (!image.load(icon)) throw Error("The icon \"" + icon.toStdString() + "\" cannot be loaded.");
  auto* button = new QPushButton(this);
  button->setIcon(image);
  button->setIconSize(image.size());
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QPushButton::clicked, this, [command = std::move(command)] { command(); });
  auto* cell = new QHBoxLayout;
  cell->setContentsMargins(3, 3, 3, 3);
  cell->addWidget(button);
  layout_->insertLayout(layout_->count() - 1, cell);  // before the closing stretch
  button->installEventFilter(this);
  texts_[button] = Texts{text, help};
  // Reusing a name redirects lookups to the new button; the old one stays in the row and keeps its
  // texts.
  tools_[callbackname] = Tool{button, image};
}

void ToolBar::add_separator() {
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  auto* cell = new QHBoxLayout;
  cell->setContentsMargins(5, 0, 5, 0);
  cell->addWidget(line);
  layout_->insertLayout(layout_->count() - 1, cell);
}

// The bar is not owned: it must outlive its use here, or be replaced first. Null turns help
// messages off.
void ToolBar::set_statusbar(StatusBar* statusbar) { statusBar_ = statusbar; }

void ToolBar::set_enabled(const QString& tool, int state) {
  const auto found = tools_.find(tool);
  if (found == tools_.end()) throw std::logic_error("no tool named " + tool.toStdString());
  found->second.button->setEnabled(state != 0);
}

QPushButton* ToolBar::button(const QString& tool) const {
  const auto found = tools_.find(tool);
  return found == tools_.end() ? nullptr : found->second.button;
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event) {
  const auto texts = texts_.find(watched);
  if (texts != texts_.end()) {
    if (event->type() == QEvent::Enter) {
      on_enter(static_cast<QEnterEvent*>(event)->globalPosition().toPoint(), texts->second);
    } else if (event->type() == QEvent::Leave) {
      on_leave();
    }
  }
  // The event is only observed; passing it on lets the button handle it as usual.
  return QWidget::eventFilter(watched, event);
}

void ToolBar::on_enter(const QPoint& globalPosition, const Texts& texts) {
  // A null help text, the default of add(), leaves the current message standing; an empty but
  // non-null one would clear it.
  if (statusBar_ != nullptr && !texts.helptext.isNull()) statusBar_->set(texts.helptext);
  pendingText_ = texts.tooltext;
  pendingPosition_ = globalPosition;
  // Starting a running timer restarts the full delay.
  timer_->start();
  // Counts timer starts; it is not a Qt timer id.
  ++afterID_;
}

void ToolBar::on_after() {
  // An entry at (400, 30) puts the tip's corner at (380, 50).
  balloonhelp_ = std::make_unique<ToolTip>(pendingText_, pendingPosition_ + kTipOffset);
}

void ToolBar::on_leave() {
  if (statusBar_ != nullptr) statusBar_->set();
  balloonhelp_.reset();
  timer_->stop();
}

}  // namespace quillory
