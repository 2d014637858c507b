// quillory-cli: the corpus store and the text conversion for scripts and batch work.
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"

namespace {

using quillory::cli::Command;
using quillory::cli::commands;

// Writes to the stream it is given: stdout when help was asked for, stderr when the command line
// was wrong.
void printOverview(std::ostream& out) {
  out << "Usage: quillory-cli COMMAND [ARGUMENTS]\n\n"
         "Builds and reads Quillory corpus files (.crp3) from scripts.\n\nCommands:\n";
  for (const Command& command : commands()) out << "  quillory-cli " << command.synopsis << "\n";
  out << "\n\"quillory-cli COMMAND --help\" describes one command.\n"
         "Exit status: 0 done, 1 failed, 2 wrong command line.\n";
}

void printCommandHelp(const Command& command) {
  std::cout << "Usage: quillory-cli " << command.synopsis << "\n\n" << command.description;
}

// A "--" ends the options, so a later "-h" is an operand: "remove c.crp3 -- -h" runs the command
// instead of printing its help.
bool asksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before any output. From here std::cout has its own buffer, apart from that of C
  // stdio, so output through both needs flushing to keep its order.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) {
    printOverview(std::cerr);
    return 2;
  }
  if (all[0] == "--help" || all[0] == "-h" || all[0] == "help") {
    printOverview(std::cout);
    return 0;
  }
  if (all[0] == "--version") {
    std::cout << "quillory-cli " << QUILLORY_VERSION << "\n";
    return 0;
  }
  const std::vector<std::string> args(all.begin() + 1, all.end());
  for (const Command& command : commands()) {
    if (command.name != all[0]) continue;
    // Looked for before the command parses its arguments, so help works with the required ones
    // left out.
    if (asksForHelp(args)) {
      printCommandHelp(command);
      return 0;
    }
    try {
      const int status = command.run(args);
      // Inside the try, so that an exception while finishing the output is reported as a failure
      // of the command.
      quillory::cli::finishOutput();
      return status;
    } catch (const quillory::cli::UsageError& error) {
      std::cerr << "quillory-cli " << command.name << ": " << error.what() << "\n"
                << "Usage: quillory-cli " << command.synopsis << "\n";
      return 2;
    } catch (const std::bad_alloc&) {
      // What the analyses say when the system refuses them memory, for any other part.
      std::cerr << "quillory-cli " << command.name << ": "
                << quillory::memoryExhaustedError("The command").what() << "\n";
      return 1;
    } catch (const std::exception& error) {
      std::cerr << "quillory-cli " << command.name << ": " << error.what() << "\n";
      return 1;
    }
  }
  // Reached only when no name matched, since a command that matches returns in each branch above.
  std::cerr << "quillory-cli: unknown command \"" << all[0] << "\"\n\n";
  printOverview(std::cerr);
  return 2;
}
