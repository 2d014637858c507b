/*
 * Adds web pages to an existing corpus. The command line is checked and turned into a web request
 * before the corpus is opened for writing; the harvest then stores the pages, and its outcome
 * decides which notes go to standard error. Only failures of the harvest are reported here; wrong
 * options and a corpus that cannot be opened leave as exceptions for the caller.
 */
#include <iostream>

#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"
#include "corpus/intake/WebImport.h"

namespace quillory::cli {
namespace {

int runCrawl(const std::vector<std::string>& raw) {
  const Arguments args =
      parseArguments(raw, {{"pages", true}, {"scope", true}, {"encoding", true}});
  expectPositional(args, 2, 2);
  const std::string scope = args.value("scope", "server");
  if (scope != "server" && scope != "subdir")
    throw UsageError("--scope must be \"server\" or \"subdir\", not " + quoted(scope));
  const std::string encoding = encodingOption(args);
  // --pages is handed on as text, because a value that is no whole number is not an error: the
  // help promises 10 for it.
  const WebRequest request = webRequest(args.positional[1], args.value("pages", "1"));
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  openCorpus(korpus, args.positional[0], FileAccess::kReadWrite);
  try {
    const HarvestOutcome outcome = harvestWeb(korpus, request, scope, encoding);  // commits
    // Skipped pages leave the exit status at 0.
    if (outcome.pages.skippedErrorPages > 0)
      std::cerr << "quillory-cli crawl: " << outcome.pages.stored << " pages stored, "
                << outcome.pages.skippedErrorPages
                << " skipped: they answered with an error status\n";
    // 0 means that there is nothing to report about the status of a single page.
    if (outcome.singlePageError != 0)
      std::cerr << "quillory-cli crawl: " << request.address << " answered with the error status "
                << outcome.singlePageError << "; its page was added all the same\n";
  } catch (const std::exception& error) {
    // The harvest commits its own work, so nothing is undone here: pages stored before the failure
    // stay in the corpus. The progress display is reset first so that the error gets a line of its
    // own.
    progress.reset();
    std::cerr << "Error: " << error.what() << "\n";
    korpus.db_close();
    return 1;
  }
  korpus.db_close();
  return 0;
}

}  // namespace

// The entry's help states the defaults "1" and "server" that runCrawl sets, so the two must change
// together.
std::vector<Command> crawlCommands() {
  return {
      {"crawl", "crawl CORPUS URL [--pages N] [--scope server|subdir] [--encoding ENC]",
       "Adds web pages to the corpus. With --pages 1 (the default) the one page at URL is added.\n"
       "With more, the pages are harvested breadth first from URL, following links (and\n"
       "redirects) that stay on the server: the same scheme, host and port (--scope server, the\n"
       "default), or also below the start page's folder (--scope subdir), never links with a\n"
       "\"#\", until N pages are stored or no link is left. Pages that answer with an error\n"
       "status (400 to 599) are skipped, not counted, and not read for links; their number is\n"
       "said on standard error. A single page (--pages 1) is added whatever its status, with a\n"
       "note on standard error for an error status. A value\n"
       "of --pages that is no whole number means 10. URL gets \"http://\" in front unless it\n"
       "begins with \"http://\" or \"https:/\". Pages are decoded in ENC (default utf_8) whatever\n"
       "they declare; invalid bytes become U+FFFD. A failure ends the harvest with \"Error:\" and\n"
       "its reason on standard error and exit status 1; the pages stored before it are kept.\n"
       "Only http and https addresses are fetched.\n",
       runCrawl},
  };
}

}  // namespace quillory::cli
