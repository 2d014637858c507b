// Files that a process killed in the middle of a write leaves beside its target: a temporary file
// or a corpus being built, named after the target, the writer's process id and perhaps more
// ("out.vrt.tmp-4711-0", "c.crp3.new-4711-journal"). The next write to the same target removes
// those of processes that no longer run; those of running processes (which may still be writing)
// and of this process stay.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace quillory {

// Removes every entry of folder named prefix + <process id> + rest, where the process no longer
// runs and restAccepted(rest) holds. Failures (a folder that cannot be listed, a file that cannot
// be removed) are not reported: the leftovers only take space.
void removeLeftoversOfEndedProcesses(
    const std::filesystem::path& folder, std::string_view prefix,
    const std::function<bool(std::string_view rest)>& restAccepted);

}  // namespace quillory
