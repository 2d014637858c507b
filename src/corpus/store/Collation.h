// The store's two collations: `lokal` (alphabetical) and `retro` (alphabetical by word endings).
//
// Both compare the full Unicode lower-case forms of two texts (LowerCase.h), so texts that differ
// only in letter case compare equal. `retro` reads the lower-case forms backwards, code point by
// code point: "aus", "Haus", "Maus" sort as "sua" < "suah" < "suam". The order is the user's
// collation locale (Locale.h) through an ICU collator, or plain code-point order for the C locale.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace quillory {

// One collation order with its own scratch buffers: one TextCollator serves one thread at a time.
class TextCollator {
 public:
  // locale is an ICU locale name such as "de_DE"; empty means code-point order. A locale that ICU
  // does not know gets ICU's root order (not an error). Throws quillory::Error when ICU cannot
  // open a collator at all.
  explicit TextCollator(const std::string& locale);
  ~TextCollator();
  TextCollator(const TextCollator&) = delete;
  TextCollator& operator=(const TextCollator&) = delete;

  // Three-way comparisons (negative, zero, positive) of UTF-8 texts; `lokal` and `retro`.
  int compare(std::string_view a, std::string_view b);
  int compareReversed(std::string_view a, std::string_view b);

  // Appends to out the sort key of text under compare (or, when reversed, compareReversed): for
  // any two texts, comparing their keys byte by byte (std::string_view::compare) gives the order
  // of that comparison, equality included. Computing keys once and comparing them is what makes
  // sorting many texts fast.
  void appendSortKey(std::string_view text, bool reversed, std::string& out);
  // About the most bytes a sort key takes per byte of its text: room reserved ahead, and charged
  // to the memory account of an analysis (MemoryLimit.h), for the keys of many texts.
  static constexpr std::size_t kSortKeyBytesPerByte = 3;

 private:
  int compareLowered(std::string_view a, std::string_view b) const;

  UCollator* collator_ = nullptr;  // null for code-point order
  std::string lowerA_, lowerB_, reversedA_, reversedB_;
  std::u16string utf16_;
  std::string key_;
};

// The rank of each text in the alphabetical order of the word list (`lokal`, then code-point
// order among texts that `lokal` finds equal), so that a list of forms can be sorted in that order
// in either direction by comparing numbers: texts[i] comes before texts[j] exactly when
// ranks[i] < ranks[j], and equal texts have equal ranks. locale as for TextCollator. Throws
// quillory::Error when ICU fails.
std::vector<std::uint32_t> wordListRanks(const std::vector<std::string_view>& texts,
                                         const std::string& locale);

// Registers `lokal` and `retro` on db, both served by one TextCollator for the collation locale of
// the environment as it is at this call. Throws quillory::Error when that fails.
void registerCollations(sqlite3* db);

}  // namespace quillory
