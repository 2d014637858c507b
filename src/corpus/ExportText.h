// The texts that the exports and quillory-cli write for the results of the store.
#pragma once

#include <string>

#include "corpus/Korpus.h"

namespace quillory {

// "form<TAB>count", without a line end.
std::string freqExportLine(const FreqEntry& entry);

// links, markL, treffer, markR and rechts joined, with every run of white space (WhiteSpace.h)
// made one space and none left at either end. The hit keeps its letters.
std::string concExportText(const ConcLine& line, const std::string& markL,
                           const std::string& markR);

// The export text, a tab and the line's pfad, without a line end.
std::string concExportLine(const ConcLine& line, const std::string& markL,
                           const std::string& markR);

}  // namespace quillory
