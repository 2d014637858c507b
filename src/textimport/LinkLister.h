// LinkLister: the links of a web page as it came from the server.
//
// The raw bytes are parsed with libxml2's HTML parser, which decides their character encoding
// itself (byte-order mark, a character set declared in the page, else its default). The result is
// the value of the href attribute of every "a" element that has one, in document order, as the
// parser gives it (UTF-8, entities replaced, nothing else changed). A body the parser cannot make
// a document of (an empty one) has no links; that is not an error. Bytes that the page's declared
// encoding cannot convert end what the parser reads of it, silently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory {

std::vector<std::string> listLinks(std::string_view pageBytes);

}  // namespace quillory
