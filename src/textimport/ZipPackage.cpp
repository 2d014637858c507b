/*
 * Opens an archive directly on the caller's buffer, inflates single parts into strings and turns
 * them into libxml2 trees. xmlPart chains the two steps: part finds and inflates, then parseXml
 * builds a document that the caller owns. Errors end in fail, which throws, so the smart pointers
 * release an open part or parser context during unwinding.
 */
#include "textimport/ZipPackage.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>

#include "base/Error.h"
#include "textimport/QuietXmlMessages.h"

namespace quillory {
namespace {

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ContextFreer {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

}  // namespace

ZipPackage::ZipPackage(std::string_view bytes, std::string kind, std::string sourceName,
                       std::size_t maxPartBytes)
    : kind_(std::move(kind)), sourceName_(std::move(sourceName)), maxPartBytes_(maxPartBytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source != nullptr) {
    archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
    // An opened archive owns its source; after a failed open the source is still ours to free.
    if (!archive_) zip_source_free(source);
  }
  if (!archive_) {
    const bool notZip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
    // The text belongs to the error object, so it is copied before zip_error_fini, which in turn
    // must run before fail throws.
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    fail(notZip ? "it is not a ZIP package" : "the ZIP package cannot be opened (" + reason + ")");
  }
  zip_error_fini(&error);
}

void ZipPackage::fail(const std::string& reason) const {
  throw Error("Cannot read " + kind_ + " file \"" + sourceName_ + "\": " + reason + ".");
}

void ZipPackage::tooLarge(const std::string& name) const {
  fail("its part \"" + name + "\" is larger than " + std::to_string(maxPartBytes_) +
       " bytes when unpacked");
}

std::optional<std::string> ZipPackage::part(const std::string& name) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // Refuses early, before inflating anything, when the archive itself declares too large a size;
  // the loop below still counts the real bytes.
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_SIZE) && stat.size > maxPartBytes_) {
    tooLarge(name);
  }
  std::unique_ptr<zip_file_t, FileCloser> file(
      zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
  if (!file) {
    fail("its part \"" + name + "\" cannot be opened (" + zip_strerror(archive_.get()) + ")");
  }
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      fail("its part \"" + name + "\" cannot be read (" + zip_file_strerror(file.get()) + ")");
    }
    if (got == 0) break;
    // Checked before appending, so content never exceeds the bound, while a part of exactly
    // maxPartBytes_ passes. With a bound of 100000, reads of 65536 and then 40000 bytes would make
    // 105536, and the second is refused.
    if (content.size() + static_cast<std::size_t>(got) > maxPartBytes_) tooLarge(name);
    content.append(buffer, static_cast<std::size_t>(got));
  }
  return content;
}

XmlDocument ZipPackage::xmlPart(const std::string& name) const {
  const std::optional<std::string> content = part(name);
  // Only an absent part stops here; an empty one is an engaged optional and goes on to the parser.
  if (!content) fail("it has no part \"" + name + "\"");
  return parseXml(*content, name);
}

XmlDocument ZipPackage::parseXml(const std::string& content, const std::string& name) const {
  // libxml2 takes the length as an int, so a larger size would be mangled by the cast below.
  if (content.size() > static_cast<std::size_t>(INT_MAX)) {
    fail("its part \"" + name + "\" is too large to parse");
  }
  xmlInitParser();
  std::unique_ptr<xmlParserCtxt, ContextFreer> context(xmlNewParserCtxt());
  if (!context) fail("out of memory while parsing its part \"" + name + "\"");
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities of a DTD stay references,
  // nothing outside the part is read, and libxml2's limits stay in force.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  const QuietXmlMessages quiet;
  XmlDocument document(xmlCtxtReadMemory(context.get(), content.data(),
                                         static_cast<int>(content.size()), name.c_str(), nullptr,
                                         options));
  if (!document) {
    std::string reason = "its part \"" + name + "\" is not well-formed XML";
    if (const xmlError* error = xmlCtxtGetLastError(context.get());
        error != nullptr && error->message != nullptr) {
      // The message belongs to the context, so it is copied. libxml2 ends its messages with a
      // newline, which would otherwise split the sentence that fail completes.
      std::string message = error->message;
      while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
      }
      reason += " (line " + std::to_string(error->line) + ": " + message + ")";
    }
    fail(reason);
  }
  return document;
}

}  // namespace quillory
