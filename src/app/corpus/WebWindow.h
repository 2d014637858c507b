// WebWindow: the window of "Add file from web": an address, a number of pages, the scope of a
// crawl, and the buttons "Search" and "Close". It is not modal and stays open after a search; the
// GUI owns the commands (GUI::WebDialog, GUI::webFiles_hinzu, which opens it centred over the main
// window and lets Escape in it stop a running harvest), the window only holds the fields.
#pragma once

#include <QWidget>

#include "widgets/TextStepBox.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillory {

class Catalogue;

// A spin box whose arrows step through 1, 10, 25, 50, 100, 250, 500, 750 and 1000, and into which
// any text can be typed; the text is read by the caller (webRequest), not by the box.
class PageCountBox : public TextStepBox {
  Q_OBJECT

 public:
  explicit PageCountBox(QWidget* parent);
};

class WebWindow : public QWidget {
  Q_OBJECT

 public:
  // A top-level window belonging to mainWindow (closed and deleted with it), deleted when closed.
  WebWindow(QWidget* mainWindow, const Catalogue& catalogue);

  QLineEdit* webUrl;        // the address as typed
  PageCountBox* webAnzahl;  // the number of pages as typed
  QRadioButton* subdir;     // webBasis "subdir"
  QRadioButton* server;     // webBasis "server", chosen at first
  QPushButton* search;      // runs the search (connected by the GUI)
  QPushButton* close;

  QString webBasis() const;  // "subdir" or "server"
};

}  // namespace quillory
