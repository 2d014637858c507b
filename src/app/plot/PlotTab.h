// PlotTab: the dispersion plot tab of the main window: the search expression with the
// concordance's options, whether every text gets a strip, the plot in a scroll area and its
// exports (the picture as PNG or SVG, the figures as tab-separated text).
//
// It reaches the open corpus through the session and the catalogue, the dialogs, the settings and
// the status bar through the window's services; both and the page must outlive it. Its commands
// report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>

#include "corpus/analysis/DispersionPlot.h"
#include "corpus/search/Citation.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPoint;
class QScrollArea;
class QWidget;

namespace quillory {

class CorpusSession;
struct TabServices;
class PlotView;

class PlotTab : public QObject {
  Q_OBJECT

 public:
  PlotTab(CorpusSession& session, const TabServices& services, QWidget* page, QObject* parent);

  QLineEdit* expression;
  QCheckBox* wholeWord;
  QCheckBox* wholeTokens;  // never ticked together with wholeWord
  QCheckBox* ignoreCase;
  QCheckBox* allTexts;  // a strip for every text, not only for those with hits
  QScrollArea* scroll;
  PlotView* view;

  // Draws the plot of the expression with the options above, computed as a long operation on the
  // session's worker; a stop or a failure keeps the shown plot. Warns when no corpus is open or the
  // expression is empty; an expression that does not compile gives the concordance's message.
  void makePlot();
  // Empties the plot (the corpus has changed): no mark is left to point at or click.
  void clear();
  // Finds the citation of a hit of the shown plot and hands it on (citationFound); warns when the
  // store fails. Does nothing while a long operation runs, with no corpus or no such strip.
  void showCitation(std::size_t strip, std::size_t hit);
  // Write the shown plot to a file the user names, atomically: the picture as PNG or SVG, the
  // figures as "path, tokens, hits, per_1000, positions" lines, tab-separated.
  void exportPng();
  void exportSvg();
  void exportFigures();
  // The figures of the shown plot as exportFigures writes them, the lines joined by line feeds;
  // empty when no plot is shown.
  QString copyFigures() const;
  QMenu* popup(const QPoint& globalPos);

 signals:
  // The citation of a hit, for the citation tab to show.
  void citationFound(const Citation& citation);

 private:
  void exportPicture(const char* suffix);

  CorpusSession& session_;
  const TabServices& services_;
  PlotOptions shownOptions_;  // of the plot shown
};

}  // namespace quillory
