// StatusBar: the strip along the bottom of the main window: a message area (status1), an
// indicator area describing the open corpus (status2) and the progress bar of long operations.
//
// set() and indicator() repaint their label at once without processing input, so they are safe
// inside long operations. As the store's Progress, the bar takes a maximum, one step per unit of
// work (each step lets the event loop process pending events, so the window keeps redrawing), and
// a reset to an empty bar at the end. Texts come from the caller; the status bar looks up none.
// The Stop button beside the bar is hidden and does nothing until its owner shows and connects it.
#pragma once

#include <QWidget>

#include "corpus/Progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillory {

class StatusBar : public QWidget, public Progress {
  Q_OBJECT

 public:
  explicit StatusBar(QWidget* parent);

  void set(const QString& text = QString());
  void indicator(const QString& text = QString());

  void setMaximum(std::int64_t units) override;
  void step() override;
  void reset() override;
  // step() and reset() without processing events, for progress handed over from another thread.
  void advance();
  void clearProgress();

  QLabel* status1;
  QLabel* status2;
  QProgressBar* progress;
  QPushButton* stopButton;  // beside the bar; hidden unless the owner shows it
};

}  // namespace quillory
