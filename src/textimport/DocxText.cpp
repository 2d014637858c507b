/*
 * Unpacks a DOCX package, finds its main part through the package relationships, parses that part
 * and walks the tree to collect text. The walk goes from body to paragraph to run, and each level
 * appends to one shared output string. Elements that a level does not recognize are skipped with
 * everything below them, so the branches in these functions decide what counts as visible text.
 * The result is a separate string and does not depend on the parsed tree.
 */
#include "textimport/DocxText.h"

#include <libxml/tree.h>

#include <cstring>
#include <optional>

#include "textimport/ZipPackage.h"

namespace quillory {
namespace {

// The WordprocessingML namespaces of transitional and of strict documents.
constexpr const char* kWordNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};
constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// Only the end of the relationship type is compared, because transitional and strict documents use
// different addresses in front of it.
constexpr std::string_view kOfficeDocumentSuffix = "/officeDocument";
constexpr const char* kDefaultMainPart = "word/document.xml";

// Matches by namespace address, not by prefix, since a document may bind any prefix. The node type
// is tested first because ns is meaningful only for some kinds of libxml2 node.
bool hasName(const xmlNode* node, const char* namespaceUri, const char* localName) {
  return node->type == XML_ELEMENT_NODE && node->ns != nullptr && node->ns->href != nullptr &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), namespaceUri) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0;
}

bool isWord(const xmlNode* node, const char* localName) {
  for (const char* uri : kWordNamespaces) {
    if (hasName(node, uri, localName)) return true;
  }
  return false;
}

// xmlGetNoNsProp returns an allocated copy, which must be released with xmlFree. An absent
// attribute and an empty one both give the empty string.
std::string attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return {};
  std::string result(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return result;
}

// The main document part named by the package relationships, or the usual name without them.
std::string mainPartName(const ZipPackage& package) {
  const std::string relsName = "_rels/.rels";
  const std::optional<std::string> rels = package.part(relsName);
  if (!rels) return kDefaultMainPart;
  const XmlDocument document = package.parseXml(*rels, relsName);
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || !hasName(root, kRelationshipsNamespace, "Relationships")) {
    return kDefaultMainPart;
  }
  for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
    if (!hasName(node, kRelationshipsNamespace, "Relationship")) continue;
    if (!attribute(node, "Type").ends_with(kOfficeDocumentSuffix)) continue;
    std::string target = attribute(node, "Target");
    // Turns a target such as "/word/document.xml" into "word/document.xml", the form of name used
    // to look up a part.
    if (target.starts_with("/")) target.erase(0, 1);
    // An empty target does not end the search; a later relationship may still name the part.
    if (!target.empty()) return target;
  }
  return kDefaultMainPart;
}

// The text nodes of w:t; entity references stay unexpanded and give nothing.
void appendTextContent(const xmlNode* element, std::string& out) {
  for (const xmlNode* node = element->children; node != nullptr; node = node->next) {
    if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) &&
        node->content != nullptr) {
      out += reinterpret_cast<const char*>(node->content);
    }
  }
}

void appendRunText(const xmlNode* run, std::string& out) {
  for (const xmlNode* node = run->children; node != nullptr; node = node->next) {
    if (isWord(node, "t")) {
      appendTextContent(node, out);
    } else if (isWord(node, "tab")) {
      out += '\t';
    } else if (isWord(node, "br") || isWord(node, "cr")) {
      out += '\n';
    } else if (isWord(node, "noBreakHyphen")) {
      out += '-';
    }
  }
}

// Runs directly in a paragraph or in the inline containers that show their runs as they are.
void appendParagraphText(const xmlNode* container, std::string& out) {
  // Recursion handles nesting, such as a run in a hyperlink in a tracked insertion. A tracked
  // deletion is not among the containers, so its runs are never reached.
  for (const xmlNode* node = container->children; node != nullptr; node = node->next) {
    if (isWord(node, "r")) {
      appendRunText(node, out);
    } else if (isWord(node, "hyperlink") || isWord(node, "smartTag") || isWord(node, "ins")) {
      appendParagraphText(node, out);
    }
  }
}

std::string bodyText(const xmlDoc* document, const ZipPackage& package) {
  const xmlNode* root = xmlDocGetRootElement(document);
  if (root == nullptr || !isWord(root, "document")) {
    package.fail("its main part is no WordprocessingML document");
  }
  std::string text;
  // A flag is needed because text may still be empty after the first paragraph: an empty paragraph
  // followed by "A" must give "\nA", which a test for empty text would turn into "A".
  bool first = true;
  for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
    if (!isWord(child, "body")) continue;
    for (const xmlNode* node = child->children; node != nullptr; node = node->next) {
      if (!isWord(node, "p")) continue;
      if (!first) text += '\n';
      first = false;
      appendParagraphText(node, text);
    }
  }
  return text;
}

}  // namespace

std::string docxText(std::string_view packageBytes, const std::string& sourceName,
                     std::size_t maxPartBytes) {
  const ZipPackage package(packageBytes, "DOCX", sourceName, maxPartBytes);
  const std::string partName = mainPartName(package);
  const std::optional<std::string> content = package.part(partName);
  // The next statement dereferences content, so it relies on fail not returning.
  if (!content) package.fail("it has no main document part \"" + partName + "\"");
  const XmlDocument document = package.parseXml(*content, partName);
  return bodyText(document.get(), package);
}

}  // namespace quillory
