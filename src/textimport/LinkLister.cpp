#include "textimport/LinkLister.h"

#include <libxml/HTMLparser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstring>
#include <memory>

#include "base/Error.h"
#include "textimport/QuietXmlMessages.h"

namespace quillory {
namespace {

struct ParserDeleter {
  void operator()(htmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};
struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The parser's events, handled as they come: no tree is built, so that memory does not grow with
// the number of elements of the page.
void onStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
  if (attributes == nullptr || std::strcmp(reinterpret_cast<const char*>(name), "a") != 0) return;
  const auto* parser = static_cast<htmlParserCtxt*>(context);
  const auto& onLink = *static_cast<const std::function<void(std::string_view)>*>(parser->_private);
  for (const xmlChar** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
    if (std::strcmp(reinterpret_cast<const char*>(attribute[0]), "href") != 0) continue;
    // An attribute without a value ("<a href>") has the empty text as its value in the tree.
    onLink(attribute[1] != nullptr ? reinterpret_cast<const char*>(attribute[1]) : "");
    return;
  }
}

}  // namespace

void forEachLink(std::string_view pageBytes, const std::function<void(std::string_view)>& onLink) {
  if (pageBytes.size() > static_cast<std::size_t>(INT_MAX))
    throw Error("The web page is too large to list its links (over 2 GiB).");
  const QuietXmlMessages quiet;
  const std::unique_ptr<htmlParserCtxt, ParserDeleter> context(htmlNewParserCtxt());
  if (!context) throw Error("The HTML parser failed (out of memory?).");
  xmlSAXHandler events{};
  events.startElement = onStartElement;
  *context->sax = events;
  context->userData = context.get();
  context->_private = const_cast<std::function<void(std::string_view)>*>(&onLink);
  // No document comes back: the events above build none.
  const std::unique_ptr<xmlDoc, DocDeleter> none(htmlCtxtReadMemory(
      context.get(), pageBytes.data(), static_cast<int>(pageBytes.size()), nullptr, nullptr,
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
  if (context->errNo == XML_ERR_NO_MEMORY) throw Error("The HTML parser ran out of memory.");
}

std::vector<std::string> listLinks(std::string_view pageBytes) {
  std::vector<std::string> links;
  forEachLink(pageBytes, [&links](std::string_view href) { links.emplace_back(href); });
  return links;
}

}  // namespace quillory
