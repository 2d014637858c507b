// Reference resolution of RFC 3986 (section 5.2, strict parser): a reference such as "../b.html",
// "/", "?q" or "#top" resolved against a base address. Works on the texts as they are: nothing is
// percent-encoded, decoded or changed in letter case, so every input gives a result and nothing
// throws. A base that is no absolute address (no scheme) is taken as it parses.
#pragma once

#include <string>
#include <string_view>

namespace quillory {

std::string resolveReference(std::string_view base, std::string_view reference);

}  // namespace quillory
