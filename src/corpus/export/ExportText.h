// The texts that the exports and quillory-cli write for the results of the store. Every form and
// path in them is written with the escapes of escapedPath (EscapedPath.h) and every context with
// those of textWithEscapedControls, so that no field holds a tab, a line break or another control
// character of its own.
#pragma once

#include <string>
#include <vector>

#include "corpus/Korpus.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/Ngrams.h"

namespace quillory {

// "form<TAB>count", without a line end.
std::string freqExportLine(const FreqEntry& entry);

// links, markL, treffer, markR and rechts joined, with every run of white space (WhiteSpace.h)
// made one space and none left at either end, then the other control characters escaped
// (textWithEscapedControls; backslashes stay as they are). The hit keeps its letters.
std::string concExportText(const ConcLine& line, const std::string& markL,
                           const std::string& markR);
// Appends concExportText(line, markL, markR) to out.
void appendConcExportText(const ConcLine& line, const std::string& markL, const std::string& markR,
                          std::string& out);

// The export text, a tab and the line's pfad, without a line end.
std::string concExportLine(const ConcLine& line, const std::string& markL,
                           const std::string& markR);

// The columns of a collocate list: "form", "O", "O_L", "O_R", "f_c", "E", "MI", "MI3", "T", "z",
// "logDice", "LL".
const std::vector<std::string>& collocateColumns();

// The fields of one collocate in the order of collocateColumns(): counts as whole numbers, every
// real number with exactly four decimals ("%.4f"), an undefined LL as "-".
std::vector<std::string> collocateFields(const Collocate& collocate);

// The fields of collocateFields joined by tabs, without a line end; collocateColumns() joined the
// same way is the header line.
std::string collocateExportLine(const Collocate& collocate);
std::string collocateExportHeader();

// "ngram<TAB>freq<TAB>range", without a line end.
std::string ngramExportLine(const Ngram& ngram);

}  // namespace quillory
