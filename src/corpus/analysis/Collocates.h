// Collocates: the forms that stand near the tokens of a node expression, with the usual
// association measures.
//
// For the node tokens (the tokens whose form the node expression matches wholly; ignoring case
// when folding) every token within `left` positions before and `right` positions after it in its
// text counts once for its form; windows are cut at the edges of the text, overlapping windows
// count every time, and a node token in another node token's window counts there too. With
// folding every form is grouped by its full Unicode lower-case form.
//
//   f_n  number of node tokens            S    window positions, summed over the node tokens
//   O    window positions holding c (O_L left of the node, O_R right)
//   f_c  corpus frequency of c            N    tokens of the corpus       E = S * f_c / N
//   MI = log2(O/E)  MI3 = log2(O^3/E)  T = (O-E)/sqrt(O)  z = (O-E)/sqrt(E)
//   logDice = 14 + log2(2 O / (f_n + f_c))
//   LL: log-likelihood of the 2x2 table O11 = O, O12 = S-O, O21 = f_c-O, O22 = N-S-f_c+O with
//   E_ij = row_i * column_j / N: 2 * sum of O_ij ln(O_ij/E_ij) over the cells with O_ij > 0 (in
//   that order), negated when O < E; undefined (none) when a cell is negative, which overlapping
//   windows can cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "corpus/analysis/TokenIndex.h"
#include "corpus/store/Progress.h"

namespace quillory {

enum class CollocateMeasure { kObserved, kMI, kMI3, kT, kZ, kLogDice, kLogLikelihood };

struct CollocateOptions {
  std::string node;  // an expression of the concordance's search language
  int left = 5;      // window, 0 to 50 tokens each side, not both 0
  int right = 5;
  bool fold = false;
  std::int64_t minObserved = 2;        // O at least this
  std::int64_t minFrequency = 2;       // f_c at least this
  std::vector<std::string> stopForms;  // never reported; folded here when fold is on
  CollocateMeasure sortBy = CollocateMeasure::kLogLikelihood;
};

struct CollocateMeasures {
  double expected = 0;  // E
  double mi = 0, mi3 = 0, t = 0, z = 0, logDice = 0;
  std::optional<double> logLikelihood;  // none where LL is undefined
};

// The measures of one collocate from its counts (see above). Expects o, fc, fn, s, n > 0.
CollocateMeasures collocateMeasures(std::int64_t o, std::int64_t fc, std::int64_t fn,
                                    std::int64_t s, std::int64_t n);

struct Collocate {
  std::string form;
  std::int64_t observed = 0, observedLeft = 0, observedRight = 0;
  std::int64_t frequency = 0;  // f_c
  CollocateMeasures measures;
};

struct CollocateResult {
  std::int64_t nodeTokens = 0;        // f_n
  std::int64_t windowPositions = 0;   // S
  std::int64_t corpusTokens = 0;      // N
  std::vector<Collocate> collocates;  // filtered and ordered
};

// Throws quillory::Error for a window out of range (0 to 50 tokens each side, not both 0).
void checkCollocateWindow(const CollocateOptions& options);

// The stop forms as the collocates are compared with them: lower-cased when folding.
std::unordered_set<std::string> stopFormsOf(const CollocateOptions& options);

// The collocates of options.node in the index, those with O and f_c at their minimums and not in
// the stop list, ordered by options.sortBy (sortCollocates). A node that matches no token gives
// no collocates and f_n = 0: not an error. Throws quillory::Error for a window out of range and,
// naming the position, for a node that does not compile; throws Error with ErrorKind::Stopped when
// progress (which may be null) asks to stop.
CollocateResult findCollocates(const TokenIndex& index, const CollocateOptions& options,
                               Progress* progress);

// Orders collocates by measure, descending (an undefined LL after every number), then by O
// descending, then by form in the alphabetical order of the word list (wordListRanks, in the
// collation locale of the environment). Throws quillory::Error only when ICU fails.
void sortCollocates(std::vector<Collocate>& collocates, CollocateMeasure measure);

// The forms of a stop list file: UTF-8 (a byte-order mark at the start is skipped), one form per
// line, line ends LF or CRLF, empty lines ignored. Throws quillory::Error naming the file when it
// cannot be read or is not UTF-8.
std::vector<std::string> readStopList(const std::string& path);

}  // namespace quillory
