/*
 * Runs the integrity check on one corpus file and turns its report into text and an exit status.
 * The path is examined first, so that a missing file or a folder gets a message of its own.
 * Findings about the corpus go to standard output, while a check that could not be carried out
 * leaves as an Error.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/Error.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/IntegrityCheck.h"

namespace quillory::cli {
namespace {

int runCheck(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 1, 1);
  const std::string& path = args.positional[0];
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    throw Error("cannot check the corpus " + quoted(path) + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw Error(quoted(path) + " is a folder, not a corpus file");
  TerminalProgress progress = TerminalProgress::forStderr();
  // Declared outside the try block because it is read after it.
  IntegrityReport report;
  try {
    report = checkIntegrity(path, &progress);
  } catch (const Error& error) {
    // Rethrown with the path in front, since the message should say which corpus could not be
    // checked.
    throw Error("cannot check the corpus " + quoted(path) + ": " + error.what());
  }
  if (report.sound) {
    std::cout << "The corpus is sound.\n";
    return 0;
  }
  std::cout << "The corpus file is damaged.\n";
  for (const std::string& problem : report.problems) std::cout << problem << "\n";
  // Damage is a result, not an exception, yet the status still lets scripts tell it from a sound
  // corpus.
  return 1;
}

}  // namespace

std::vector<Command> checkCommands() {
  return {
      {"check", "check CORPUS",
       "Runs SQLite's integrity check over the whole corpus file and says whether it is sound.\n"
       "Prints \"The corpus is sound.\" and exits with 0, or \"The corpus file is damaged.\"\n"
       "followed by SQLite's findings, one per line, and exits with 1. A file that cannot be\n"
       "checked (no corpus, locked by another program) is reported on stderr with exit status 1.\n",
       runCheck},
  };
}

}  // namespace quillory::cli
