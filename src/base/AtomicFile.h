// Writing a whole file so that readers only ever see the old content or the new one, even across
// a power cut. The rules for what the target may be are those of AtomicFileWriter
// (AtomicFileWriter.h): a regular file is replaced through a temporary file, flushed and renamed;
// a named pipe or character device is written directly; a folder, socket, block device or corpus
// is refused.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillory {

// Replaces (or creates) file with content.
//
// A file that exists keeps its permission bits (a 0600 file stays 0600); a new file gets 0666
// less the process's umask, like any file the program creates. When file is a symbolic link
// (also a chain of links, or a link whose target does not exist yet), the file it points to is
// written and the link stays a link.
//
// Throws quillory::Error naming the file and the reason when the target is refused or the
// temporary file cannot be created, written, flushed or renamed; the old file is then unchanged
// and no temporary file is left behind.
void writeFileAtomically(const std::filesystem::path& file, std::string_view content);

}  // namespace quillory
