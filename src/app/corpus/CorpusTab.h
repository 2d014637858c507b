// CorpusTab: the corpus tab of the main window: the list of the open corpus's texts with its
// information label and context menu, the edit window, and the commands on single texts (show and
// edit, open the source, information, copy the paths).
//
// It reaches the open corpus through the session and the catalogue, the dialogs, the settings and
// the status bar through the window's services; both and the page must outlive it. Its commands
// report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quillory {

class CorpusSession;
struct TabServices;
class TextEditWindow;

class CorpusTab : public QObject {
  Q_OBJECT

 public:
  CorpusTab(CorpusSession& session, const TabServices& services, QWidget* page, QObject* parent);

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
  // The path and the text of the edit window as the user changed it; none while none is open.
  struct EditedText {
    QString path;
    QString text;
  };
  std::optional<EditedText> editedText() const;

 signals:
  // The edit window's "Save changes" was pressed.
  void saveEditedTextRequested();
  // The context menu's "Remove" was chosen: the selected texts are to leave the corpus.
  void removeSelectedTextsRequested();

 private:
  QTreeWidgetItem* focusRow() const;

  CorpusSession& session_;
  const TabServices& services_;
};

}  // namespace quillory
