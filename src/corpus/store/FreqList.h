// The entries of a frequency list (Korpus::getWordFreq) and what a list is asked for with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillory {

struct FreqEntry {
  std::string form;  // the word form as grouped (lower-cased when case was folded)
  std::int64_t freq = 0;
};

enum class FreqOrder { kFrequency, kAlphabetical, kRetrograde };

// "alpha", "retro"; any other text is the order by frequency.
FreqOrder freqOrderOf(std::string_view sort);

struct FreqListOptions {
  FreqOrder order = FreqOrder::kFrequency;
  bool fold = false;   // forms lower-cased (LowerCase.h) before they are grouped
  std::string filter;  // a GLOB pattern the forms must match (lower-cased when folding); "" none
  // Bounds of the counts, each included; 0 or less is no bound. Typed bounds are read with
  // readWholeNumber(text).value_or(0) (WholeNumber.h): text that is no whole number is no bound.
  std::int64_t minFreq = 0;
  std::int64_t maxFreq = 0;
};

}  // namespace quillory
