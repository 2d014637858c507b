// AtomicFileWriter: the one way the program writes a file of its own (exports, pictures, the
// settings), piece by piece, so that readers only ever see the old content or the whole new one.
// writeFileAtomically (AtomicFile.h) is the same for content held in one string.
//
// What the target is decides how it is written:
// - A regular file, or a name that does not exist yet: the pieces go to a new temporary file
//   beside it ("<name>.tmp-<pid>-<n>"); commit() flushes it to the disk, gives it the target's
//   permission bits and owner (or those a new file gets under the umask), renames it over the
//   target and flushes the folder, so that the new content survives a crash once commit()
//   returns. Temporary files beside the target that processes no longer running left behind
//   (killed during a write) are removed first.
// - A named pipe or a character device (/dev/stdout, a terminal): opened and written directly,
//   with no temporary file and no rename, since it cannot be replaced without destroying it.
// - A folder, a socket or a block device: refused.
// - A corpus (a file that begins with the header of an SQLite database): refused, so that an
//   export or a picture never takes the place of a corpus.
// A target that is a symbolic link (also a chain of links, or one whose target does not exist
// yet) keeps the link: the file it points to is written.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quillory {

class AtomicFileWriter {
 public:
  // Checks the target and creates the temporary file, or opens the pipe or device. Throws
  // quillory::Error "\"<file>\" could not be written: <reason>" when the target is refused or
  // cannot be opened.
  explicit AtomicFileWriter(const std::filesystem::path& file);
  // Without a successful commit(): removes the temporary file; the target stays as it was. (What
  // went into a pipe or device cannot be taken back.)
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Appends bytes (buffered). Throws quillory::Error naming the target when writing fails.
  void write(std::string_view bytes);

  // Puts the new content in place of the target. Throws quillory::Error naming the target and the
  // reason; the target is then unchanged and the temporary file removed. A failure to flush the
  // folder after the rename is reported too, though the new content is in place by then. Call it
  // once.
  void commit();

 private:
  void openTemporary();
  void flushBuffer();
  [[noreturn]] void fail(const std::string& why);

  std::filesystem::path shown_;      // the target as the caller named it, for messages
  std::filesystem::path target_;     // the file written, after following symbolic links
  std::filesystem::path temporary_;  // beside target_; empty when target_ is written directly
  int descriptor_ = -1;              // of temporary_ or target_, while it is open
  bool existed_ = false;             // target_ existed when the writer was made
  uid_t oldOwner_ = 0;
  gid_t oldGroup_ = 0;
  std::string buffer_;
  bool committed_ = false;
};

}  // namespace quillory
