/*
 * Builds the index of a corpus on request and keeps an existing one in step with changes to the
 * corpus. The index command parses its arguments, opens the corpus and prints what buildIndex
 * returns; its failures travel up as exceptions. refreshIndex is called by the commands that
 * change a corpus, after their commit, and turns a failure into a warning on stderr, so the two
 * paths treat errors in opposite ways.
 */
#include <iostream>

#include "base/Error.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"

namespace quillory::cli {
namespace {

int runIndex(const std::vector<std::string>& raw) {
  // The value of --memory-limit is not read here; it travels inside args to openForAnalysis.
  const Arguments args = parseArguments(raw, {{"memory-limit", true}});
  expectPositional(args, 1, 1);
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus;
  // Building writes the index's folder, never the corpus file.
  openForAnalysis(korpus, args);
  Output out;
  out.line(korpus.buildIndex(&progress));
  out.flush();
  return 0;
}

}  // namespace

// Reports a failure instead of passing it on: the callers have already committed their change, and
// an exception here would turn a change that is kept into exit status 1. progress may be null, as
// remove passes it.
void refreshIndex(Korpus& korpus, const std::string& command, Progress* progress) {
  try {
    // A corpus without an index gets none here.
    if (korpus.hasIndex()) korpus.updateIndex(progress);
  } catch (const std::exception& error) {
    std::cerr << "quillory-cli " << command
              << ": warning: the corpus index could not be brought up to date, and is not used "
                 "until it is: "
              << error.what() << "\n";
  }
}

std::vector<Command> indexCommands() {
  return {
      {"index", "index CORPUS [--memory-limit MIB]",
       "Builds the index of the corpus from its token rows, or builds it anew, and prints the\n"
       "folder it is in: \"CORPUS.idx\" beside the corpus file, or, when that folder cannot be\n"
       "made or written, a folder of the user's cache ($XDG_CACHE_HOME, by default ~/.cache,\n"
       "then quillory/index). The frequency list, its dispersion and the keywords (of CORPUS\n"
       "and of a reference) take their counts, the collocates and the n-grams their tokens,\n"
       "from the index, and conc, cite and plot search only the texts that the index shows can\n"
       "hold a hit, while the index records the corpus's present state, with the same output as\n"
       "without it; any other change to the corpus file (also by another program) leaves the\n"
       "index unused until it is brought up to date.\n"
       "Once a corpus has an index, add, remove and merge bring it up to date after their\n"
       "commit: they append the texts added and mark those removed, and build it anew now and\n"
       "then (after many updates, or when another program changed the corpus otherwise).\n"
       "The corpus file itself is only read. Deleting the index's folder loses nothing.\n"
       "QUILLORY_NO_INDEX=1 in the environment, or --no-index of freq, keywords, colloc,\n"
       "ngrams, conc, cite and plot, leaves every index unused. Building stops with exit status\n"
       "1 when it would take more memory than the program allows itself (half of the machine's\n"
       "memory, or --memory-limit MiB); the old index then stays as it was.\n",
       runIndex},
  };
}

}  // namespace quillory::cli
