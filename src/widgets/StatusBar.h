// StatusBar: the strip along the bottom of the main window: a message area (status1), an
// indicator area describing the open corpus (status2) and the progress bar of long operations.
//
// set() and indicator() repaint their label at once without processing input, so they are safe
// inside long operations. The progress bar takes a maximum (setMaximum), one advance per unit of
// work, and a clearProgress to an empty bar at the end; the Worker hands it the progress of the
// job it runs. Texts come from the caller; the status bar looks up none. The Stop button beside
// the bar is hidden and does nothing until its owner shows and connects it.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillory {

class StatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit StatusBar(QWidget* parent);

  void set(const QString& text = QString());
  void indicator(const QString& text = QString());

  // The units of work of the bar; 0 or fewer give an empty bar, never a busy indicator.
  void setMaximum(std::int64_t units);
  // One unit more, up to the maximum.
  void advance();
  void clearProgress();

  QLabel* status1;
  QLabel* status2;
  QProgressBar* progress;
  QPushButton* stopButton;  // beside the bar; hidden unless the owner shows it
};

}  // namespace quillory
