// CorpusTab: the corpus tab of the main window: the list of the open corpus's texts with its
// information label and context menu, the edit window, and the commands on single texts (show and
// edit, open the source, information, copy the paths).
//
// It reaches the open corpus, the catalogue and the dialogs through the GUI that made it; the GUI
// and the page must outlive it. Its commands report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quillory {

class GUI;
class TextEditWindow;

class CorpusTab : public QObject {
  Q_OBJECT

 public:
  CorpusTab(GUI& gui, QWidget* page);

  QTreeWidget* datliste;  // one row per text, showing its path; the focus row is the current item
  QLabel* infotxt;        // the information label beside the list
  QPointer<TextEditWindow> ted;      // the edit window, while one is open
  QPointer<QPlainTextEdit> editTxt;  // its text view
  QString editFilename;              // the path of the text in the edit window

  // Shows these paths as the rows of the list, in this order, and the long information text.
  void showTexts(const std::vector<std::string>& paths);
  // The paths of the selected rows, in selection order.
  QStringList selectedPaths() const;

  void datei_anzeigen();
  void datei_oeffnen();
  void datei_info();
  // The paths of the selected rows of the list, in list order, one per line.
  QString copyCorpusSelection() const;
  // Opens the context menu at a screen position and returns it; it deletes itself when closed.
  QMenu* KorpusTabPopup(const QPoint& globalPos);
  // Opens the edit window for a text, closing one that is open.
  void TextEditDialog(const QString& text, const QString& titel);

 signals:
  // The edit window's "Save changes" was pressed.
  void saveEditedTextRequested();

 private:
  QTreeWidgetItem* focusRow() const;

  GUI& gui_;
};

}  // namespace quillory
