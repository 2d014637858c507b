// LinkLister: the links of a web page as it came from the server.
//
// The raw bytes are parsed with libxml2's HTML parser, which decides their character encoding
// itself (byte-order mark, a character set declared in the page, else its default). The result is
// the value of the href attribute of every "a" element that has one, in document order, as the
// parser gives it (UTF-8, entities replaced, nothing else changed). A body the parser cannot make
// a document of (an empty one) has no links; that is not an error. Bytes that the page's declared
// encoding cannot convert end what the parser reads of it, silently.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// Calls onLink with each link in turn while the page is parsed. No tree of the page is built, so
// the memory it takes does not grow with the number of elements on the page.
void forEachLink(std::string_view pageBytes, const std::function<void(std::string_view)>& onLink);

// Every link at once.
std::vector<std::string> listLinks(std::string_view pageBytes);

}  // namespace quillory
