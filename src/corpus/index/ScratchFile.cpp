/*
 * Opens a nameless read-write file in a folder and moves bytes to and from it. Appending writes at
 * the tracked size and advances it, while reading takes its own offset and leaves the size alone.
 * Both repeat partial transfers until the request is complete, or throw with the text of the
 * current errno.
 */
#include "corpus/index/ScratchFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Error.h"

namespace quillory {

ScratchFile::ScratchFile(const std::filesystem::path& folder) : folder_(folder) {
  descriptor_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor_ < 0) {
    std::string name = (folder / ".scratch-XXXXXX").string();
    // mkostemp fills the chosen name into the string in place; once that name is unlinked, the
    // data stays reachable through the descriptor.
    descriptor_ = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0) fail("made");
    ::unlink(name.c_str());
  }
}

ScratchFile::~ScratchFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void ScratchFile::fail(const char* what) const {
  throw Error("A temporary file of the corpus index could not be " + std::string(what) + " in \"" +
              folder_.string() + "\": " + std::strerror(errno) + ".");
}

void ScratchFile::append(const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::pwrite(descriptor_, at, size, static_cast<off_t>(size_));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno, so one is given here for fail to word.
      if (written == 0) errno = ENOSPC;
      fail("written");
    }
    at += written;
    size -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uint64_t>(written);
  }
}

void ScratchFile::read(std::uint64_t offset, void* into, std::size_t size) const {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::pread(descriptor_, at, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // 0 means that the file ended before size bytes came.
      if (got == 0) errno = EIO;
      fail("read");
    }
    at += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
}

}  // namespace quillory
