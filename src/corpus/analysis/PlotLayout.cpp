/*
 * Turns strip and hit numbers into rectangles and mark positions, and a point back into a strip
 * and hit. Nothing is cached: barRect() derives the bar from the geometry, markX() places a hit
 * inside it, and hitAt() searches over the same markX() values, so that finding and placing agree.
 * The two text functions are static and need no layout.
 */
#include "corpus/analysis/PlotLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/EscapedPath.h"

namespace quillory {

PlotLayout::PlotLayout(const std::vector<PlotStrip>& strips, const PlotGeometry& geometry)
    : strips_(strips), geometry_(geometry) {}

double PlotLayout::height() const {
  return 2 * geometry_.margin + static_cast<double>(strips_.size()) * geometry_.rowHeight;
}

PlotRect PlotLayout::labelRect(std::size_t strip) const {
  const double y = geometry_.margin + static_cast<double>(strip) * geometry_.rowHeight;
  return {geometry_.margin, y, geometry_.labelWidth, geometry_.barHeight};
}

PlotRect PlotLayout::figuresRect(std::size_t strip) const {
  const double x = 2 * geometry_.margin + geometry_.labelWidth;
  const double y = geometry_.margin + static_cast<double>(strip) * geometry_.rowHeight;
  return {x, y, geometry_.figuresWidth, geometry_.barHeight};
}

PlotRect PlotLayout::barRect(std::size_t strip) const {
  const double x = 3 * geometry_.margin + geometry_.labelWidth + geometry_.figuresWidth;
  const double y = geometry_.margin + static_cast<double>(strip) * geometry_.rowHeight;
  // With the default geometry x is 24 + 300 + 290 = 614, so the bar is 900 - 8 - 614 = 278 pixels
  // wide.
  const double width = std::max(1.0, std::floor(geometry_.width - geometry_.margin - x));
  return {x, y, width, geometry_.barHeight};
}

double PlotLayout::markX(std::size_t strip, std::size_t hit) const {
  const PlotRect bar = barRect(strip);
  const double offset = std::floor(strips_[strip].position(hit) * bar.width);
  // A position of 1.0 in a 278-pixel bar would give offset 278, just past its end; the cap makes
  // it 277.
  return bar.x + std::min(offset, bar.width - 1);
}

std::pair<std::size_t, std::size_t> PlotLayout::rowsBetween(double top, double bottom) const {
  const auto row = [this](double y) {
    const double r = std::floor((y - geometry_.margin) / geometry_.rowHeight);
    // Clamped before the cast, because converting a negative double to size_t is undefined. With
    // the default geometry y = 0 gives row -1, which becomes 0.
    return static_cast<std::size_t>(std::clamp(r, 0.0, static_cast<double>(strips_.size())));
  };
  const std::size_t first = row(top);
  // One past the row of bottom, at most the number of strips and never below first, so a caller's
  // loop over the pair always ends.
  const std::size_t last = std::max(first, std::min(strips_.size(), row(bottom) + 1));
  return {first, bottom > top ? last : first};
}

std::optional<std::pair<std::size_t, std::size_t>> PlotLayout::hitAt(double x, double y,
                                                                     double reach) const {
  const auto [first, last] = rowsBetween(y, y + 1);
  for (std::size_t strip = first; strip < last; ++strip) {
    const PlotRect bar = barRect(strip);
    // The row range goes by whole rows, so a point in the gap below a bar is rejected here.
    if (y < bar.y || y >= bar.y + bar.height) continue;
    // Marks are ascending with the hits: look at the two around x only.
    std::size_t after = 0;
    // Binary search for the first hit whose mark centre (markX + 0.5) is not left of x; after
    // equals the number of hits when there is none.
    for (std::size_t end = strips_[strip].hits.size(); after < end;) {
      const std::size_t middle = after + (end - after) / 2;
      if (markX(strip, middle) + 0.5 < x)
        after = middle + 1;
      else
        end = middle;
    }
    std::optional<std::pair<std::size_t, std::size_t>> nearest;
    double distance = reach;
    for (std::size_t i = after > 0 ? after - 1 : 0; i <= after; ++i) {
      if (i >= strips_[strip].hits.size()) break;
      const double d = std::abs(markX(strip, i) + 0.5 - x);
      // Starting from reach, this accepts a mark exactly that far away; of two equally near marks
      // the later hit wins.
      if (d <= distance) {
        distance = d;
        nearest = std::pair{strip, i};
      }
    }
    return nearest;
  }
  return std::nullopt;
}

std::string PlotLayout::title(const PlotOptions& options) {
  std::string shown;
  // Each option brings its own trailing comma, since the part about the texts always follows.
  if (options.bounds == HitBounds::kWholeWords) shown += "whole words, ";
  if (options.bounds == HitBounds::kWholeTokens) shown += "whole tokens, ";
  if (options.ignoreCase) shown += "ignoring case, ";
  shown += options.texts == PlotTexts::kAll ? "all texts" : "texts with hits";
  return "Search: " + escapedPath(options.expression) + " (" + shown + ")";
}

std::string PlotLayout::figures(const PlotStrip& strip) {
  std::string perThousand = "-";
  if (const auto rate = strip.hitsPerThousand()) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", *rate);
    perThousand = buffer;
  }
  return std::to_string(strip.tokens) + " tokens, " + std::to_string(strip.hits.size()) +
         (strip.hits.size() == 1 ? " hit, " : " hits, ") + perThousand + " per 1,000";
}

}  // namespace quillory
