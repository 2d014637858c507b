/*
 * Turns a path into an open descriptor that is known to belong to a regular file, then hands out
 * its bytes in order. The constructor opens first and checks the type on the descriptor, so what
 * was checked is what gets read. read() and readRest() share the descriptor's file position, so
 * each call goes on where the last one stopped. Errors go through fail(), which puts the path
 * before the reason.
 */
#include "base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Error.h"

namespace quillory {
namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& path) : path_(path) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor_ < 0) fail(std::strerror(errno));
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0) {
    // close() may overwrite errno, so it is saved first. The descriptor is closed by hand because
    // a constructor that throws never runs the destructor.
    const int error = errno;
    ::close(descriptor_);
    fail(std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(descriptor_);
    fail(kindOf(info.st_mode));
  }
  ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
  size_ = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile() { ::close(descriptor_); }

void RegularFile::fail(const std::string& reason) const {
  throw Error("Cannot read file \"" + path_.string() + "\": " + reason);
}

std::string RegularFile::read(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    // One call may deliver fewer bytes than asked, so the loop continues at done until count is
    // reached or a read returns 0.
    const ssize_t got = ::read(descriptor_, bytes.data() + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(std::strerror(errno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

std::string RegularFile::readRest() {
  const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
  // With size 100 and position 30 this asks for 70 bytes. A failed lseek or a position at or past
  // size_ gives 0, and the loop below does all the reading.
  const std::uint64_t expected =
      position >= 0 && size_ > static_cast<std::uint64_t>(position) ? size_ - position : 0;
  std::string bytes = read(static_cast<std::size_t>(expected));
  // Read on to the real end: the file may have grown since it was opened.
  for (std::string more; !(more = read(1 << 16)).empty();) bytes += more;
  return bytes;
}

}  // namespace quillory
