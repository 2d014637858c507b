/*
 * Scans a folder for names made of prefix, process id and rest, and deletes those whose rest the
 * caller accepts and whose process is gone.
 */
#include "base/Leftovers.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillory {
namespace {

// Signal 0 only probes. Any error but ESRCH, such as EPERM for another user's process, counts as
// still running.
bool processHasEnded(pid_t pid) { return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

void removeLeftoversOfEndedProcesses(
    const std::filesystem::path& folder, std::string_view prefix,
    const std::function<bool(std::string_view rest)>& restAccepted) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view afterPrefix = std::string_view(name).substr(prefix.size());
    const std::size_t digits = afterPrefix.find_first_not_of("0123456789");
    const std::size_t pidLength = digits == std::string_view::npos ? afterPrefix.size() : digits;
    // Nine digits at most keep the number within pid_t. With the prefix "out.vrt.tmp-",
    // "out.vrt.tmp-4711-0" gives 4711 and the rest "-0".
    if (pidLength == 0 || pidLength > 9 || afterPrefix[0] == '0') continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(afterPrefix.substr(0, pidLength))));
    if (!restAccepted(afterPrefix.substr(pidLength)) || !processHasEnded(pid)) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace quillory
