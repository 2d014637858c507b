/*
 * Tells on stdout whether a corpus file is sound and turns the answer into an exit status.
 * runCheck examines the corpus file first, and only a sound one goes on to checkIndex, whose
 * result then becomes the status of the command. Damage is printed and returned as 1, while a file
 * that cannot be examined at all leaves as an exception.
 */
#include <iostream>

#include "base/Error.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"
#include "corpus/index/IndexCheck.h"
#include "corpus/store/IntegrityCheck.h"

namespace quillory::cli {
namespace {

// Checks the index of the sound corpus at path, when one records its present state; the exit
// status: 1 for a damaged index.
int checkIndex(const std::string& path, TerminalProgress& progress) {
  Korpus korpus;
  openCorpus(korpus, path, FileAccess::kReadOnly);
  const IndexCheckReport report = korpus.checkIndex(&progress);
  using Verdict = IndexCheckReport::Verdict;
  switch (report.verdict) {
    // Having no index of the present state is no fault, so nothing is printed and the status stays
    // 0.
    case Verdict::kNone:
      return 0;
    case Verdict::kUnreliable:
      std::cout << "The corpus index " << quoted(report.folder)
                << " is not used: the corpus file is in SQLite's WAL mode.\n";
      return 0;
    case Verdict::kSound:
      std::cout << "The corpus index " << quoted(report.folder) << " is sound.\n";
      return 0;
    // The only case that does not return, so everything after the switch deals with damage. A new
    // verdict without a case of its own would also end up there and be reported as damage.
    case Verdict::kDamaged:
      break;
  }
  std::cout << "The corpus index " << quoted(report.folder)
            << " is damaged and not used; the corpus itself is not. \"quillory-cli index\" "
               "builds the index anew.\n";
  for (const std::string& problem : report.problems) std::cout << problem << "\n";
  return 1;
}

int runCheck(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 1, 1);
  const std::string& path = args.positional[0];
  TerminalProgress progress = TerminalProgress::forStderr();
  // Declared outside the try block so that only errors of checkIntegrity get the "cannot check"
  // text. Those of checkIndex pass unchanged, as openCorpus already names the path in its own.
  IntegrityReport report;
  try {
    report = checkIntegrity(path, &progress);
  } catch (const Error& error) {
    throw Error("cannot check the corpus " + quoted(path) + ": " + error.what());
  }
  if (report.sound) {
    std::cout << "The corpus is sound.\n";
    return checkIndex(path, progress);
  }
  std::cout << "The corpus file is damaged.\n";
  for (const std::string& problem : report.problems) std::cout << problem << "\n";
  return 1;
}

}  // namespace

std::vector<Command> checkCommands() {
  return {
      {"check", "check CORPUS",
       "Checks the whole corpus file and says whether it is sound: SQLite's integrity check of\n"
       "every page, the tables and columns of the corpus format, the type of every value, every\n"
       "text and form valid UTF-8, and the token rows of every text against its tokens (by the\n"
       "present rule or the one before combining marks joined tokens) and its counts. Prints\n"
       "\"The corpus is sound.\" and exits with 0, or \"The corpus file is damaged.\" followed by\n"
       "the first hundred findings, one per line, and exits with 1. What is no corpus file (a\n"
       "folder, a device, a named pipe, an empty file, another database) and a corpus locked by\n"
       "another program are reported on stderr with exit status 1. When the corpus is sound and\n"
       "has an index (see index) of its present state, the index is checked against the token\n"
       "rows too: \"The corpus index \"FOLDER\" is sound.\", or a line saying that it is damaged\n"
       "(not the corpus) and that index builds it anew, its findings, and exit status 1.\n",
       runCheck},
  };
}

}  // namespace quillory::cli
