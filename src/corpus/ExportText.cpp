/*
 * Turns frequency entries and concordance lines into tab-separated export text.
 */
#include "corpus/ExportText.h"

#include "base/WhiteSpace.h"

namespace quillory {

std::string freqExportLine(const FreqEntry& entry) {
  return entry.form + "\t" + std::to_string(entry.freq);
}

std::string concExportText(const ConcLine& line, const std::string& markL,
                           const std::string& markR) {
  std::string text;
  text.reserve(line.text().size() + markL.size() + markR.size());
  text.append(line.links()).append(markL).append(line.treffer()).append(markR);
  // Collapsing after joining also merges white space that meets at a seam: "a " before the mark "
  // [" gives "a [".
  return collapseWhiteSpace(text.append(line.rechts()));
}

std::string concExportLine(const ConcLine& line, const std::string& markL,
                           const std::string& markR) {
  // The tab is added after the collapsing, which would otherwise make it a space.
  return concExportText(line, markL, markR).append("\t").append(line.pfad());
}

}  // namespace quillory
