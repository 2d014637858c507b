// The commands of quillory-cli. Each takes the arguments after the command name, writes results
// to standard output, and returns the exit status: 0 done, 1 failed (one line on stderr per
// failure). Wrong command lines throw UsageError (exit status 2).
#pragma once

#include <string>
#include <vector>

namespace quillory::cli {

struct Command {
  std::string name;
  std::string synopsis;     // one line: "new CORPUS"
  std::string description;  // a few lines for "--help"
  int (*run)(const std::vector<std::string>& args);
};

// Every command, in the order of the help overview.
const std::vector<Command>& commands();

// The groups that commands() joins, one source file each.
std::vector<Command>
storeCommands();  // StoreCommands.cpp: new add remove list info show convert tokens
std::vector<Command> crawlCommands();        // CrawlCommands.cpp: crawl
std::vector<Command> analysisCommands();     // AnalysisCommands.cpp: freq conc cite
std::vector<Command> collocationCommands();  // CollocationCommands.cpp: colloc ngrams
std::vector<Command> keywordCommands();      // KeywordCommands.cpp: keywords plot
std::vector<Command> mergeCommands();        // MergeCommands.cpp: merge
std::vector<Command> exportCommands();       // ExportCommands.cpp: export-vrt
std::vector<Command> checkCommands();        // CheckCommands.cpp: check
std::vector<Command> indexCommands();        // IndexCommands.cpp: index

}  // namespace quillory::cli
