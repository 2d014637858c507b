/*
 * Keeps a running count per word form and turns the counts into frequency lists. Each change of a
 * count first drops both derived views, one of the forms as stored and one of the forms
 * lower-cased, because their entries point into the keys of the maps. A list rebuilds the view it
 * needs, sorts it once per order and then applies the filter and the bounds, so lists that differ
 * only in those reuse the same sort. The same grouping and orders are also available as an SQL
 * statement over wortliste.
 */
#include "corpus/WordCounts.h"

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

#include "corpus/LowerCase.h"

namespace quillory {

FreqOrder freqOrderOf(std::string_view sort) {
  if (sort == "alpha") return FreqOrder::kAlphabetical;
  if (sort == "retro") return FreqOrder::kRetrograde;
  // An unknown or empty sort name falls through to the frequency order and is not reported as an
  // error.
  return FreqOrder::kFrequency;
}

// Only a filtered statement has the parameter ?1, so the caller must bind it exactly when filtered
// is true. The collations lokal and retro have to be registered on the connection that prepares
// it. Each order ends in the plain form, which settles forms that a collation holds equal.
std::string plainFreqStatement(FreqOrder order, bool fold, bool filtered) {
  const std::string form = fold ? "lower(wort)" : "wort";
  std::string sql = "SELECT " + form + " AS form, count(*) FROM wortliste";
  if (filtered) sql += " WHERE " + form + " GLOB ?1";
  sql += " GROUP BY form ORDER BY ";
  switch (order) {
    case FreqOrder::kAlphabetical:
      sql += "form COLLATE lokal, form";
      break;
    case FreqOrder::kRetrograde:
      sql += "form COLLATE retro, form";
      break;
    case FreqOrder::kFrequency:
      sql += "count(*) DESC, form COLLATE lokal, form";
      break;
  }
  return sql;
}

// One way of grouping the forms (as stored, or folded), with its sort keys and sorted orders,
// built when first needed and dropped at the next change of the counts.
struct WordCounts::View {
  struct Entry {
    std::string_view form;  // NUL-terminated: points into a key of counts_ or folded
    std::int64_t count = 0;
    // Tells the NULL entry from a stored empty string, since both have an empty form.
    bool isNull = false;
  };
  std::unordered_map<std::string, std::int64_t, Hash, std::equal_to<>> folded;
  std::vector<Entry> entries;
  // Sort keys of `lokal` [0] and `retro` [1], entry i at [offsets[i], offsets[i + 1]).
  std::string keys[2];
  std::vector<std::size_t> offsets[2];
  // Indexed by the numeric value of FreqOrder, so a further order needs a larger array.
  std::unique_ptr<std::vector<std::uint32_t>> orders[3];

  std::string_view key(int collation, std::uint32_t i) const {
    // Sort keys of lengths 2 and 1 give the offsets 0, 2, 3, and entry 1 is then the byte range
    // [2, 3).
    const std::vector<std::size_t>& at = offsets[collation];
    return std::string_view(keys[collation]).substr(at[i], at[i + 1] - at[i]);
  }
};

WordCounts::WordCounts(const std::string& locale) : collator_(locale) {}

WordCounts::~WordCounts() = default;

void WordCounts::forgetViews() {
  views_[0].reset();
  views_[1].reset();
}

void WordCounts::add(std::string_view form, std::int64_t delta) {
  forgetViews();
  auto found = counts_.find(form);
  if (found == counts_.end()) found = counts_.emplace(std::string(form), 0).first;
  found->second += delta;
  // A count that reaches zero or less is forgotten, not kept as a debt: 2 with a delta of -3
  // removes the form, and a later +1 starts again at 1.
  if (found->second <= 0) counts_.erase(found);
}

void WordCounts::addNull(std::int64_t delta) {
  forgetViews();
  nullCount_ = std::max<std::int64_t>(0, nullCount_ + delta);
}

WordCounts::View& WordCounts::view(bool fold) {
  std::unique_ptr<View>& slot = views_[fold ? 1 : 0];
  if (slot) return *slot;
  auto built = std::make_unique<View>();
  if (nullCount_ > 0) built->entries.push_back({"", nullCount_, true});
  if (fold) {
    std::string lowered;
    for (const auto& [form, count] : counts_) {
      lowerCase(form, lowered);
      auto found = built->folded.find(lowered);
      if (found == built->folded.end()) found = built->folded.emplace(lowered, 0).first;
      found->second += count;
    }
  }
  // The conditional yields one of the maps itself only while both have the same type. Otherwise it
  // would make a temporary copy, and the entries would point into keys that die with the loop.
  for (const auto& [form, count] : fold ? built->folded : counts_) {
    built->entries.push_back({form, count, false});
  }
  slot = std::move(built);
  return *slot;
}

const std::vector<std::uint32_t>& WordCounts::sorted(View& view, FreqOrder order) {
  std::unique_ptr<std::vector<std::uint32_t>>& slot = view.orders[static_cast<int>(order)];
  if (slot) return *slot;
  // The frequency order shares the keys of `lokal` with the alphabetical one, as it needs them for
  // forms of equal count.
  const int collation = order == FreqOrder::kRetrograde ? 1 : 0;
  // Empty offsets mean that the keys are not built yet; once built, they hold at least the closing
  // offset, even for a view without entries.
  if (view.offsets[collation].empty()) {
    std::string& keys = view.keys[collation];
    std::vector<std::size_t>& offsets = view.offsets[collation];
    offsets.reserve(view.entries.size() + 1);
    for (const View::Entry& entry : view.entries) {
      offsets.push_back(keys.size());
      if (!entry.isNull) collator_.appendSortKey(entry.form, collation == 1, keys);
    }
    offsets.push_back(keys.size());
  }
  auto indexes = std::make_unique<std::vector<std::uint32_t>>(view.entries.size());
  std::iota(indexes->begin(), indexes->end(), 0u);
  // NULL first (as SQL orders it ascending), then by the collation's key, then by code points.
  const auto byForm = [&view, collation](std::uint32_t a, std::uint32_t b) {
    const View::Entry& x = view.entries[a];
    const View::Entry& y = view.entries[b];
    if (x.isNull != y.isNull) return x.isNull;
    if (const int c = view.key(collation, a).compare(view.key(collation, b)); c != 0) return c < 0;
    return x.form < y.form;
  };
  if (order == FreqOrder::kFrequency) {
    std::sort(indexes->begin(), indexes->end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::int64_t x = view.entries[a].count, y = view.entries[b].count;
      return x != y ? x > y : byForm(a, b);
    });
  } else {
    std::sort(indexes->begin(), indexes->end(), byForm);
  }
  slot = std::move(indexes);
  return *slot;
}

std::vector<FreqEntry> WordCounts::list(FreqOrder order, bool fold, const std::string& filter,
                                        std::int64_t min, std::int64_t max) {
  View& grouped = view(fold);
  std::vector<FreqEntry> result;
  for (const std::uint32_t i : sorted(grouped, order)) {
    const View::Entry& entry = grouped.entries[i];
    // A max of 0 means no upper bound: min 2 with max 0 keeps every count from 2 up.
    if (entry.count < min || (max != 0 && entry.count > max)) continue;
    // The NULL entry matches no filter, as in SQL. sqlite3_strglob returns 0 for a match and reads
    // up to a NUL, which the keys behind the forms supply.
    if (!filter.empty() &&
        (entry.isNull || sqlite3_strglob(filter.c_str(), entry.form.data()) != 0)) {
      continue;
    }
    result.push_back({std::string(entry.form), entry.count});
  }
  return result;
}

}  // namespace quillory
