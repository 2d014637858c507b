// PlotLayout: where the parts of a dispersion plot (DispersionPlot.h) go on a surface of a given
// width, in device-independent pixels, for every painter of it (the desktop program's view, the
// PNG and SVG files of quillory-cli) and for finding the hit under the mouse.
//
// The picture is one row per strip, top to bottom: the text's path, its figures (figures()) and
// the strip itself, a bar as wide as the rest, with a thin vertical mark at every hit. Mark
// positions are rounded to whole pixels so that marks stay crisp at any width.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corpus/analysis/DispersionPlot.h"

namespace quillory {

struct PlotRect {
  double x = 0, y = 0, width = 0, height = 0;
};

struct PlotGeometry {
  double width = 900;         // of the whole picture
  double rowHeight = 22;      // of one row: strip and the gap below it
  double barHeight = 14;      // of the strip's bar
  double labelWidth = 300;    // of the column of paths
  double figuresWidth = 290;  // of the column of figures
  double margin = 8;          // around the picture and between label and bar
};

class PlotLayout {
 public:
  // Keeps a reference to strips, which must outlive the layout. A width too small for the two
  // columns leaves the bars 1 pixel wide.
  PlotLayout(const std::vector<PlotStrip>& strips, const PlotGeometry& geometry);

  double width() const { return geometry_.width; }
  double height() const;
  const std::vector<PlotStrip>& strips() const { return strips_; }

  PlotRect labelRect(std::size_t strip) const;
  PlotRect figuresRect(std::size_t strip) const;
  PlotRect barRect(std::size_t strip) const;
  // The x of the mark of hit `hit` of strip `strip`: a whole pixel inside the bar.
  double markX(std::size_t strip, std::size_t hit) const;
  // The strips whose rows meet [top, bottom): (first, one past the last).
  std::pair<std::size_t, std::size_t> rowsBetween(double top, double bottom) const;
  // The strip and hit whose mark lies nearest to (x, y) in that strip's bar, within `reach`
  // pixels to either side; none when there is none.
  std::optional<std::pair<std::size_t, std::size_t>> hitAt(double x, double y,
                                                           double reach = 2) const;

  // "T tokens, H hits, R per 1,000" ("1 hit" for one; R with four decimals, "-" for a text
  // without tokens).
  static std::string figures(const PlotStrip& strip);
  // The title of a picture of the plot, in the language of figures(): the search and its options,
  // as "Search: EXPRESSION (whole words, ignoring case, texts with hits)", naming only the options
  // that are on, and "all texts" instead of "texts with hits". The expression is written with
  // its control characters escaped (escapedPath), so that the title can go into any picture.
  static std::string title(const PlotOptions& options);

 private:
  const std::vector<PlotStrip>& strips_;
  PlotGeometry geometry_;
};

}  // namespace quillory
