// The dispersion plot tab of the GUI: the search and its options, the plot and its exports.
#include "app/plot/PlotTab.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/TabServices.h"
#include "app/concordance/BoundsBoxes.h"
#include "app/plot/PlotView.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/DispersionPlot.h"
#include "settings/Settings.h"
#include "widgets/DispersionPlotPainter.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// A citation width setting as a whole number; the default width for any other text.
std::int64_t citationWidth(const std::string& setting) {
  bool isNumber = false;
  // The conversion clears isNumber for empty text, other characters and values too large for
  // qlonglong: " 80 " gives 80, while "12.5" and "" give 500.
  const qlonglong width = QString::fromStdString(setting).trimmed().toLongLong(&isNumber);
  return isNumber ? width : 500;
}

}  // namespace

// Builds the tab's widgets as children of page, which therefore owns them; the tab only keeps
// pointers. The connections name this as their context, so they end when the tab is destroyed.
PlotTab::PlotTab(CorpusSession& session, const TabServices& services, QWidget* page,
                 QObject* parent)
    : QObject(parent), session_(session), services_(services) {
  page->setObjectName("plottab");
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(services_.text("PLexpression"), page));
  expression = new QLineEdit(page);
  connect(expression, &QLineEdit::returnPressed, this, [this] { makePlot(); });
  searchRow->addWidget(expression, 1);
  wholeWord = new QCheckBox(services_.text("CTganzWort"), page);
  wholeTokens = new QCheckBox(services_.text("CTganzToken"), page);
  excludeEachOther(wholeWord, wholeTokens);
  ignoreCase = new QCheckBox(services_.text("CTignGross"), page);
  allTexts = new QCheckBox(services_.text("PLallTexts"), page);
  searchRow->addWidget(wholeWord);
  searchRow->addWidget(wholeTokens);
  searchRow->addWidget(ignoreCase);
  searchRow->addWidget(allTexts);
  auto* draw = new QPushButton(services_.text("PLdraw"), page);
  connect(draw, &QPushButton::clicked, this, [this] { makePlot(); });
  searchRow->addWidget(draw);

  auto* exportRow = new QHBoxLayout;
  auto* help = new QLabel(services_.text("PLhelp"), page);
  help->setWordWrap(true);  // beside the export buttons it is wider than a small window
  exportRow->addWidget(help, 1);
  // The first entry spells out the pair's type so that the later ones can be plain braces. Each
  // label key stands beside the method its button runs.
  for (const auto& [key, command] :
       {std::pair<const char*, void (PlotTab::*)()>{"PLexportPng", &PlotTab::exportPng},
        {"PLexportSvg", &PlotTab::exportSvg},
        {"PLexportFigures", &PlotTab::exportFigures}}) {
    auto* button = new QPushButton(services_.text(key), page);
    // The init-capture copies the member pointer out of the structured binding, so each button
    // keeps its own command after the loop has moved on.
    connect(button, &QPushButton::clicked, this, [this, command = command] { (this->*command)(); });
    exportRow->addWidget(button);
  }

  view = new PlotView(page);
  // Hits count from 0 in the strip but from 1 in the tip: index 0 of 3 hits is shown as 1 and 3,
  // followed by the hit's position.
  view->describeHit = [this](const PlotStrip& strip, std::size_t hit) {
    return services_.catalogue.format("PLhitTip",
                                      {strip.path, hit + 1, strip.hits.size(), strip.hits[hit]});
  };
  connect(view, &PlotView::hitClicked, this,
          [this](std::size_t strip, std::size_t hit) { showCitation(strip, hit); });
  scroll = new QScrollArea(page);
  // The scroll area gives the view its own width, and the view's minimum height makes it scroll
  // vertically. The plot always fits across, so no horizontal bar is needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(view);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(5, 5, 5, 5);
  column->addLayout(searchRow);
  column->addLayout(exportRow);
  column->addWidget(scroll, 1);
}

void PlotTab::makePlot() {
  session_.runsExclusively([this] {
    if (!session_.korpus()) {
      services_.warnError(services_.text("ErrNoKorp"));
      return;
    }
    if (expression->text().isEmpty()) {
      services_.warnError(services_.text("PLnoExpression"));
      return;
    }
    // The options are read from the widgets here and copied into both callbacks, so the worker
    // touches no widget and later edits in the boxes cannot change a running plot.
    PlotOptions options;
    options.expression = expression->text().toStdString();
    options.bounds = boundsOf(wholeWord, wholeTokens);
    options.ignoreCase = ignoreCase->isChecked();
    options.texts = allTexts->isChecked() ? PlotTexts::kAll : PlotTexts::kWithHits;
    // Shared by the two callbacks: the analysis fills it and the completion takes the strips out.
    // The view keeps its old strips until then.
    auto strips = std::make_shared<std::vector<PlotStrip>>();
    services_.status.set(services_.text("PLworking"));
    session_.runAnalysis(
        [options, strips](Korpus& korpus, TokenIndexCache&, Progress& progress) {
          *strips = computeDispersionPlot(korpus, options, &progress);
        },
        [this, options, strips](std::exception_ptr failure) {
          // Returning before anything is assigned keeps the shown strips and their options
          // together.
          if (session_.showsFailureOfAnalysis(failure)) return;
          // Citations and picture titles use these options, not the current state of the boxes, so
          // they must change together with the strips.
          shownOptions_ = options;
          view->setStrips(std::move(*strips));
          scroll->verticalScrollBar()->setValue(0);
          services_.showTab(Tab::Plot);
          // Strips without hits add nothing: strips with 4, 0 and 2 hits report 6.
          std::size_t hits = 0;
          for (const PlotStrip& strip : view->strips()) hits += strip.hits.size();
          services_.status.set(services_.catalogue.format("StatusTreffer", {hits}));
        });
  });
}

void PlotTab::clear() {
  // Strips and options are reset as a pair, as makePlot sets them.
  view->setStrips({});
  shownOptions_ = PlotOptions();
}

void PlotTab::showCitation(std::size_t strip, std::size_t hit) {
  session_.runsExclusively([this, strip, hit] {
    // The strip index comes from outside, so it is checked against the strips shown now; after
    // clear() every index is refused.
    if (!session_.korpus() || strip >= view->strips().size()) return;
    try {
      // The hit is cited with the options its plot was made with. The widths are read at each
      // call, so a changed setting applies from the next click without a new plot.
      emit citationFound(citeHit(*session_.korpus(), shownOptions_, view->strips()[strip], hit,
                                 citationWidth(services_.settings.get("zitContextL")),
                                 citationWidth(services_.settings.get("zitContextR"))));
    } catch (const std::exception& error) {
      services_.warnError(QString::fromStdString(error.what()));
    }
  });
}

// The suffix both selects the painter's format, with SVG for anything but "png", and is passed on
// to saveExport. The picture is complete before saving starts, so a failure while drawing never
// reaches saveExport.
void PlotTab::exportPicture(const char* suffix) {
  session_.runsExclusively([this, suffix] {
    QByteArray picture;
    try {
      const QString title = QString::fromStdString(PlotLayout::title(shownOptions_));
      // The escaped paths go into a separate list; the view's strips keep the real ones.
      const std::vector<PlotStrip> labelled = withEscapedPaths(view->strips());
      picture = std::string_view(suffix) == "png" ? DispersionPlotPainter::png(labelled, title)
                                                  : DispersionPlotPainter::svg(labelled, title);
    } catch (const std::exception& error) {
      services_.warnError(QString::fromStdString(error.what()));
      return;
    }
    // toStdString copies by length, so zero bytes inside a PNG survive.
    services_.saveExport(suffix, picture.toStdString(), "PLexported");
  });
}

void PlotTab::exportPng() { exportPicture("png"); }
void PlotTab::exportSvg() { exportPicture("svg"); }

void PlotTab::exportFigures() {
  session_.runsExclusively([this] {
    std::string content;
    // Every line ends in a line feed, the last one too, and no header line is written.
    for (const PlotStrip& strip : view->strips()) content += figureLine(strip) + '\n';
    services_.saveExport("tsv", content, "PLexported");
  });
}

// Line feeds stand only between the lines here: two strips give one, where exportFigures writes
// two.
QString PlotTab::copyFigures() const {
  QStringList lines;
  for (const PlotStrip& strip : view->strips()) lines << QString::fromStdString(figureLine(strip));
  return lines.join('\n');
}

QMenu* PlotTab::popup(const QPoint& globalPos) {
  // The entries reuse the label keys and methods of the export buttons, so a change to one set
  // belongs in the other.
  return services_.popupMenu(globalPos, {{"PLexportPng", [this] { exportPng(); }},
                                         {"PLexportSvg", [this] { exportSvg(); }},
                                         {"PLexportFigures", [this] { exportFigures(); }}});
}

}  // namespace quillory
