// Pieces that the commands of quillory-cli share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/EscapedPath.h"  // escapedPath, the form of stored paths in text output
#include "cli/Arguments.h"
#include "corpus/Korpus.h"
#include "corpus/search/HitBounds.h"

namespace quillory::cli {

// Throws UsageError unless minimum <= number of positional arguments <= maximum.
void expectPositional(const Arguments& args, std::size_t minimum, std::size_t maximum);

// The program's name of the encoding that --encoding names (EncodingNames.h: any of its names or
// aliases, in any case), "utf_8" when absent. Throws UsageError for a name that stands for none of
// the program's encodings.
std::string encodingOption(const Arguments& args);

// The paragraphs of "--help" that list the names --encoding takes, one encoding a line.
std::string encodingHelp();

// Whether a source names a web page: it begins with "http://" or "https://".
bool isWebAddress(const std::string& source);

// The name under which a local source is stored, as the desktop program's file chooser hands it
// over: its absolute path (relative to the working folder), with "." and ".." resolved by the
// names alone, so that symbolic links stay as they are. A web address (http:// or https://) is
// kept as given.
std::string sourceName(const std::string& source);

// The stored name that `given` means in the open corpus: given itself when a text is stored
// under it (a relative path that an older run stored as typed), else sourceName(given) when a
// text is stored under that, else given.
std::string storedName(Korpus& korpus, const std::string& given);

// The bounds of a search: --whole-word for whole words, --token for whole tokens (the tokens the
// lists count), neither for none. Throws UsageError when both are given.
HitBounds boundsOption(const Arguments& args);

// The text between double quotation marks, for naming paths in messages.
std::string quoted(const std::string& text);

// Removes what runs of `new` for the corpus at path left beside it ("<corpus>.new-PID" and its
// journal) when they were killed: those of processes that no longer run.
void removeLeftoversOfNew(const std::filesystem::path& corpus);

// Throws UsageError when output exists and is the same file (device and inode, whatever the path
// says) as one of inputs: a command must never write over what it reads.
void refuseOutputThatIsAnInput(const std::filesystem::path& output,
                               const std::vector<std::filesystem::path>& inputs);

// Opens an existing corpus file into the unconnected korpus; never creates one. Throws Error with
// one clear line for a missing path, a folder, a file that is not a database, a database
// without the corpus tables or with more than them, a corpus locked by another program, and one
// whose interrupted change cannot be rolled back for want of write access. The store's "Database
// error!" line is suppressed: standard output carries results only. Commands that only read pass
// FileAccess::kReadOnly, so that the file is never written (Korpus::db_connect).
void openCorpus(Korpus& korpus, const std::string& path, FileAccess access);

// After a command committed a change: builds the corpus index again when the corpus has one
// (Korpus::hasIndex), reporting to progress (may be null). A failure is a warning on stderr
// naming command, never the command's failure: the index is derived data, and one that is out of
// date is not used. Defined in IndexCommands.cpp.
void refreshIndex(Korpus& korpus, const std::string& command, Progress* progress);

// Opens the corpus of the first positional argument for reading (openCorpus, FileAccess::kReadOnly)
// under the memory limit of --memory-limit, a whole number of MiB; without it the store's default
// holds (half of the machine's memory). Throws UsageError for any other value of --memory-limit,
// before opening anything, and what openCorpus throws.
void openForAnalysis(Korpus& korpus, const Arguments& args);

// Sends the store's "Database error!" line nowhere: quillory-cli reports failures itself, on
// standard error, and keeps standard output for results.
void silenceStoreDiagnostics();

// Writes text to standard output byte for byte. Throws Error as soon as standard output cannot be
// written (a full disk, a pipe whose reader has gone when SIGPIPE is ignored).
void writeExactly(std::string_view text);

// Result lines for standard output, written in pieces of about a megabyte so that very long
// results need no second copy. flush() must end the output; a failed write throws Error.
class Output {
 public:
  void line(const std::string& text) {
    buffer_ += text;
    buffer_ += '\n';
    if (buffer_.size() > (1 << 20)) flush();
  }
  // Whole lines, each ending in '\n'.
  void lines(const std::string& text) {
    buffer_ += text;
    if (buffer_.size() > (1 << 20)) flush();
  }
  void flush() {
    writeExactly(buffer_);
    buffer_.clear();
  }

 private:
  std::string buffer_;
};

// Flushes standard output. Throws Error when that, or any earlier write to std::cout, failed: a
// result that did not reach its reader is a failure of the command.
void finishOutput();

}  // namespace quillory::cli
