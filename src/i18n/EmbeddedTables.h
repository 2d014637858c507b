// The language tables as the build embedded them: the text of src/i18n/tables/<code>.json for
// every language code. Only LangOpt reads them; everything else asks LangOpt.
#pragma once

#include <span>
#include <string_view>

namespace quillory::i18n_detail {

struct EmbeddedTable {
  std::string_view code;  // the file's name without ".json", e.g. "de"
  std::string_view json;  // the whole file: one JSON object from key to text
};

// All embedded tables, in the order of the language menu. The data lives for the whole program.
std::span<const EmbeddedTable> embeddedTables();

}  // namespace quillory::i18n_detail
