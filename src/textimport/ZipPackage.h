// A ZIP package held in memory, and the safe way to parse its XML parts.
//
// Shared by the readers of office documents. The package does not own the bytes it is opened on:
// they must outlive it. Failures are thrown as quillory::Error with the message
//   Cannot read <kind> file "<source name>": <reason>.
// for a buffer that is no ZIP archive, a part that cannot be inflated, a part larger than the bound
// once inflated (the bytes are counted while inflating, so a lying size in the archive does not
// help), and XML that is not well formed. XML is parsed without loading a DTD, without touching the
// network and without expanding entities of a DTD; libxml2's limits against entity bombs and deep
// nesting stay in force.
#pragma once

#include <libxml/tree.h>
#include <zip.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillory {

struct XmlDocumentFreer {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, XmlDocumentFreer>;

class ZipPackage {
 public:
  // `kind` names the document type in messages ("ODT"); `sourceName` names the file.
  ZipPackage(std::string_view bytes, std::string kind, std::string sourceName,
             std::size_t maxPartBytes);

  // Throws Error with the message above, `reason` being a phrase without the final full stop.
  [[noreturn]] void fail(const std::string& reason) const;

  // The inflated content of the part, or nothing when the package has no part of that name.
  std::optional<std::string> part(const std::string& name) const;

  // The part parsed as XML; a missing part is a failure.
  XmlDocument xmlPart(const std::string& name) const;

  // `content` (read from the part `name`, which messages name) parsed as XML.
  XmlDocument parseXml(const std::string& content, const std::string& name) const;

 private:
  struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
  };

  [[noreturn]] void tooLarge(const std::string& name) const;

  std::string kind_;
  std::string sourceName_;
  std::size_t maxPartBytes_;
  std::unique_ptr<zip_t, ArchiveCloser> archive_;
};

}  // namespace quillory
