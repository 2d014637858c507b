// DispersionPlot: where the hits of a concordance search lie in each text, for the dispersion
// plot: one strip per text, a mark at every hit.
//
// The hits are exactly the lines the concordance (Korpus::getWordConc) finds for the same
// expression and options. A hit's position is its starting offset in code points in the stored
// text; placed on the strip at that offset divided by the text's length in code points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corpus/search/Citation.h"
#include "corpus/search/HitBounds.h"
#include "corpus/store/Progress.h"

namespace quillory {

class Korpus;

enum class PlotTexts { kWithHits, kAll };

struct PlotOptions {
  std::string expression;
  HitBounds bounds = HitBounds::kAnywhere;
  bool ignoreCase = false;
  PlotTexts texts = PlotTexts::kWithHits;
};

struct PlotStrip {
  std::string path;
  std::int64_t textId = 0;
  std::int64_t tokens = 0;         // the text's token count
  std::int64_t codePoints = 0;     // the stored text's length
  std::vector<std::int64_t> hits;  // starting code-point offsets, ascending

  // Hits per 1,000 tokens; none for a text without tokens.
  std::optional<double> hitsPerThousand() const;
  // Where hit i lies along the text, from 0 (its start) to below 1; 0 in an empty text.
  double position(std::size_t i) const;
};

// The strip's figures as one tab-separated line without line end:
// "path, tokens, hits, per_1000, positions" (per_1000 with four decimals, "-" for a text without
// tokens; positions comma-separated, ascending). The path is escaped (escapedPath).
std::string figureLine(const PlotStrip& strip);

// strips with every path escaped (escapedPath), for a picture: no label then holds a character
// that would break its row or that an SVG document may not hold.
std::vector<PlotStrip> withEscapedPaths(std::vector<PlotStrip> strips);

// The strips of the open corpus, in the order of the corpus list (by path, in code-point order):
// the texts with a hit, or every text with PlotTexts::kAll. Reports one step per text to progress
// (which may be null) and honours its stopRequested (Error with ErrorKind::Stopped). Throws
// quillory::Error for an expression that does not compile (the concordance's message), when no
// corpus is open, and when the database or a search fails. The strips keep to korpus.memoryLimit:
// past it, or when the system refuses memory, Error with ErrorKind::MemoryLimit.
std::vector<PlotStrip> computeDispersionPlot(Korpus& korpus, const PlotOptions& options,
                                             Progress* progress = nullptr);

// The citation of hit `hit` of strip (as computeDispersionPlot made it for options), widened as
// Korpus::getContext widens a concordance line, with the text's path. Throws quillory::Error
// when no corpus is open, the text is gone or has changed so that the hit is no longer there, and
// for what compiling and searching the expression throw.
Citation citeHit(Korpus& korpus, const PlotOptions& options, const PlotStrip& strip,
                 std::size_t hit, std::int64_t contextL, std::int64_t contextR);

}  // namespace quillory
