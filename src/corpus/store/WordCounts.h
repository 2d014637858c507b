// WordCounts: the number of tokens of each word form of a corpus, kept in memory, and the
// frequency lists computed from them.
//
// A frequency list is, by definition, what this statement gives on the token table (with the
// bounds applied to its rows in the order it delivers them):
//
//   SELECT F, count(*) FROM wortliste [WHERE F GLOB ?1] GROUP BY F ORDER BY <order>
//
// where F is wort, or lower(wort) when case is folded, and <order> is "F COLLATE lokal, F"
// (alphabetical), "F COLLATE retro, F" (retrograde) or "count(*) DESC, F COLLATE lokal, F" (by
// frequency); plainFreqStatement gives that text. Run plainly, it groups and sorts the whole token
// table on every call. WordCounts gives the same list, entry for entry and in the same order, from
// counts filled by one read of the token table and kept up to date as texts are added and removed;
// the sorted orders are kept too, so a further list of the unchanged corpus (another filter,
// bounds) only walks one of them. The owner (Korpus) decides when the counts are stale.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/store/Collation.h"
#include "corpus/store/FreqList.h"

namespace quillory {

// The statement above, for the given order, folding and whether a filter is bound as ?1.
std::string plainFreqStatement(FreqOrder order, bool fold, bool filtered);

class WordCounts {
 public:
  // locale as for TextCollator (the collation locale of the connection's `lokal` and `retro`).
  explicit WordCounts(const std::string& locale);
  ~WordCounts();
  WordCounts(const WordCounts&) = delete;
  WordCounts& operator=(const WordCounts&) = delete;

  // Adds delta (negative to take away) tokens of form; a null form is the token table's NULL.
  void add(std::string_view form, std::int64_t delta);
  void addNull(std::int64_t delta);
  // Adds 1 for each form: the same as add(form, 1) for each, faster for many.
  void addEach(const std::vector<std::string_view>& forms);
  // Adds every count of other, its NULL forms too: counts of two parts of a token table together.
  void absorb(const WordCounts& other);

  // The frequency list: forms folded with lower() when fold; only forms that match the GLOB
  // pattern filter when it is not empty (the caller folds the filter itself); the entries whose
  // count c has min <= c and (max == 0 or c <= max), in the given order. A NULL form, which the
  // store itself never writes, is listed as the empty form where the statement would list it.
  // Throws quillory::Error only when ICU fails.
  std::vector<FreqEntry> list(FreqOrder order, bool fold, const std::string& filter,
                              std::int64_t min, std::int64_t max);

  // Calls visit once for every form with a count above 0, folded with lower() when fold, in no
  // particular order; a NULL form is visited as the empty form. Throws only when ICU fails.
  void forEach(bool fold, const std::function<void(std::string_view, std::int64_t)>& visit);

 private:
  struct View;
  View& view(bool fold);
  const std::vector<std::uint32_t>& sorted(View& view, FreqOrder order);
  void forgetViews();

  // The counts: an open-addressing table of 16-byte slots over forms kept in one arena, each as
  // its length (4 bytes), its bytes, a NUL byte and where its sort key of `lokal` lies in keys_
  // (offset and length, 4 bytes each). A form whose count drops to 0 keeps its slot (and is listed
  // no more) until the table grows.
  struct Slot {
    std::uint32_t tag = 0;     // high bits of the form's hash
    std::uint32_t offset = 0;  // of the form's bytes in arena_; 0 for an empty slot
    std::int64_t count = 0;
  };
  std::string_view formOf(const Slot& slot) const;
  std::string_view storedKey(std::string_view storedForm) const;  // storedForm from formOf
  Slot& slotOf(std::string_view form, std::uint64_t hash);
  void grow();

  std::vector<Slot> slots_;
  std::size_t usedSlots_ = 0;
  std::string arena_;
  std::string keys_;  // the sort keys of the forms in the arena, back to back
  std::int64_t nullCount_ = 0;
  TextCollator collator_;
  std::unique_ptr<View> views_[2];  // [0] as stored, [1] folded; built on demand
};

}  // namespace quillory
