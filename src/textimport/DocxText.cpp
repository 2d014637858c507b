#include "textimport/DocxText.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "base/Error.h"

namespace quillory {
namespace {

// The WordprocessingML namespaces of transitional and of strict documents.
constexpr const char* kWordNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};
constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kOfficeDocumentSuffix = "/officeDocument";
constexpr const char* kDefaultMainPart = "word/document.xml";

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct DocumentFreer {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct ContextFreer {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using XmlDocument = std::unique_ptr<xmlDoc, DocumentFreer>;

class Package {
 public:
  Package(std::string_view bytes, const std::string& sourceName, std::size_t maxPartBytes)
      : sourceName_(sourceName), maxPartBytes_(maxPartBytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source != nullptr) {
      archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
      if (!archive_) zip_source_free(source);
    }
    if (!archive_) {
      const bool notZip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
      const std::string reason = zip_error_strerror(&error);
      zip_error_fini(&error);
      fail(notZip ? "it is not a DOCX document (no ZIP package)"
                  : "the ZIP package cannot be opened (" + reason + ")");
    }
    zip_error_fini(&error);
  }

  [[noreturn]] void fail(const std::string& reason) const {
    throw Error("Cannot read DOCX file \"" + sourceName_ + "\": " + reason + ".");
  }

  // The inflated content of the part, or nothing when the package has no such part.
  std::optional<std::string> part(const std::string& name) const {
    const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
    if (index < 0) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_.get(), index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        stat.size > maxPartBytes_) {
      tooLarge(name);
    }
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_.get(), index, 0));
    if (!file) fail("its part \"" + name + "\" cannot be opened (" + archiveError() + ")");
    // The declared size may lie, so the bytes are counted while they are inflated.
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
      const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
      if (got < 0) {
        fail("its part \"" + name + "\" cannot be read (" + zip_file_strerror(file.get()) + ")");
      }
      if (got == 0) break;
      if (content.size() + static_cast<std::size_t>(got) > maxPartBytes_) tooLarge(name);
      content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
  }

 private:
  [[noreturn]] void tooLarge(const std::string& name) const {
    fail("its part \"" + name + "\" is larger than " + std::to_string(maxPartBytes_) +
         " bytes when unpacked");
  }

  std::string archiveError() const { return zip_strerror(archive_.get()); }

  const std::string& sourceName_;
  std::size_t maxPartBytes_;
  Archive archive_;
};

XmlDocument parseXml(const std::string& content, const std::string& partName,
                     const Package& package) {
  if (content.size() > static_cast<std::size_t>(INT_MAX)) {
    package.fail("its part \"" + partName + "\" is too large to parse");
  }
  std::unique_ptr<xmlParserCtxt, ContextFreer> context(xmlNewParserCtxt());
  if (!context) package.fail("out of memory");
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities of a DTD stay references,
  // nothing outside the part is read, and libxml2's limits against entity bombs stay in force.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  XmlDocument document(xmlCtxtReadMemory(context.get(), content.data(),
                                         static_cast<int>(content.size()), partName.c_str(),
                                         nullptr, options));
  if (!document) {
    std::string reason = "its part \"" + partName + "\" is not well-formed XML";
    if (const xmlError* error = xmlCtxtGetLastError(context.get());
        error != nullptr && error->message != nullptr) {
      std::string message = error->message;
      while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
      }
      reason += " (line " + std::to_string(error->line) + ": " + message + ")";
    }
    package.fail(reason);
  }
  return document;
}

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

std::string attribute(const xmlNode* node, const char* name) {
  xmlChar* value = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return {};
  std::string result(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return result;
}

// The main document part named by the package relationships, or the usual name without them.
std::string mainPartName(const Package& package) {
  const std::string relsName = "_rels/.rels";
  const std::optional<std::string> rels = package.part(relsName);
  if (!rels) return kDefaultMainPart;
  const XmlDocument document = parseXml(*rels, relsName, package);
  const xmlNode* root = xmlDocGetRootElement(document.get());
  if (root == nullptr || !hasName(root, kRelationshipsNamespace, "Relationships")) {
    return kDefaultMainPart;
  }
  for (const xmlNode* node = root->children; node != nullptr; node = node->next) {
    if (!hasName(node, kRelationshipsNamespace, "Relationship")) continue;
    if (!attribute(node, "Type").ends_with(kOfficeDocumentSuffix)) continue;
    std::string target = attribute(node, "Target");
    if (target.starts_with("/")) target.erase(0, 1);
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
  for (const xmlNode* node = container->children; node != nullptr; node = node->next) {
    if (isWord(node, "r")) {
      appendRunText(node, out);
    } else if (isWord(node, "hyperlink") || isWord(node, "smartTag") || isWord(node, "ins")) {
      appendParagraphText(node, out);
    }
  }
}

std::string bodyText(const xmlDoc* document, const Package& package) {
  const xmlNode* root = xmlDocGetRootElement(document);
  if (root == nullptr || !isWord(root, "document")) {
    package.fail("its main part is no WordprocessingML document");
  }
  std::string text;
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
  xmlInitParser();
  const Package package(packageBytes, sourceName, maxPartBytes);
  const std::string partName = mainPartName(package);
  const std::optional<std::string> content = package.part(partName);
  if (!content) package.fail("it has no main document part \"" + partName + "\"");
  const XmlDocument document = parseXml(*content, partName, package);
  return bodyText(document.get(), package);
}

}  // namespace quillory
