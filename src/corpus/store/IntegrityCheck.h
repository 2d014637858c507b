// IntegrityCheck: whether a corpus file is sound: what SQLite's integrity check of the whole file
// finds, then whether the file has exactly the layout of a corpus (CorpusSchema.h:
// schemaDeviations), and then whether its texts and token rows are what the store writes
// (TokenRowCheck.h: every value of the right type and valid UTF-8, the token rows of each text
// its tokens, its counts those of the rows, no row of a text that does not exist).
//
// A damaged file may still answer some reads without complaint; only the check of every page,
// every row and every index entry finds all damage that SQLite can see, and only the comparison
// of the token rows with their texts finds damage that leaves a well-formed file holding other
// values. A change of the characters between tokens (spaces, punctuation) that leaves every token
// as it was cannot be seen: the file holds nothing to compare them with. The check reads the last
// commit through a connection of its own, which changes nothing but rolls back an interrupted
// change, as any connection to the file would; a caller with unsaved changes saves them first if
// they are to be checked too.
//
// Progress: the units are the pages of the file, counted as SQLite reads them from the disk (each
// unit at most once, all of them when its check ends), and then the texts, one each as its rows
// have been compared. SQLite walks the b-trees in one step of its own and then checks the rows;
// stopRequested is asked, and progress reported, during SQLite's row checks and between the texts
// and rows compared, and a stop then throws Error with ErrorKind::Stopped.
//
// Errors: a damaged file is no error but a report. Error is thrown for a path that does not exist
// or cannot be looked at, and with ErrorKind::NotACorpus for what is no corpus: anything but a
// regular file (through symbolic links; the sentence says what it is), an empty file, a file
// that is not an SQLite database, one that holds neither of the corpus tables, or objects besides
// them (CorpusSchema.h: checkCorpusSchema); and for a corpus locked by another program
// (ErrorKind::CorpusLocked).
#pragma once

#include <string>
#include <vector>

#include "corpus/store/Progress.h"

namespace quillory {

struct IntegrityReport {
  bool sound = false;
  // The findings, one sentence each, when the file is not sound (at most the first hundred).
  std::vector<std::string> problems;
};

IntegrityReport checkIntegrity(const std::string& path, Progress* progress = nullptr);

}  // namespace quillory
