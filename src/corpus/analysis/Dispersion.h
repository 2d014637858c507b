// Dispersion: how evenly each word form is spread over the texts of a corpus.
//
// For a form with frequency f in a corpus of N tokens, over the k texts that hold at least one
// token, text i holding n_i tokens and f_i occurrences of the form:
//   range       = the number of texts with f_i > 0;
//   DP          = 0.5 * sum over the texts, in the order of the corpus list (by path), of
//                 |f_i/f - n_i/N|;
//   DPnorm      = DP / (1 - min_i n_i/N), 0 when k = 1;
//   per million = f * 1e6 / N.
// The texts without the form each add n_i/N to the sum; together they add (N - the sum of n_i
// over the texts with the form) / N, reckoned in whole numbers, so that they cost nothing each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/Korpus.h"
#include "corpus/analysis/FormCounts.h"
#include "corpus/analysis/FormTable.h"
#include "corpus/store/Progress.h"
#include "corpus/store/WordCounts.h"

namespace quillory {

struct DispersionOptions {
  FormCase formCase = FormCase::kExact;
};

struct DispersionMeasures {
  std::int64_t frequency = 0;  // f
  std::int64_t range = 0;
  double dp = 0;
  double dpNorm = 0;
  double perMillion = 0;
};

class DispersionTable {
 public:
  // The measures of form (folded, when the table was computed with folding); null for a form the
  // corpus does not hold.
  const DispersionMeasures* find(std::string_view form) const;
  std::size_t size() const { return measures_.size(); }
  // Calls visit(form, measures) for every form, in no particular order.
  template <typename Visit>
  void forEach(Visit visit) const {
    for (std::uint32_t id = 0; id < measures_.size(); ++id) visit(forms_.form(id), measures_[id]);
  }
  std::int64_t tokens() const { return tokens_; }  // N
  std::int64_t texts() const { return texts_; }    // k
  FormCase formCase() const { return formCase_; }
  // The memory limit of the store whose measures these are (Korpus::memoryLimit), which
  // frequencyListOf keeps to.
  std::uint64_t memoryLimit() const { return memoryLimit_; }

 private:
  friend DispersionTable computeDispersion(Korpus&, const DispersionOptions&, Progress*);
  // computeDispersion within its memory account.
  static DispersionTable measured(Korpus& korpus, const DispersionOptions& options,
                                  Progress* progress);
  // The same table from the id stream and the text runs of a valid corpus index
  // (DispersionFromIndex.cpp), within the same account; none when the index is off, missing,
  // stale or damaged, and the token rows are to be read instead.
  static std::optional<DispersionTable> fromIndex(Korpus& korpus, const DispersionOptions& options,
                                                  Progress* progress);
  FormTable forms_;                           // every form (folded, with folding), by id
  std::vector<DispersionMeasures> measures_;  // by the id of the form
  std::int64_t tokens_ = 0;
  std::int64_t texts_ = 0;
  FormCase formCase_ = FormCase::kExact;
  std::uint64_t memoryLimit_ = 0;
};

// The measures of every form of the open corpus, from its valid corpus index when the store may
// use one (Korpus::useIndex), or else by one read of its token rows (TokenRowScan.h:
// a large corpus in two halves at once; the rows are counted on threads of their own, which have
// all ended when this returns or throws). Reports one step per block of rows to progress (which may
// be null) and honours its stopRequested (Error with ErrorKind::Stopped). Throws quillory::Error
// when no corpus is open or the read fails. A token row without a form counts as the empty form; a
// row whose text is not in the text table still counts, as a text of its own after the listed ones.
// Keeps to korpus.memoryLimit: past it, or when the system refuses memory, Error with
// ErrorKind::MemoryLimit.
DispersionTable computeDispersion(Korpus& korpus, const DispersionOptions& options,
                                  Progress* progress = nullptr);

// The frequency list that Korpus::getWordFreq gives for the same corpus, folding (the table's),
// filter (as typed; folded here when the table is), bounds and order, in the collation of the
// environment's locale, made from the table's counts: so that a list with dispersion figures
// needs one read of the token rows only. Keeps to table.memoryLimit() (Error with
// ErrorKind::MemoryLimit past it); throws quillory::Error otherwise only when ICU fails.
std::vector<FreqEntry> frequencyListOf(const DispersionTable& table, FreqOrder order,
                                       const std::string& filter, std::int64_t min,
                                       std::int64_t max);

}  // namespace quillory
