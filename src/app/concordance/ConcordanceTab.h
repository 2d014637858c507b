// ConcordanceTab: the concordance tab of the main window: the search field, the list of
// concordance lines with its context menu, the options of the search, the search itself and the
// query builder.
//
// It reaches the open corpus through the session and the catalogue, the dialogs, the settings and
// the status bar through the window's services; both and the page must outlive it. Its commands
// report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "corpus/analysis/Collocates.h"
#include "corpus/search/ConcLine.h"
#include "corpus/search/HitBounds.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPoint;
class QTreeView;
class QWidget;

namespace quillory {

class ConcordanceRows;
class CorpusSession;
class Settings;
struct TabServices;
class KwicLineDelegate;
class NumberStepBox;
class QueryEditor;

class ConcordanceTab : public QObject {
  Q_OBJECT

 public:
  ConcordanceTab(CorpusSession& session, const TabServices& services, QWidget* page,
                 QObject* parent);

  QLineEdit* suchwort;   // the search field
  QTreeView* konkliste;  // shows concordanceRows through lineDrawing; the focus row is current
  ConcordanceRows* concordanceRows;  // one row per line of the tab's concordance, in its order
  QCheckBox* konkGanzewoerter;       // whole words only
  QCheckBox* wholeTokens;       // whole tokens only, as the lists count them; never with the above
  QCheckBox* konkGrossklein;    // ignoring case
  QCheckBox* markKonk;          // the hit in capitals between the konkMarkL/R markers
  NumberStepBox* konkContextL;  // context widths, as typed; start as the settings of that name
  NumberStepBox* konkContextR;
  QString sortModusKonk = "alpha";  // "alpha", "rechts" or "links", as the radio buttons choose
  QPointer<QueryEditor> qd;         // the query builder, while it is open
  // The direction of the lines: "auto" (by the hits), "ltr" or "rtl", each item's data; starts as
  // the setting concordanceDirection (an unknown value as "auto").
  QComboBox* lineDirection;
  KwicLineDelegate* lineDrawing;  // draws konkliste's rows as KWIC lines, hits in one column

  // Searches the concordance of the search field's text and shows it: a long operation on the
  // session's worker. A stopped search leaves the list as it was and gives the search field back
  // the term of that list (or, with none shown, the text it had before). An expression that does
  // not compile leaves the list as it was; any other failure, or an empty search term, empties it.
  // The field's text as it showed a collocate's lines (showCollocateLines) makes those lines
  // again. Does nothing while a long operation runs, warns with no corpus.
  void zeigKonkordanz();
  // Searches the concordance of a word form as zeigKonkordanz does (formConcordance, folded when
  // ignoring case), switching whole tokens on; the search field keeps its text. An empty form
  // empties the list.
  void searchForm(const QString& form);
  // Searches a form as a whole token, ignoring case when folded (formConcordance), as searchQuery.
  void searchWholeForm(const QString& form, bool folded);
  // Ticks or clears the case option of the next searches.
  void setIgnoresCase(bool ignoresCase);
  // Puts the context widths, as typed, and the lines' direction into the settings konkContextL,
  // konkContextR and concordanceDirection.
  void keepSettings(Settings& settings) const;
  void QueryDialog();   // opens the query builder, or gives the open one the focus
  void query_machen();  // builds the builder's expression and searches it
  // Opens the context menu at a screen position and returns it; it deletes itself when closed.
  QMenu* KonkTabPopup(const QPoint& globalPos);
  // The selected rows of the list as shown, in list order, one per line.
  QString concordanceSelectionText() const;
  // The row of the list's focus line; -1 when none is focused.
  int focusedRow() const;
  // The line of the focus row; none when no row is focused.
  std::optional<ConcLine> focusedLine() const;
  // The lines the list shows, in its order (what the concordance exports write).
  const std::vector<ConcLine>& lines() const;
  // Empties the list; it then shows no term's lines.
  void clear();
  // Searches an expression with the given options (put into the search field and the check boxes)
  // as zeigKonkordanz does; does nothing while a long operation runs, warns with no corpus.
  void searchQuery(const QString& expression, HitBounds bounds, bool ignoreCase);
  // Shows the lines of a collocate of the list that options made, one for each pair of node and
  // collocate tokens counted in its O (Korpus::getCollocateConc), with the tab's widths and sort:
  // a long operation on the session's worker, failing, stopping and showing as zeigKonkordanz. The
  // search field then names collocate, node and window, and whole tokens and the case option show
  // those of the list; searching that text again remakes these lines, any other text is searched
  // as typed. Does nothing while a long operation runs, warns with no corpus.
  void showCollocateLines(const CollocateOptions& options, const QString& collocate);
  // Makes the tab current and puts the focus into the search field, its text selected.
  void focusSearchField();

 signals:
  // The list asks for the citation of its focus row (a double click, the context menu).
  void citationRequested();

 private:
  bool haveCorpus();  // warns and returns false with no corpus
  // Lays the rows out for the lines' direction: the hit column, the list's width, and the
  // horizontal scrolling that shows the hits.
  void arrangeLines();
  // A collocate of a list and the options of that list.
  struct CollocateLinesSearch {
    CollocateOptions options;
    std::string collocate;
  };
  // The search of term, or the lines of collocate when there is one (term then names it);
  // fieldBefore is what the search field held before the command.
  void searchConcordance(const QString& term, const QString& fieldBefore,
                         std::optional<CollocateLinesSearch> collocate = std::nullopt);

  CorpusSession& session_;
  const TabServices& services_;
  std::optional<QString> shownTerm_;  // the term whose lines the list shows; none when emptied
  std::optional<CollocateLinesSearch> shownCollocate_;  // when they are a collocate's lines
};

}  // namespace quillory
