// How a connection to a corpus file may use the file.
#pragma once

namespace quillory {

// kReadOnly never writes the file, nor creates it.
enum class FileAccess { kReadWrite, kReadOnly };

}  // namespace quillory
