// drawPlotPictures for a quillory-cli built without the desktop program's painter.
#include "base/Error.h"
#include "cli/PlotPicture.h"

namespace quillory::cli {

void drawPlotPictures(const std::vector<PlotStrip>&, const PlotOptions&,
                      const std::vector<PictureFile>& files) {
  if (files.empty()) return;
  throw Error("This quillory-cli was built without the desktop program and cannot draw \"" +
              files.front().path + "\".");
}

}  // namespace quillory::cli
