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

struct DocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

void collect(const xmlNode* root, std::vector<std::string>& links) {
  // Depth first in document order, without recursion.
  const xmlNode* node = root;
  while (node != nullptr) {
    if (node->type == XML_ELEMENT_NODE &&
        std::strcmp(reinterpret_cast<const char*>(node->name), "a") == 0) {
      if (xmlChar* href = xmlGetNoNsProp(node, BAD_CAST "href")) {
        links.emplace_back(reinterpret_cast<const char*>(href));
        xmlFree(href);
      }
    }
    if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
      node = node->children;
      continue;
    }
    while (node != nullptr && node != root && node->next == nullptr) node = node->parent;
    node = node == nullptr || node == root ? nullptr : node->next;
  }
}

}  // namespace

std::vector<std::string> listLinks(std::string_view pageBytes) {
  if (pageBytes.size() > static_cast<std::size_t>(INT_MAX))
    throw Error("The web page is too large to list its links (over 2 GiB).");
  const QuietXmlMessages quiet;
  const std::unique_ptr<xmlDoc, DocDeleter> doc(htmlReadMemory(
      pageBytes.data(), static_cast<int>(pageBytes.size()), nullptr, nullptr,
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
  std::vector<std::string> links;
  if (doc == nullptr) return links;
  if (const xmlNode* root = xmlDocGetRootElement(doc.get())) collect(root, links);
  return links;
}

}  // namespace quillory
