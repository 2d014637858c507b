// IndexContent: what the corpus index holds, derived from the token rows of a corpus in one read
// and held in memory, for checking an index against the rows (a build keeps only the lexicons in
// memory: FirstSegmentBuild.h).
//
// Token i is the i-th token row in the order of row ids; a text's tokens are the runs of rows that
// name it (one run when its rows lie together, as the store writes them; a text without rows has
// none). A NULL form, which the store never writes, is a form of its own, apart from the empty
// form, as the frequency list counts it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "corpus/index/CorpusState.h"
#include "corpus/store/Progress.h"

namespace quillory {

struct TextRun {
  std::int64_t text = 0;  // txt_id
  std::uint64_t first = 0;
  std::uint64_t tokens = 0;
  std::int64_t firstRow = 0;  // the row ids of its first and last token
  std::int64_t lastRow = 0;
  bool operator==(const TextRun&) const = default;
};

// The distinct forms of one layer: the NULL form first when there is one, then the others in the
// order of their bytes; form id = place in this order.
struct LayerLexicon {
  std::vector<std::string> forms;  // "" for the NULL form
  bool hasNull = false;            // form 0 is the NULL form
  std::vector<std::int64_t> counts;
};

struct IndexContent {
  std::optional<CorpusState> state;  // as read in the same transaction as the rows; none as there
  std::vector<TextRun> texts;
  LayerLexicon wordForms;
  std::vector<std::uint32_t> ids;          // the word-form id of every token
  LayerLexicon lowerCase;                  // the forms lower-cased (LowerCase.h); NULL stays NULL
  std::vector<std::uint32_t> lowerCaseOf;  // word-form id -> lower-case id
};

// The memory charged for each token row (the ids, the positions while they are written, a share
// of the forms).
constexpr std::uint64_t kIndexBytesPerRow = 12;

// Reads every token row of the corpus open on db once (TokenRowScan.h: a large corpus in two
// halves at once); db holds no transaction of its own. Reports the batches of rows read to
// progress (may be null); charges the current MemoryAccount (MemoryLimit.h) first. Throws Error
// with ErrorKind::Stopped when progress asks to stop, with ErrorKind::MemoryLimit when the
// account refuses the charge, with ErrorKind::CorpusDamaged for a row that breaks TokenRowRules,
// quillory::Error when the corpus has 2^32 or more tokens, and DatabaseError when the read fails.
IndexContent readIndexContent(sqlite3* db, Progress* progress);

}  // namespace quillory
