// Pieces that the commands of quillory-cli share.
#pragma once

#include <cstddef>
#include <string>

#include "cli/Arguments.h"
#include "corpus/Korpus.h"

namespace quillory::cli {

// Throws UsageError unless minimum <= number of positional arguments <= maximum.
void expectPositional(const Arguments& args, std::size_t minimum, std::size_t maximum);

// The value of --encoding, "utf_8" when absent. Throws UsageError for a name no reader knows.
std::string encodingOption(const Arguments& args);

// The text between double quotation marks, for naming paths in messages.
std::string quoted(const std::string& text);

// Opens an existing corpus file into the unconnected korpus; never creates one. Throws Error with
// one clear line for a missing path, a folder, a file that is not a database, a database
// without the corpus tables or with more than them, a corpus locked by another program, and one
// whose interrupted change cannot be rolled back for want of write access. The store's "Database
// error!" line is suppressed: standard output carries results only.
void openCorpus(Korpus& korpus, const std::string& path);

// Sends the store's "Database error!" line nowhere: quillory-cli reports failures itself, on
// standard error, and keeps standard output for results.
void silenceStoreDiagnostics();

// Writes text to standard output byte for byte.
void writeExactly(const std::string& text);

}  // namespace quillory::cli
