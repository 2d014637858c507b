#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/Error.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"

namespace quillory::cli {
namespace {

int runMerge(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 2, 2);
  const std::string& other = args.positional[1];
  // The store passes over a path with nothing behind it in silence; on the command line that is
  // most likely a typing error, so it is reported.
  struct stat info {};
  if (stat(other.c_str(), &info) != 0)
    throw Error("cannot merge " + quoted(other) + ": " + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw Error(quoted(other) + " is a folder, not a corpus file");
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  openCorpus(korpus, args.positional[0], FileAccess::kReadWrite);
  try {
    korpus.db_import(other);  // commits, also after a failure, and resets the progress bar
  } catch (const std::exception& error) {
    std::cerr << "quillory-cli merge: " << error.what() << "\n";
    refreshIndex(korpus, "merge", &progress);
    korpus.db_close();
    return 1;
  }
  refreshIndex(korpus, "merge", &progress);
  korpus.db_close();
  return 0;
}

}  // namespace

std::vector<Command> mergeCommands() {
  return {
      {"merge", "merge CORPUS OTHER",
       "Adds every text of OTHER to CORPUS. OTHER is a corpus file of this program or a corpus\n"
       "file of version 2.x. Each text is normalised and tokenised again; a text whose source\n"
       "name CORPUS already holds replaces it. OTHER itself is only read. When a text cannot be\n"
       "added, the merge stops there with exit status 1; the texts added before it are kept.\n"
       "A corpus cannot be merged into itself. A corpus index (see index) is brought up to date\n"
       "after the commit.\n",
       runMerge},
  };
}

}  // namespace quillory::cli
