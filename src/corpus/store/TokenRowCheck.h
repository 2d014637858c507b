// TokenRowCheck: whether the texts and token rows of a corpus are what the store writes, the part
// of the corpus check (IntegrityCheck.h) that SQLite cannot do.
//
// Every text must hold its path as text (the bytes handed over, not necessarily UTF-8: a local
// file name may hold any), its text of valid UTF-8 and its two counts as integers; every
// token row a form of valid UTF-8, the id of an existing text, and NULL in lemma and pos. The
// rows of each text, in the order of their ids, must be exactly the tokens of its text
// (Tokeniser.h), by the current rule or, for a text stored before it, by TokenRule::kBeforeMarks;
// anz_tokens must be the number of those rows and anz_types the number of distinct forms among
// them, letter case counting. Whether a text is in Normalization Form C is not looked at: texts
// stored before it was composed are not. The rows of one text need not lie together.
//
// Progress: one step per text (the caller sets the maximum); stopRequested is asked between
// texts and every few thousand rows, and a stop throws Error with ErrorKind::Stopped.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

#include "corpus/store/Progress.h"

namespace quillory {

// Appends what departs from the above to problems, one sentence each, until problems holds
// `most` sentences. The schema must be that of a corpus (CorpusSchema.h). Throws DatabaseError
// when SQLite fails.
void checkTokenRows(sqlite3* db, std::vector<std::string>& problems, std::size_t most,
                    Progress* progress);

}  // namespace quillory
