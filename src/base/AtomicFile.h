// Writing a whole file so that readers only ever see the old content or the new one: the content
// goes to a temporary file beside the target, which is then renamed over it.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillory {

// Replaces (or creates) file with content. Throws quillory::Error naming the file and the reason
// when the temporary file cannot be written or renamed; the old file is then unchanged and no
// temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& file, std::string_view content);

}  // namespace quillory
