/*
 * Joins the command lists of all groups into one table, built on the first call and then kept; the
 * order of the groups sets that of the commands.
 */
#include "cli/Commands.h"

namespace quillory::cli {

const std::vector<Command>& commands() {
  static const std::vector<Command> all = [] {
    std::vector<Command> joined;
    for (auto group :
         {storeCommands, crawlCommands, analysisCommands, collocationCommands, keywordCommands,
          mergeCommands, exportCommands, checkCommands, indexCommands}) {
      for (Command& command : group()) joined.push_back(std::move(command));
    }
    return joined;
  }();
  return all;
}

}  // namespace quillory::cli
