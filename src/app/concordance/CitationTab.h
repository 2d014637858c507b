// CitationTab: the citation tab of the main window: the citation view with its coloured pieces,
// showing the citation of a concordance line, opening its source, and the view's context menu.
//
// It reaches the open corpus through the session and the catalogue, the dialogs, the settings and
// the status bar through the window's services; both and the page must outlive it. Its commands
// report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "corpus/search/ConcLine.h"

class QMenu;
class QPoint;
class QTextEdit;
class QWidget;

namespace quillory {

class CorpusSession;
struct TabServices;
struct Citation;

class CitationTab : public QObject {
  Q_OBJECT

 public:
  CitationTab(CorpusSession& session, const TabServices& services, QWidget* page, QObject* parent);

  QTextEdit* zitat;  // the citation view

  // Shows the citation of a line of a concordance of the open corpus and makes this tab current;
  // with no corpus or no line, only empties the view. Does nothing while a long operation runs.
  void zeigZitat(std::optional<ConcLine> line);
  // Shows a citation (which a click on its path opens) and makes this tab current.
  void showCitation(const Citation& citation);
  // Hands the path of the citation shown to the default application (an empty path once the
  // corpus has changed or closed since).
  void zitatDatei_oeffnen();
  // Forgets the path of the citation shown, the corpus having changed.
  void forgetSource();
  QMenu* ZitatTabPopup(const QPoint& globalPos);
  // The text selected in the view, line breaks as line feeds; empty when none.
  QString citationSelectionText() const;

 private:
  CorpusSession& session_;
  const TabServices& services_;
  QString shownPath_;  // the path of the citation shown; empty when none or forgotten
};

}  // namespace quillory
