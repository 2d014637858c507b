#include "corpus/store/WordCounts.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <thread>
#include <unordered_map>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/store/LowerCase.h"

namespace quillory {

FreqOrder freqOrderOf(std::string_view sort) {
  if (sort == "alpha") return FreqOrder::kAlphabetical;
  if (sort == "retro") return FreqOrder::kRetrograde;
  return FreqOrder::kFrequency;
}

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
    std::string_view form;  // NUL-terminated: points into the arena or a key of foldedCounts
    std::int64_t count = 0;
    bool isNull = false;
  };
  explicit View(bool folded) : folded(folded) {}

  const bool folded;  // forms folded with lower(), whose keys are not stored
  std::unordered_map<std::string, std::int64_t> foldedCounts;
  std::vector<Entry> entries;
  // Sort keys of `lokal` [0] and `retro` [1], entry i at [offsets[i], offsets[i + 1]).
  std::string keys[2];
  std::vector<std::size_t> offsets[2];
  std::unique_ptr<std::vector<std::uint32_t>> orders[3];

  std::string_view key(int collation, std::uint32_t i) const {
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

namespace {

// What one form of a map of folded counts costs beside its bytes: its node and its bucket.
constexpr std::uint64_t kBytesPerFoldedForm = 64;

// The bytes a copy of form takes beside its std::string: none while it fits in the string itself.
std::uint64_t heapBytesOf(std::string_view form) { return form.size() < 16 ? 0 : form.size() + 1; }

// FNV-1a: word forms are short, and this is the hash that costs least on them.
std::uint64_t hashOf(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

// Sorts the first half on a second thread while this one sorts the second, then merges them;
// less only reads shared data. A short list is sorted here alone.
template <typename Less>
void sortOnTwoThreads(std::vector<std::uint32_t>& items, const Less& less) {
  constexpr std::size_t kWorthASecondThread = 20000;
  if (items.size() < kWorthASecondThread) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  const auto middle = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2);
  std::thread firstHalf([&] { std::sort(items.begin(), middle, less); });
  std::sort(middle, items.end(), less);
  firstHalf.join();
  std::inplace_merge(items.begin(), middle, items.end(), less);
}

}  // namespace

std::string_view WordCounts::formOf(const Slot& slot) const {
  std::uint32_t length = 0;
  std::memcpy(&length, arena_.data() + slot.offset - sizeof length, sizeof length);
  return std::string_view(arena_).substr(slot.offset, length);
}

void WordCounts::grow() {
  std::vector<Slot> old = std::move(slots_);
  const std::size_t size = old.empty() ? 1024 : old.size() * 2;
  chargeAnalysisMemory((size - old.size()) * sizeof(Slot));
  slots_.assign(size, Slot{});
  usedSlots_ = 0;
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.offset == 0 || slot.count == 0) continue;
    std::size_t i = hashOf(formOf(slot)) & mask;
    while (slots_[i].offset != 0) i = (i + 1) & mask;
    slots_[i] = slot;
    ++usedSlots_;
  }
}

WordCounts::Slot& WordCounts::slotOf(std::string_view form, std::uint64_t hash) {
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  std::size_t i = hash & mask;
  while (slots_[i].offset != 0 && (slots_[i].tag != tag || formOf(slots_[i]) != form)) {
    i = (i + 1) & mask;
  }
  Slot& slot = slots_[i];
  if (slot.offset == 0) {
    if (arena_.empty()) arena_.push_back('\0');  // so that no form starts at offset 0
    const auto length = static_cast<std::uint32_t>(form.size());
    const std::size_t offset = arena_.size() + sizeof length;
    if (offset + form.size() + 2 * sizeof(std::uint32_t) >= UINT32_MAX ||
        keys_.size() >= UINT32_MAX) {
      throw Error("Too many word forms to count.");
    }
    // The form's sort key, computed while the counts are filled, so that the first list need
    // not compute the keys of every form.
    const auto keyOffset = static_cast<std::uint32_t>(keys_.size());
    collator_.appendSortKey(form, false, keys_);
    const auto keyLength = static_cast<std::uint32_t>(keys_.size() - keyOffset);
    arena_.append(reinterpret_cast<const char*>(&length), sizeof length);
    arena_.append(form);
    arena_.push_back('\0');
    arena_.append(reinterpret_cast<const char*>(&keyOffset), sizeof keyOffset);
    arena_.append(reinterpret_cast<const char*>(&keyLength), sizeof keyLength);
    // Twice what was appended: the arena and the keys grow by doubling.
    chargeAnalysisMemory(2 *
                         (sizeof length + form.size() + 1 + 2 * sizeof(std::uint32_t) + keyLength));
    slot.tag = tag;
    slot.offset = static_cast<std::uint32_t>(offset);
    ++usedSlots_;
  }
  return slot;
}

std::string_view WordCounts::storedKey(std::string_view storedForm) const {
  const char* after = storedForm.data() + storedForm.size() + 1;
  std::uint32_t keyOffset = 0, keyLength = 0;
  std::memcpy(&keyOffset, after, sizeof keyOffset);
  std::memcpy(&keyLength, after + sizeof keyOffset, sizeof keyLength);
  return std::string_view(keys_).substr(keyOffset, keyLength);
}

void WordCounts::add(std::string_view form, std::int64_t delta) {
  forgetViews();
  if ((usedSlots_ + 1) * 4 > slots_.size() * 3) grow();
  Slot& slot = slotOf(form, hashOf(form));
  slot.count = std::max<std::int64_t>(0, slot.count + delta);
}

void WordCounts::addEach(const std::vector<std::string_view>& forms) {
  forgetViews();
  // Most lookups of a large corpus miss the cache; the slots of a batch are fetched together.
  constexpr std::size_t kBatch = 32;
  std::uint64_t hashes[kBatch];
  for (std::size_t first = 0; first < forms.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, forms.size() - first);
    if ((usedSlots_ + n) * 4 > slots_.size() * 3) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
      hashes[i] = hashOf(forms[first + i]);
      __builtin_prefetch(&slots_[hashes[i] & mask]);
    }
    for (std::size_t i = 0; i < n; ++i) ++slotOf(forms[first + i], hashes[i]).count;
  }
}

void WordCounts::absorb(const WordCounts& other) {
  for (const Slot& slot : other.slots_) {
    if (slot.offset != 0 && slot.count > 0) add(other.formOf(slot), slot.count);
  }
  addNull(other.nullCount_);
}

void WordCounts::addNull(std::int64_t delta) {
  forgetViews();
  nullCount_ = std::max<std::int64_t>(0, nullCount_ + delta);
}

WordCounts::View& WordCounts::view(bool fold) {
  std::unique_ptr<View>& slot = views_[fold ? 1 : 0];
  if (slot) return *slot;
  auto built = std::make_unique<View>(fold);
  // At most one entry per form and the NULL: reserved at once, so that the entries are not
  // copied into fresh memory again and again as they grow.
  reserveCharged(built->entries, usedSlots_ + 1);
  if (nullCount_ > 0) built->entries.push_back({"", nullCount_, true});
  if (fold) {
    std::string lowered;
    for (const Slot& counted : slots_) {
      if (counted.offset == 0 || counted.count == 0) continue;
      lowerCase(formOf(counted), lowered);
      auto folded = built->foldedCounts.find(lowered);
      if (folded == built->foldedCounts.end()) {
        chargeAnalysisMemory(kBytesPerFoldedForm + heapBytesOf(lowered));
        folded = built->foldedCounts.emplace(lowered, 0).first;
      }
      folded->second += counted.count;
    }
    for (const auto& [form, count] : built->foldedCounts)
      built->entries.push_back({form, count, false});
  } else {
    for (const Slot& counted : slots_) {
      if (counted.offset != 0 && counted.count > 0)
        built->entries.push_back({formOf(counted), counted.count, false});
    }
  }
  slot = std::move(built);
  return *slot;
}

const std::vector<std::uint32_t>& WordCounts::sorted(View& view, FreqOrder order) {
  std::unique_ptr<std::vector<std::uint32_t>>& slot = view.orders[static_cast<int>(order)];
  if (slot) return *slot;
  const int collation = order == FreqOrder::kRetrograde ? 1 : 0;
  if (view.offsets[collation].empty()) {
    // Made aside and kept only once complete: a memory limit may stop them part-way.
    std::string keys;
    std::vector<std::size_t> offsets;
    reserveCharged(offsets, view.entries.size() + 1);
    if (!view.folded && collation == 0) reserveCharged(keys, keys_.size());
    for (const View::Entry& entry : view.entries) {
      offsets.push_back(keys.size());
      if (entry.isNull) continue;
      if (!view.folded && collation == 0) {
        keys.append(storedKey(entry.form));  // the form as stored, whose key is known
      } else {
        reserveCharged(keys, TextCollator::kSortKeyBytesPerByte * entry.form.size());
        collator_.appendSortKey(entry.form, collation == 1, keys);
      }
    }
    offsets.push_back(keys.size());
    view.keys[collation] = std::move(keys);
    view.offsets[collation] = std::move(offsets);
  }
  // The order, and the buffer of the merge of its halves.
  chargeAnalysisMemory(2 * view.entries.size() * sizeof(std::uint32_t));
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
    sortOnTwoThreads(*indexes, [&](std::uint32_t a, std::uint32_t b) {
      const std::int64_t x = view.entries[a].count, y = view.entries[b].count;
      return x != y ? x > y : byForm(a, b);
    });
  } else {
    sortOnTwoThreads(*indexes, byForm);
  }
  slot = std::move(indexes);
  return *slot;
}

std::vector<FreqEntry> WordCounts::list(FreqOrder order, bool fold, const std::string& filter,
                                        std::int64_t min, std::int64_t max) {
  View& grouped = view(fold);
  const std::vector<std::uint32_t>& indexes = sorted(grouped, order);
  std::vector<FreqEntry> result;
  // Room for every entry when nothing is filtered out; a filtered list keeps its first size.
  if (filter.empty() && min <= 1 && max == 0) reserveCharged(result, indexes.size());
  for (const std::uint32_t i : indexes) {
    const View::Entry& entry = grouped.entries[i];
    if (entry.count < min || (max != 0 && entry.count > max)) continue;
    if (!filter.empty() &&
        (entry.isNull || sqlite3_strglob(filter.c_str(), entry.form.data()) != 0)) {
      continue;
    }
    reserveCharged(result, 1);
    chargeAnalysisMemory(heapBytesOf(entry.form));
    result.push_back({std::string(entry.form), entry.count});
  }
  return result;
}

void WordCounts::forEach(bool fold,
                         const std::function<void(std::string_view, std::int64_t)>& visit) {
  for (const View::Entry& entry : view(fold).entries) visit(entry.form, entry.count);
}

}  // namespace quillory
