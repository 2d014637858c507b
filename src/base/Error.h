// Error: the one exception type of the core library.
//
// Every failure that a user can cause (a missing file, undecodable bytes, a broken document, a
// database that cannot be written) is thrown as an Error whose what() is a complete sentence fit
// for a warning box or a line on stderr. Programming errors may still throw std::logic_error.
//
// An Error also carries a kind: what went wrong, as far as the thrower knows, so that a program
// can pick a text of its own (in the user's language) for it. what() stays the complete English
// reason; a kind of General means that no more specific kind is known.
#pragma once

#include <stdexcept>
#include <string>

namespace quillory {

enum class ErrorKind {
  General,           // no more specific kind is known
  Undecodable,       // a source is not valid text in the encoding it was read in
  CorpusReadOnly,    // the corpus file, or the folder it lies in, cannot be written
  CorpusLocked,      // another program holds the corpus locked; trying again may work
  NeedsWriteAccess,  // an interrupted change must be rolled back, which needs write access
  CorpusDamaged,     // the corpus file is damaged (SQLite reports corruption)
  NotACorpus,        // the file is no corpus file of this program
  ConnectFailed,     // a web server could not be reached
  TimedOut,          // a web request ran into its time limit
  TooManyRedirects,  // a web request was redirected too often
  MemoryLimit,       // the result would exceed the memory the program allows itself
  Stopped,           // the user stopped the operation
};

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  ErrorKind kind() const noexcept { return kind_; }

 private:
  ErrorKind kind_ = ErrorKind::General;
};

}  // namespace quillory
