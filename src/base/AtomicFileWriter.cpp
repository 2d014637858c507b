/*
 * Collects pieces in a buffer, writes them to a temporary file and renames that over the target in
 * commit(). An open descriptor_ means that writing is still allowed; committed_ tells the
 * destructor that no temporary file is left to remove. Both a successful commit() and fail() end
 * in that state, so the object cannot be used again after either.
 */
#include "base/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/Error.h"

namespace quillory {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// The file a write to `file` should replace: the end of a chain of symbolic links, or `file`.
std::filesystem::path followLinks(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_symlink(file, error)) return file;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
  return error ? file : resolved;
}

std::string reasonOf(int error) { return std::strerror(error); }

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& file) : target_(followLinks(file)) {
  const std::string stem = target_.string() + ".tmp-" + std::to_string(getpid()) + "-";
  // O_EXCL refuses a name that is taken, and the next number is tried: process 4711 writing
  // out.txt tries out.txt.tmp-4711-0, then -1, up to -100. Any error other than EEXIST ends the
  // search at once.
  for (int attempt = 0; descriptor_ < 0; ++attempt) {
    temporary_ = stem + std::to_string(attempt);
    // 0666 under the umask: the permission bits of a new file; commit() copies an existing
    // target's bits.
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && (errno != EEXIST || attempt == 100)) {
      const int error = errno;
      throw Error("\"" + target_.string() + "\" could not be written: " + reasonOf(error));
    }
  }
  buffer_.reserve(kBufferSize);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (committed_) return;
  if (descriptor_ >= 0) ::close(descriptor_);
  ::unlink(temporary_.c_str());
}

// The reason arrives as finished text, so the close and unlink here cannot spoil it by changing
// errno.
void AtomicFileWriter::fail(const std::string& why) {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  ::unlink(temporary_.c_str());
  committed_ = true;  // nothing left for the destructor to do
  throw Error("\"" + target_.string() + "\" could not be written: " + why);
}

void AtomicFileWriter::write(std::string_view bytes) {
  if (descriptor_ < 0) throw std::logic_error("AtomicFileWriter::write after commit");
  // Flushing first keeps the pieces in order and the buffer within its limit. With 1,000,000 bytes
  // held, a piece of 100,000 would pass 1,048,576, so the old bytes are written and the new ones
  // kept. A piece of the full size or more finds the buffer empty and is written at once.
  if (buffer_.size() + bytes.size() > kBufferSize) flushBuffer();
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes);
    flushBuffer();
  } else {
    buffer_.append(bytes);
  }
}

void AtomicFileWriter::flushBuffer() {
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(reasonOf(errno));
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  buffer_.clear();
}

void AtomicFileWriter::commit() {
  if (descriptor_ < 0) throw std::logic_error("AtomicFileWriter::commit called twice");
  flushBuffer();
  struct stat existing {};
  // stat() fails when there is no target yet; the bits given by open() then stay.
  if (::stat(target_.c_str(), &existing) == 0 &&
      ::fchmod(descriptor_, existing.st_mode & 07777) != 0)
    fail(reasonOf(errno));
  if (::fsync(descriptor_) != 0) fail(reasonOf(errno));
  const int closed = ::close(descriptor_);
  // Reset before the result is checked, so that fail() does not close the descriptor a second
  // time.
  descriptor_ = -1;
  if (closed != 0) fail(reasonOf(errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(reasonOf(errno));
  // The temporary name is gone after the rename, so the destructor has nothing to remove, even if
  // the folder flush below throws.
  committed_ = true;
  // The rename is durable once the folder is on the disk too.
  const std::filesystem::path folder =
      target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
  const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    const int synced = ::fsync(folderDescriptor);
    const int error = errno;
    ::close(folderDescriptor);
    if (synced != 0)
      throw Error("\"" + target_.string() +
                  "\" was written, but could not be made durable: " + reasonOf(error));
  }
}

}  // namespace quillory
