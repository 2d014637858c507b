// AtomicFileWriter: writing a file piece by piece so that readers only ever see the old content or
// the whole new one, for output too large to hold in memory (writeFileAtomically in AtomicFile.h
// takes a whole string).
//
// The pieces go to a new temporary file beside the target; commit() flushes it to the disk, gives
// it the target's permission bits (or those a new file gets under the umask), renames it over the
// target and flushes the folder, so that the new content survives a crash once commit() returns.
// A target that is a symbolic link keeps the link: the file it points to is replaced.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillory {

class AtomicFileWriter {
 public:
  // Creates the temporary file. Throws quillory::Error naming the target when it cannot.
  explicit AtomicFileWriter(const std::filesystem::path& file);
  // Without a successful commit(): removes the temporary file; the target stays as it was.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends bytes (buffered). Throws quillory::Error naming the target when writing fails.
  void write(std::string_view bytes);

  // Puts the new content in place of the target. Throws quillory::Error naming the target and the
  // reason; the target is then unchanged and the temporary file removed. Call it once.
  void commit();

 private:
  void flushBuffer();
  [[noreturn]] void fail(const std::string& why);

  std::filesystem::path target_;     // the file replaced, after following a symbolic link
  std::filesystem::path temporary_;  // beside target_
  int descriptor_ = -1;              // of temporary_, while it is open
  std::string buffer_;
  bool committed_ = false;
};

}  // namespace quillory
