// The dispersion plot tab of the GUI: the search and its options, the plot and its exports.
#include "app/PlotTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "app/BoundsBoxes.h"
#include "app/CitationTab.h"
#include "app/CorpusSession.h"
#include "app/Gui.h"
#include "app/PlotView.h"
#include "app/Worker.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/DispersionPlot.h"
#include "widgets/DispersionPlotPainter.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// A citation width setting as a whole number; the default width for any other text.
std::int64_t citationWidth(const std::string& setting) {
  // " 80 " gives 80, while "80.5" and a number too large for 64 bits both give 500, because
  // toLongLong then reports failure through isNumber.
  bool isNumber = false;
  const qlonglong width = QString::fromStdString(setting).trimmed().toLongLong(&isNumber);
  return isNumber ? width : 500;
}

}  // namespace

// Fills the given page with widgets. The page owns the widgets, while this object is a child of
// the GUI, so every slot here can reach the session, the settings and the status bar through gui_.
PlotTab::PlotTab(GUI& gui, QWidget* page) : QObject(&gui), gui_(gui) {
  page->setObjectName("plottab");
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(gui_.text("PLexpression"), page));
  expression = new QLineEdit(page);
  connect(expression, &QLineEdit::returnPressed, this, [this] { makePlot(); });
  searchRow->addWidget(expression, 1);
  wholeWord = new QCheckBox(gui_.text("CTganzWort"), page);
  wholeTokens = new QCheckBox(gui_.text("CTganzToken"), page);
  excludeEachOther(wholeWord, wholeTokens);
  ignoreCase = new QCheckBox(gui_.text("CTignGross"), page);
  allTexts = new QCheckBox(gui_.text("PLallTexts"), page);
  searchRow->addWidget(wholeWord);
  searchRow->addWidget(wholeTokens);
  searchRow->addWidget(ignoreCase);
  searchRow->addWidget(allTexts);
  auto* draw = new QPushButton(gui_.text("PLdraw"), page);
  connect(draw, &QPushButton::clicked, this, [this] { makePlot(); });
  searchRow->addWidget(draw);

  auto* exportRow = new QHBoxLayout;
  auto* help = new QLabel(gui_.text("PLhelp"), page);
  help->setWordWrap(true);  // beside the export buttons it is wider than a small window
  exportRow->addWidget(help, 1);
  for (const auto& [key, command] :
       {std::pair<const char*, void (PlotTab::*)()>{"PLexportPng", &PlotTab::exportPng},
        {"PLexportSvg", &PlotTab::exportSvg},
        {"PLexportFigures", &PlotTab::exportFigures}}) {
    auto* button = new QPushButton(gui_.text(key), page);
    // The init capture copies the member pointer into the slot. The list the loop walks is a
    // temporary that is gone by the time a button is clicked.
    connect(button, &QPushButton::clicked, this, [this, command = command] { (this->*command)(); });
    exportRow->addWidget(button);
  }

  view = new PlotView(page);
  // Hits are counted from 0 in the strip but from 1 for the reader: hit 0 of 12 is shown as number
  // 1 of 12, followed by the value stored for that hit.
  view->describeHit = [this](const PlotStrip& strip, std::size_t hit) {
    return gui_.catalogue().format("PLhitTip",
                                   {strip.path, hit + 1, strip.hits.size(), strip.hits[hit]});
  };
  connect(view, &PlotView::hitClicked, this,
          [this](std::size_t strip, std::size_t hit) { showCitation(strip, hit); });
  scroll = new QScrollArea(page);
  // The plot takes the width of the scroll area, which fits with the horizontal bar being off; the
  // strips scroll vertically.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(view);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(5, 5, 5, 5);
  column->addLayout(searchRow);
  column->addLayout(exportRow);
  column->addWidget(scroll, 1);
}

// Reads the boxes into a PlotOptions value, computes the strips as a long operation and shows them
// in its completion step. Without a corpus or an expression it warns and leaves the present plot
// alone.
void PlotTab::makePlot() {
  gui_.session().runsExclusively([this] {
    if (!gui_.session().korpus()) {
      gui_.warnError(gui_.text("ErrNoKorp"));
      return;
    }
    if (expression->text().isEmpty()) {
      gui_.warnError(gui_.text("PLnoExpression"));
      return;
    }
    PlotOptions options;
    options.expression = expression->text().toStdString();
    options.bounds = boundsOf(wholeWord, wholeTokens);
    options.ignoreCase = ignoreCase->isChecked();
    options.texts = allTexts->isChecked() ? PlotTexts::kAll : PlotTexts::kWithHits;
    // Shared by both steps below: the first fills the vector and the second empties it into the
    // view, so it has to live on after this function returns.
    auto strips = std::make_shared<std::vector<PlotStrip>>();
    Korpus& korpus = *gui_.session().korpus();
    Progress* progress = &gui_.session().worker();
    gui_.status->set(gui_.text("PLworking"));
    gui_.session().runLongOperation(
        [&korpus, options, strips, progress] {
          *strips = computeDispersionPlot(korpus, options, progress);
        },
        [this, options, strips](std::exception_ptr failure) {
          // Leaving here on a failure keeps the earlier strips together with their own options.
          if (gui_.session().showsFailureOfAnalysis(failure)) return;
          // The options are stored with the strips they produced. Citations and the picture title
          // read shownOptions_, not the boxes, which the user may have changed since the search.
          shownOptions_ = options;
          view->setStrips(std::move(*strips));
          scroll->verticalScrollBar()->setValue(0);
          gui_.showTab(Tab::Plot);
          std::size_t hits = 0;
          // Counted from the view, since the strips were moved out of the shared vector just
          // above. Strips with 3, 0 and 4 hits give 7.
          for (const PlotStrip& strip : view->strips()) hits += strip.hits.size();
          gui_.status->set(gui_.catalogue().format("StatusTreffer", {hits}));
        });
  });
}

// Strips and options are reset as a pair, so that no title or citation can refer to a search whose
// strips are gone.
void PlotTab::clear() {
  view->setStrips({});
  shownOptions_ = PlotOptions();
}

// Cites a clicked hit using the options of the shown plot. The two context widths are read from
// the settings at each click, so a changed width takes effect without drawing the plot again.
void PlotTab::showCitation(std::size_t strip, std::size_t hit) {
  gui_.session().runsExclusively([this, strip, hit] {
    // The strip number is checked against the strips held now, because an index from an earlier
    // plot may lie beyond the end of a shorter or cleared one.
    if (!gui_.session().korpus() || strip >= view->strips().size()) return;
    try {
      gui_.citationTab().showCitation(citeHit(*gui_.session().korpus(), shownOptions_,
                                              view->strips()[strip], hit,
                                              citationWidth(gui_.settings().get("zitContextL")),
                                              citationWidth(gui_.settings().get("zitContextR"))));
    } catch (const std::exception& error) {
      gui_.warnError(QString::fromStdString(error.what()));
    }
  });
}

// The suffix both chooses the painter and becomes the file extension: "png" gives a PNG, any other
// value an SVG. The picture is painted before saveExport is called, so a painting error ends in a
// warning and no export.
void PlotTab::exportPicture(const char* suffix) {
  gui_.session().runsExclusively([this, suffix] {
    QByteArray picture;
    try {
      const QString title = QString::fromStdString(PlotLayout::title(shownOptions_));
      const std::vector<PlotStrip> labelled = withEscapedPaths(view->strips());
      // Wrapping the suffix in a string_view compares its characters; == on two char pointers
      // would compare addresses.
      picture = std::string_view(suffix) == "png" ? DispersionPlotPainter::png(labelled, title)
                                                  : DispersionPlotPainter::svg(labelled, title);
    } catch (const std::exception& error) {
      gui_.warnError(QString::fromStdString(error.what()));
      return;
    }
    // toStdString copies by length, so zero bytes inside a PNG are kept.
    gui_.saveExport(suffix, picture.toStdString(), "PLexported");
  });
}

void PlotTab::exportPng() { exportPicture("png"); }
void PlotTab::exportSvg() { exportPicture("svg"); }

void PlotTab::exportFigures() {
  gui_.session().runsExclusively([this] {
    std::string content;
    // Each strip gives one line with its own line break, the last one included; a plot without
    // strips gives empty content.
    for (const PlotStrip& strip : view->strips()) content += figureLine(strip) + '\n';
    gui_.saveExport("tsv", content, "PLexported");
  });
}

// Uses the same lines as exportFigures, but joined, so the last line has no line break after it.
QString PlotTab::copyFigures() const {
  QStringList lines;
  for (const PlotStrip& strip : view->strips()) lines << QString::fromStdString(figureLine(strip));
  return lines.join('\n');
}

// Offers the three exports under the same catalogue keys as the buttons, so a new export needs an
// entry both here and in the constructor's list.
QMenu* PlotTab::popup(const QPoint& globalPos) {
  return gui_.popupMenu(globalPos, {{"PLexportPng", [this] { exportPng(); }},
                                    {"PLexportSvg", [this] { exportSvg(); }},
                                    {"PLexportFigures", [this] { exportFigures(); }}});
}

}  // namespace quillory
