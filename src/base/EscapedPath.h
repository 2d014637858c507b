// Stored paths, word forms and texts in a form that cannot reach a terminal as a command nor make
// an XML document ill-formed: the form of quillory-cli's text output, of the exports and of the
// vertical-text export.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

// path (or a word form: any one field of a text output that names something) with the bytes that
// would break a line of text output, reach a terminal as a command or be refused by XML 1.0 written
// as escapes: "\n" for a line feed, "\t" for a tab, "\\" for a backslash and "\xHH" for any other
// control character (C0, DEL and the C1 controls, each byte of them), for the noncharacters
// U+FFFE and U+FFFF and for bytes that are no UTF-8. Every other character is kept as it is, so
// the result is always valid UTF-8 that XML 1.0 allows, on one line, and the path can be read
// back from it. Never throws except std::bad_alloc.
std::string escapedPath(std::string_view path);

// text as a reader sees it on a terminal: its line feeds, tabs and carriage returns (the layout of
// the text) and its backslashes kept, every other character that escapedPath escapes written as
// "\xHH". Unlike escapedPath's result this cannot be read back in every case (a text may hold
// "\x1B" itself); it is for showing a text or a context of one. Never throws except
// std::bad_alloc.
std::string textWithEscapedControls(std::string_view text);

}  // namespace quillory
