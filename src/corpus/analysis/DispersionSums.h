// DispersionSums: the sums behind the dispersion measures (Dispersion.h), gathered text by text in
// the order of the corpus list, whatever read of the tokens gives each text's counts. The sums
// over the texts are added in that order, so that two reads of the same corpus give the same
// measures to the last bit.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "corpus/analysis/Dispersion.h"

namespace quillory {

// The place of every text of db in the corpus list (by path), by id, charged to the memory
// account. Throws DatabaseError when the texts cannot be read.
std::unordered_map<std::int64_t, std::uint32_t> listPositions(sqlite3* db);

class DispersionSums {
 public:
  // The bytes each measured form costs here, which the caller charges to its memory account.
  static constexpr std::uint64_t kBytesPerForm = 3 * sizeof(std::int64_t) + sizeof(double) +
                                                 2 * sizeof(std::uint32_t) +
                                                 sizeof(DispersionMeasures);

  // frequency: f of each form, by its id; tokens: N.
  DispersionSums(std::vector<std::int64_t> frequency, std::int64_t tokens)
      : frequency_(std::move(frequency)),
        tokens_(tokens),
        deviation_(frequency_.size(), 0),
        covered_(frequency_.size(), 0),
        range_(frequency_.size(), 0),
        inText_(frequency_.size(), 0) {}

  // `occurrences` more tokens of form in the text being counted.
  void count(std::uint32_t form, std::uint32_t occurrences) {
    if (inText_[form] == 0) touched_.push_back(form);
    inText_[form] += occurrences;
  }

  // The text being counted, of `rows` tokens, is complete; the next count begins the next text.
  void endText(std::int64_t rows) {
    const double share = static_cast<double>(rows) / static_cast<double>(tokens_);
    for (const std::uint32_t id : touched_) {
      deviation_[id] += std::abs(inText_[id] / static_cast<double>(frequency_[id]) - share);
      covered_[id] += rows;
      ++range_[id];
      inText_[id] = 0;
    }
    touched_.clear();
    smallestText_ = texts_ == 0 ? rows : std::min(smallestText_, rows);
    ++texts_;
  }

  std::int64_t texts() const { return texts_; }  // k

  // The measures of every form, by its id.
  std::vector<DispersionMeasures> measures() const {
    const double n = static_cast<double>(tokens_);
    const double normaliser = 1 - static_cast<double>(smallestText_) / n;
    std::vector<DispersionMeasures> all(frequency_.size());
    for (std::size_t id = 0; id < all.size(); ++id) {
      DispersionMeasures& m = all[id];
      m.frequency = frequency_[id];
      m.range = range_[id];
      m.dp = 0.5 * (deviation_[id] + static_cast<double>(tokens_ - covered_[id]) / n);
      m.dpNorm = texts_ == 1 ? 0.0 : m.dp / normaliser;
      m.perMillion = static_cast<double>(m.frequency) * 1e6 / n;
    }
    return all;
  }

 private:
  std::vector<std::int64_t> frequency_;
  std::int64_t tokens_;
  std::vector<double> deviation_;
  std::vector<std::int64_t> covered_;  // tokens of the texts holding the form
  std::vector<std::int64_t> range_;
  std::vector<std::uint32_t> inText_;
  std::vector<std::uint32_t> touched_;
  std::int64_t smallestText_ = 0;
  std::int64_t texts_ = 0;
};

}  // namespace quillory
