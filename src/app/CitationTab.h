// CitationTab: the citation tab of the main window: the citation view with its coloured pieces,
// showing the citation of a concordance line, opening its source, and the view's context menu.
//
// It reaches the open corpus and the catalogue through the GUI that made it; the GUI and the page
// must outlive it. Its commands report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QString>

class QMenu;
class QPoint;
class QTextEdit;
class QWidget;

namespace quillory {

class GUI;
struct Citation;

class CitationTab : public QObject {
  Q_OBJECT

 public:
  CitationTab(GUI& gui, QWidget* page);

  QTextEdit* zitat;  // the citation view

  // Shows the citation of line `row` of the store's concordance and makes this tab current; with
  // no corpus or a row below 0, only empties the view. Does nothing while a long operation runs.
  void zeigZitat(int row);
  // Shows a citation of the text at path (which the click on it opens) and makes this tab current.
  void showCitation(const QString& path, const Citation& citation);
  // Hands the path of the last citation to the default application.
  void zitatDatei_oeffnen();
  QMenu* ZitatTabPopup(const QPoint& globalPos);
  // The text selected in the view, line breaks as line feeds; empty when none.
  QString citationSelectionText() const;

 private:
  GUI& gui_;
};

}  // namespace quillory
