// LegacyCorpus: the texts of a corpus file of the program's version 2.x.
//
// Such a file holds one pickled value (read by the data-only reader of Pickle.h): a mapping with
// one entry per text, whose keys are not used; each entry's value is a mapping with at least the
// text keys "path" (the text's source name) and "file" (the text itself); other keys are ignored.
//
// The whole file is read at construction, and the top value is checked then. An entry is checked
// only when it is asked for, so that a merge takes over the entries before a broken one.
//
// Errors: quillory::Error for a file that cannot be read, that is not readable data, or whose top
// value is not a mapping (constructor), and for an entry that breaks the shape (entry()).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "corpus/intake/Pickle.h"

namespace quillory {

struct LegacyText {
  std::string_view path;  // UTF-8; valid while the LegacyCorpus lives
  std::string_view text;
};

class LegacyCorpus {
 public:
  // Reads the pickled bytes of a legacy corpus file.
  explicit LegacyCorpus(std::string_view bytes);
  // Reads the file at path whole: a regular file only (RegularFile.h), and only when its first
  // byte can begin a legacy corpus file; other files are refused before they are read.
  static LegacyCorpus fromFile(const std::string& path);

  std::size_t size() const { return entries_.size(); }
  // Entry i (i < size()), in the order of the file.
  LegacyText entry(std::size_t i) const;

 private:
  PickleData data_;
  std::span<const PickleEntry> entries_;
  // Entry values already checked, by mapping: the same mapping may stand behind many entries.
  mutable std::unordered_map<std::size_t, LegacyText> checked_;
};

}  // namespace quillory
