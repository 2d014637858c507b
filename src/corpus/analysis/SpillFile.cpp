/*
 * Keeps one open descriptor to a file that no longer has a name, and moves bytes to and from it at
 * explicit offsets. Since pwrite and pread leave the file position alone, reads and writes need no
 * seek between them. Each failure goes through fail(), which builds the sentence from the analysis
 * name.
 */
#include "corpus/analysis/SpillFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/Error.h"

namespace quillory {

SpillFile::SpillFile(std::string analysis) : analysis_(std::move(analysis)) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) fail("cannot find the folder for temporary files: " + error.message());
  folder_ = "\"" + folder.string() + "\"";
  std::string name = (folder / "quillory-spill-XXXXXX").string();
  // mkstemp replaces the six X in place, hence the writable name, which the unlink below then
  // needs.
  fd_ = ::mkstemp(name.data());
  if (fd_ < 0) fail("cannot make a temporary file in " + folder_ + ": " + std::strerror(errno));
  ::unlink(name.c_str());
}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SpillFile::fail(const std::string& what) const { throw Error(analysis_ + " " + what + "."); }

void SpillFile::write(std::uint64_t offset, const void* data, std::size_t bytes) {
  const char* from = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t written = ::pwrite(fd_, from, bytes, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    // A result of 0 sets no errno, so it is reported as a full disk instead of being retried
    // forever.
    if (written <= 0) {
      fail("cannot write a temporary file in " + folder_ + ": " +
           std::strerror(written < 0 ? errno : ENOSPC));
    }
    // A call may transfer only part of the bytes; the loop carries on with the rest.
    from += written;
    offset += static_cast<std::uint64_t>(written);
    bytes -= static_cast<std::size_t>(written);
  }
}

void SpillFile::read(std::uint64_t offset, void* data, std::size_t bytes) const {
  char* to = static_cast<char*>(data);
  while (bytes > 0) {
    const ssize_t got = ::pread(fd_, to, bytes, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Here 0 means the end of the file, so a range never fully written fails rather than leaving
    // data partly filled unnoticed.
    if (got <= 0) {
      fail("cannot read back its temporary file in " + folder_ + ": " +
           (got < 0 ? std::strerror(errno) : "it ends too soon"));
    }
    to += got;
    offset += static_cast<std::uint64_t>(got);
    bytes -= static_cast<std::size_t>(got);
  }
}

}  // namespace quillory
