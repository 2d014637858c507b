// The stored path of a text in a form that keeps to one line of valid UTF-8 and cannot reach a
// terminal as a command: the form of quillory-cli's text output and of the vertical-text export.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// path with the bytes that would break a line of text output or reach a terminal as a command
// written as escapes: "\n" for a line feed, "\t" for a tab, "\\" for a backslash and "\xHH" for
// any other control character (C0, DEL and the C1 controls, each byte of them) and for bytes
// that are no UTF-8. Every other character is kept as it is, so the result is always valid
// UTF-8 and the path can be read back from it. Never throws except std::bad_alloc.
std::string escapedPath(std::string_view path);

}  // namespace quillory
