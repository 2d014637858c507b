// Reading local files whole: the bytes of any file, and plain-text files decoded to UTF-8.
//
// Only regular files are read (after following symbolic links): a named pipe, a device or a
// socket is refused before a byte is read (RegularFile.h).
//
// Failures are thrown as quillory::Error whose message begins "Cannot read file "<path>": " and
// gives the reason (no such file, a folder, a named pipe or device, permission denied, invalid
// bytes, unknown encoding, larger than a corpus can hold); for bytes that are not valid in the
// encoding, its kind is ErrorKind::Undecodable.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// The whole content of the file at `path` (UTF-8), byte for byte.
std::string readFileBytes(const std::string& path);

// Replaces every CR LF and every lone CR by LF, in place and in one pass.
void unifyLineEnds(std::string& text);

// The file's bytes decoded strictly in `encoding` (see Encodings.h), line ends unified. A file of
// more than kLargestTextBytes (RegularFile.h) is refused before it is read. A
// byte-order mark stays in the text unless the encoding removes it (only "utf_16" does).
std::string readTextFile(const std::string& path, std::string_view encoding);

}  // namespace quillory
