// ToolBar: the row of icon buttons under the menu bar.
//
// While the pointer is on a tool, the tool's help text stands in the status bar's message area;
// when it has rested there for 500 ms a ToolTip with the tool's name opens 20 pixels left of and
// below the point where the pointer entered. Leaving the tool clears the message area, closes the
// tip and cancels a pending timer. The tool bar owns its buttons and images for its whole life.
//
// Errors: add() throws quillory::Error when the icon cannot be loaded, and adds nothing;
// set_enabled() with a name never given to add() throws std::logic_error.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QHBoxLayout;
class QPushButton;
class QTimer;

namespace quillory {

class StatusBar;
class ToolTip;

class ToolBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTipDelayMs = 500;
  static constexpr QPoint kTipOffset{-20, 20};

  explicit ToolBar(QWidget* parent, StatusBar* statusBar = nullptr);
  ~ToolBar() override;

  void add(const QString& callbackname, const QString& text, const QString& icon,
           std::function<void()> command, const QString& help = QString());
  void add_separator();
  void set_statusbar(StatusBar* statusbar);
  void set_enabled(const QString& tool, int state);

  QPushButton* button(const QString& tool) const;  // the button recorded under a name, or null
  ToolTip* balloonhelp() const { return balloonhelp_.get(); }
  int afterID() const { return afterID_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tool {
    QPushButton* button;
    QPixmap image;
  };
  struct Texts {
    QString tooltext;
    QString helptext;
  };

  void on_enter(const QPoint& globalPosition, const Texts& texts);
  void on_after();
  void on_leave();

  QHBoxLayout* layout_;
  StatusBar* statusBar_;
  QTimer* timer_;
  int afterID_ = 0;
  QString pendingText_;
  QPoint pendingPosition_;
  std::unique_ptr<ToolTip> balloonhelp_;
  std::map<QString, Tool> tools_;
  std::map<const QObject*, Texts> texts_;  // every button ever added, replaced names included
};

}  // namespace quillory
