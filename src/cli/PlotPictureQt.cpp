// drawPlotPictures through the desktop program's painter (DispersionPlotPainter), on Qt's
// offscreen platform: quillory-cli needs no display.
#include <QGuiApplication>

#include "base/AtomicFile.h"
#include "cli/PlotPicture.h"
#include "widgets/DispersionPlotPainter.h"

namespace quillory::cli {

void drawPlotPictures(const std::vector<PlotStrip>& strips, const PlotOptions& options,
                      const std::vector<PictureFile>& files) {
  if (files.empty()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "quillory-cli";
  char* argv[] = {name, nullptr};
  const QGuiApplication application(argc, argv);  // fonts and images need one
  const QString title = QString::fromStdString(PlotLayout::title(options));
  const std::vector<PlotStrip> labelled = withEscapedPaths(strips);
  for (const PictureFile& file : files) {
    const QByteArray bytes = file.format == PictureFormat::kPng
                                 ? DispersionPlotPainter::png(labelled, title)
                                 : DispersionPlotPainter::svg(labelled, title);
    writeFileAtomically(file.path, std::string_view(bytes.constData(), bytes.size()));
  }
}

}  // namespace quillory::cli
