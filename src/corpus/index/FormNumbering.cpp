/*
 * Gives each distinct form a number in the order met, then renumbers forms by their bytes for a
 * lexicon. FormIds finds known forms through a hash table with linear probing, its slots holding
 * numbers into forms_. orderForms sorts such numbers into final ids, and deriveLowerCase uses it
 * again for the lower-case layer, so the word-form lexicon needs its order and counts first.
 */
#include "corpus/index/FormNumbering.h"

#include <algorithm>
#include <numeric>

#include "base/Checksum.h"
#include "base/Error.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {

std::uint32_t FormIds::idOf(std::string_view form) {
  if (slots_.empty()) grow();
  const std::uint64_t hash = checksum64(form);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.id == kEmpty) break;
    if (slot.hash == hash && forms_[slot.id] == form) return slot.id;
  }
  TokenRowRules::checkForm(form);  // once for each distinct form
  const std::uint32_t id = next();
  forms_.emplace_back(form);
  // At least half the slots stay empty, so every probe ends: with 1024 slots, the 512th form
  // doubles the table. The new form has no slot yet, and growing changes the mask, hence the fresh
  // probe below.
  if (2 * (forms_.size() + 1) > slots_.size()) {
    grow();
  }
  for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
    if (slots_[at].id == kEmpty) {
      slots_[at] = {hash, id};
      break;
    }
  }
  return id;
}

// The null form takes a number but no slot, so idOf never returns it, not even for an empty
// string.
std::uint32_t FormIds::nullId() {
  if (!nullId_) {
    nullId_ = next();
    forms_.emplace_back();
  }
  return *nullId_;
}

void FormIds::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.id == kEmpty) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].id != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

std::uint32_t FormIds::next() const {
  if (forms_.size() >= UINT32_MAX) throw Error("The corpus has too many word forms to index.");
  return static_cast<std::uint32_t>(forms_.size());
}

std::vector<std::uint32_t> orderForms(
    std::size_t count, const std::function<const std::string*(std::uint32_t)>& formOf,
    LayerLexicon& lexicon) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::string* left = formOf(a);
    const std::string* right = formOf(b);
    // Null sorts before every form, the empty one included, and so gets id 0.
    if (!left || !right) return !left && right;
    return *left < *right;
  });
  std::vector<std::uint32_t> newId(count);
  lexicon.forms.clear();
  lexicon.forms.reserve(count);
  lexicon.hasNull = count > 0 && !formOf(order[0]);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The inverse of order: forms met as b, c, a give order 2, 0, 1 and newId 1, 2, 0.
    newId[order[i]] = i;
    const std::string* form = formOf(order[i]);
    lexicon.forms.push_back(form ? *form : std::string());
  }
  lexicon.counts.assign(count, 0);
  return newId;
}

void deriveLowerCase(const LayerLexicon& wordForms, LayerLexicon& lowerCaseForms,
                     std::vector<std::uint32_t>& lowerCaseOf) {
  std::unordered_map<std::string, std::uint32_t, FormHash, std::equal_to<>> classIds;
  // Points at the keys of classIds, which stay in place when the map rehashes.
  std::vector<const std::string*> classForms;
  std::vector<std::uint32_t> classOf(wordForms.forms.size());
  std::string lowered;
  for (std::uint32_t id = 0; id < wordForms.forms.size(); ++id) {
    if (id == 0 && wordForms.hasNull) {
      classOf[id] = static_cast<std::uint32_t>(classForms.size());
      classForms.push_back(nullptr);
      continue;
    }
    lowerCase(wordForms.forms[id], lowered);
    auto [place, added] = classIds.emplace(lowered, static_cast<std::uint32_t>(classForms.size()));
    if (added) classForms.push_back(&place->first);
    classOf[id] = place->second;
  }
  // Lowering can change the order: B, a become b, a, so classes 0, 1 get ids 1, 0.
  const std::vector<std::uint32_t> classId = orderForms(
      classForms.size(), [&](std::uint32_t id) { return classForms[id]; }, lowerCaseForms);
  lowerCaseOf.resize(classOf.size());
  for (std::uint32_t id = 0; id < classOf.size(); ++id) {
    lowerCaseOf[id] = classId[classOf[id]];
    // Sums onto the zeros orderForms left: Haus 3 times and haus twice make 5.
    lowerCaseForms.counts[lowerCaseOf[id]] += wordForms.counts[id];
  }
}

}  // namespace quillory
