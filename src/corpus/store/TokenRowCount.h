// Filling word counts (WordCounts) by one read of every token row of a corpus.
#pragma once

#include <memory>
#include <string>

#include "corpus/store/Database.h"
#include "corpus/store/Progress.h"
#include "corpus/store/WordCounts.h"

namespace quillory {

// The counts of every form of the token table wortliste of database, for a collation in locale.
// The rows are read on the calling thread and counted on a second one, batch by batch, so that
// the counting hides behind the reading. database is not used by any other thread meanwhile.
// Throws DatabaseError when the read fails, quillory::Error when counting fails, Error with
// ErrorKind::CorpusDamaged for a row that breaks TokenRowRules (TokenRowScan.h), and Error with
// ErrorKind::Stopped when `progress` (may be null) asks to stop between two batches; the second
// thread has ended when this returns or throws.
std::unique_ptr<WordCounts> countTokenRows(Database& database, const std::string& locale,
                                           const Progress* progress = nullptr);

}  // namespace quillory
