#include "corpus/ExportText.h"

#include "base/WhiteSpace.h"

namespace quillory {

std::string freqExportLine(const FreqEntry& entry) {
  return entry.form + "\t" + std::to_string(entry.freq);
}

std::string concExportText(const ConcLine& line, const std::string& markL,
                           const std::string& markR) {
  return collapseWhiteSpace(line.links + markL + line.treffer + markR + line.rechts);
}

std::string concExportLine(const ConcLine& line, const std::string& markL,
                           const std::string& markR) {
  return concExportText(line, markL, markR) + "\t" + line.pfad;
}

}  // namespace quillory
