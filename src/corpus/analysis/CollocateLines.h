// The concordance lines of a collocate, made from the token positions that the collocates count:
// one line for every pair of a node token and a token of the collocate in its window, so that a
// collocate has exactly as many lines as its O.
//
// A line's hit reaches from the first of the two tokens to the end of the other, so that node and
// collocate both stand in it however wide the window and however narrow the contexts; its
// contexts are cut around that span as the concordance cuts them around a hit. Two node tokens of
// the collocate's form in each other's window are two pairs, and give two lines with the same
// span, one for each as the node.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/store/Progress.h"

namespace quillory {

// A node token and a token of a collocate within its window, as positions in
// TokenIndex::tokens().
struct CollocatePair {
  std::size_t node = 0;
  std::size_t collocate = 0;
  bool operator==(const CollocatePair&) const = default;
};

// Every pair that the O of the collocate `form` (as the list shows it: lower-cased when
// options.fold) counts, ordered by node and then by collocate position: O_L pairs with the
// collocate before the node, O_R after it. None for a form of the stop list or of no token,
// whatever the minimums say. Throws what findCollocates throws for the window and the node,
// Error with ErrorKind::Stopped when progress (which may be null) asks to stop, and Error with
// ErrorKind::MemoryLimit when the pairs would pass the limit of the thread's memory account
// (MemoryLimit.h), which they are charged to as they are gathered.
std::vector<CollocatePair> collocatePairs(const TokenIndex& index, const CollocateOptions& options,
                                          std::string_view form, Progress* progress);

}  // namespace quillory
