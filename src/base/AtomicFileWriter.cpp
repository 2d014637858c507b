#include "base/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/Error.h"
#include "base/Leftovers.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

std::string reasonOf(int error) { return std::string(std::strerror(error)) + "."; }

// Follows file through symbolic links (relative ones from the folder of the link) to the path
// that is to be written. A dangling link yields its target, which is then created.
fs::path writtenPath(const fs::path& file) {
  fs::path current = file;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) return current;
    const fs::path target = fs::read_symlink(current, error);
    if (error) return current;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  throw Error("\"" + file.string() + "\" could not be written: it is a loop of symbolic links.");
}

mode_t defaultMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 0644;
}

bool beginsWithSqliteHeader(const fs::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return false;
  char header[kSqliteHeader.size()];
  const ssize_t got = ::read(descriptor, header, sizeof header);
  ::close(descriptor);
  return got == static_cast<ssize_t>(sizeof header) &&
         std::string_view(header, sizeof header) == kSqliteHeader;
}

fs::path folderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Whether rest is "-<n>", the tail of a temporary file's name after the process id.
bool isAttemptNumber(std::string_view rest) {
  return rest.size() >= 2 && rest[0] == '-' &&
         rest.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& file) : shown_(file) {
  // What the name stands for, through every link (also the links of /proc that name no path,
  // such as /dev/stdout when it is a pipe).
  struct stat existing {};
  existed_ = ::stat(file.c_str(), &existing) == 0;
  if (existed_) {
    if (S_ISDIR(existing.st_mode)) fail("it is a folder.");
    if (S_ISSOCK(existing.st_mode)) fail("it is a socket.");
    if (S_ISBLK(existing.st_mode)) fail("it is a block device.");
    if (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode)) {
      descriptor_ = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (descriptor_ < 0) fail(reasonOf(errno));
      buffer_.reserve(kBufferSize);
      return;
    }
  }
  // A regular file is replaced where it lies; a name that does not exist (or a dangling link) is
  // created.
  target_ = writtenPath(file);
  if (existed_) {
    if (beginsWithSqliteHeader(target_))
      fail("it is a corpus, which no export or picture may replace.");
    oldOwner_ = existing.st_uid;
    oldGroup_ = existing.st_gid;
  }
  removeLeftoversOfEndedProcesses(folderOf(target_), target_.filename().string() + ".tmp-",
                                  isAttemptNumber);
  openTemporary();
  buffer_.reserve(kBufferSize);
}

void AtomicFileWriter::openTemporary() {
  const std::string stem = target_.string() + ".tmp-" + std::to_string(getpid()) + "-";
  for (int attempt = 0; descriptor_ < 0; ++attempt) {
    temporary_ = stem + std::to_string(attempt);
    // 0666 under the umask: the permission bits of a new file; commit() copies an existing
    // target's bits.
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && (errno != EEXIST || attempt == 100)) {
      const int error = errno;
      temporary_.clear();
      fail("the temporary file beside it cannot be created: " + reasonOf(error));
    }
  }
}

AtomicFileWriter::~AtomicFileWriter() {
  if (committed_) return;
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFileWriter::fail(const std::string& why) {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  committed_ = true;  // nothing left for the destructor to do
  throw Error("\"" + shown_.string() + "\" could not be written: " + why);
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
      fail("writing failed: " + reasonOf(errno));
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  buffer_.clear();
}

void AtomicFileWriter::commit() {
  if (descriptor_ < 0) throw std::logic_error("AtomicFileWriter::commit called twice");
  flushBuffer();
  if (temporary_.empty()) {  // a pipe or a device, written directly
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) fail("writing failed: " + reasonOf(errno));
    committed_ = true;
    return;
  }
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  const mode_t mode = exists ? (existing.st_mode & 07777) : defaultMode();
  if (::fchmod(descriptor_, mode) != 0) fail("its permissions cannot be kept: " + reasonOf(errno));
  if (existed_ && (oldOwner_ != ::geteuid() || oldGroup_ != ::getegid())) {
    // Only a privileged process can hand the file to its old owner; others keep their own.
    [[maybe_unused]] const int ignored = ::fchown(descriptor_, oldOwner_, oldGroup_);
  }
  if (::fsync(descriptor_) != 0) fail("flushing it to the disk failed: " + reasonOf(errno));
  const int closed = ::close(descriptor_);
  descriptor_ = -1;
  if (closed != 0) fail("writing failed: " + reasonOf(errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0)
    fail("the new content cannot replace the old: " + reasonOf(errno));
  committed_ = true;
  // The rename is durable once the folder is on the disk too.
  const int folderDescriptor =
      ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderDescriptor >= 0) {
    const int synced = ::fsync(folderDescriptor);
    const int error = errno;
    ::close(folderDescriptor);
    if (synced != 0)
      throw Error("\"" + shown_.string() +
                  "\" was written, but could not be made durable: " + reasonOf(error));
  }
}

}  // namespace quillory
