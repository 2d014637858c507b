/*
 * Resolves the target, prepares a complete temporary file and renames it into place. Links are
 * followed first because rename() would replace the link itself. Until the rename only the
 * temporary file is touched, so each earlier failure needs just its removal before the Error is
 * thrown.
 */
#include "base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "base/Error.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;

// Follows file through symbolic links (relative ones from the folder of the link) to the path
// that is to be written. A dangling link yields its target, which is then created.
fs::path writtenPath(const fs::path& file) {
  fs::path current = file;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) return current;
    const fs::path target = fs::read_symlink(current, error);
    if (error) return current;
    // A link /a/b to c/d leads to /a/c/d, while an absolute target replaces the whole path.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  throw Error("\"" + file.string() + "\" could not be written: it is a loop of symbolic links.");
}

// Reads the umask from /proc, because umask() can only report it by changing it for the whole
// process. The value is octal: 0022 gives 0666 & ~0022 = 0644, which is also the result when no
// such line is found.
mode_t defaultMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 0644;
}

std::string reason(int error) { return std::string(std::strerror(error)) + "."; }

// write() may take only part of the content, so the loop goes on with the rest. On false, errno
// still holds the reason.
bool writeAll(int descriptor, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void flushFolder(const fs::path& folder) {
  const int descriptor =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

void writeFileAtomically(const fs::path& file, std::string_view content) {
  const fs::path target = writtenPath(file);
  const auto fail = [&](const std::string& why) -> void {
    throw Error("\"" + file.string() + "\" could not be written: " + why);
  };

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) fail("it is a folder.");

  // Lying in the target's folder keeps both names on one file system, which rename() needs.
  // mkstemp() fills in the X's in place, so pattern then holds the real name.
  std::string pattern = target.string() + ".tmp-XXXXXX";
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) fail("the temporary file beside it cannot be created: " + reason(errno));
  const fs::path temporary = pattern;
  const auto failAndClean = [&](const std::string& why) {
    // close() and unlink() may overwrite errno, so the cause is saved first.
    const int saved = errno;
    ::close(descriptor);
    ::unlink(temporary.c_str());
    errno = saved;
    fail(why + reason(saved));
  };

  const mode_t mode = exists ? (old.st_mode & 07777) : defaultMode();
  // mkstemp() creates the file with mode 0600, so the bits must be set even for a new file.
  if (::fchmod(descriptor, mode) != 0) failAndClean("its permissions cannot be kept: ");
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only a privileged process can hand the file to its old owner; others keep their own.
    [[maybe_unused]] const int ignored = ::fchown(descriptor, old.st_uid, old.st_gid);
  }
  if (!writeAll(descriptor, content)) failAndClean("writing failed: ");
  if (::fsync(descriptor) != 0) failAndClean("flushing it to the disk failed: ");
  // close() can report a delayed write error. The descriptor must not be closed again, so
  // failAndClean is not used from here on.
  if (::close(descriptor) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    fail("writing failed: " + reason(saved));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    fail("the new content cannot replace the old: " + reason(saved));
  }
  flushFolder(target.parent_path());
}

}  // namespace quillory
