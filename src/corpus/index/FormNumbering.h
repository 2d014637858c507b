// FormNumbering: numbering the distinct forms of the token rows, first in the order met and then
// in the order of their bytes, and the lower-case layer of the word forms, for the readers that
// derive an index's content from the rows (IndexContent.h, FirstSegmentBuild.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corpus/index/IndexContent.h"

namespace quillory {

struct FormHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view form) const {
    return std::hash<std::string_view>{}(form);
  }
};

// The distinct forms met so far, each with an id in the order first met; the NULL form too. An
// open-addressing table of the forms' hashes and ids over the forms in the order met: a form met
// again is found with one probe of the table and one comparison of bytes, mostly.
class FormIds {
 public:
  // Checks a form met for the first time (TokenRowRules::checkForm: Error with
  // ErrorKind::CorpusDamaged). Throws quillory::Error past 2^32 - 1 forms.
  std::uint32_t idOf(std::string_view form);
  std::uint32_t nullId();
  std::size_t size() const { return forms_.size(); }
  // Null for the NULL form; valid until the next form is added.
  const std::string* form(std::uint32_t id) const {
    return nullId_ && *nullId_ == id ? nullptr : &forms_[id];
  }

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t id = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::uint32_t next() const;
  void grow();
  std::vector<Slot> slots_;  // a power of two of them, at most half used
  std::vector<std::string> forms_;
  std::optional<std::uint32_t> nullId_;
};

// Orders the forms of a layer (NULL first, then by bytes) into lexicon, with counts of 0; returns
// the new id of each old one. formOf gives the bytes of an old id, null for the NULL form.
std::vector<std::uint32_t> orderForms(
    std::size_t count, const std::function<const std::string*(std::uint32_t)>& formOf,
    LayerLexicon& lexicon);

// The lower-case layer of wordForms (counted): each word form's lower case (LowerCase.h), a form
// of its own once per distinct value, the NULL form staying NULL, into lowerCaseForms with its
// counts;
// and the lower-case id of each word form into lowerCaseOf.
void deriveLowerCase(const LayerLexicon& wordForms, LayerLexicon& lowerCaseForms,
                     std::vector<std::uint32_t>& lowerCaseOf);

}  // namespace quillory
