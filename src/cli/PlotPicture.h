// Drawing a dispersion plot into picture files for quillory-cli plot --png / --svg. The pictures
// are drawn by the desktop program's painter when quillory-cli is built with it
// (QUILLORY_BUILD_GUI); otherwise drawing throws.
#pragma once

#include <string>
#include <vector>

#include "corpus/analysis/DispersionPlot.h"

namespace quillory::cli {

enum class PictureFormat { kPng, kSvg };

struct PictureFile {
  std::string path;
  PictureFormat format;
};

// Writes the picture of strips, titled with the search and its options (PlotLayout::title), to
// each file in turn, atomically (writeFileAtomically). Throws quillory::Error when one cannot be
// drawn or written; that file is then unchanged (the files before it are written).
void drawPlotPictures(const std::vector<PlotStrip>& strips, const PlotOptions& options,
                      const std::vector<PictureFile>& files);

}  // namespace quillory::cli
