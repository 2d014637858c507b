// IntegrityCheck: whether a corpus file is sound, by SQLite's integrity check of the whole file.
//
// A damaged file may still answer some reads without complaint; only the check of every page,
// every row and every index entry finds all damage that SQLite can see. The check reads the last
// commit through a connection of its own, which changes nothing but rolls back an interrupted
// change, as any connection to the file would; a caller with unsaved changes saves them first if
// they are to be checked too.
//
// Progress: the units are the pages of the file, counted as SQLite reads them from the disk (each
// unit at most once, all of them at the end). SQLite walks the b-trees in one step of its own and
// then checks the rows; stopRequested is asked, and progress reported, during the row checks, and
// a stop then throws Error with ErrorKind::Stopped.
//
// Errors: a damaged file is no error but a report. Error is thrown for a file that cannot be
// opened, that is not an SQLite database (ErrorKind::NotACorpus) or not a corpus of this program
// (CorpusSchema.h), and for a corpus locked by another program (ErrorKind::CorpusLocked).
#pragma once

#include <string>
#include <vector>

#include "corpus/Progress.h"

namespace quillory {

struct IntegrityReport {
  bool sound = false;
  // SQLite's findings, one sentence each, when the file is not sound (at most the first hundred).
  std::vector<std::string> problems;
};

IntegrityReport checkIntegrity(const std::string& path, Progress* progress = nullptr);

}  // namespace quillory
