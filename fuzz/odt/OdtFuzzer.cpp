// Fuzz target of the ODT reader. The first byte of an input chooses its form:
//   even: the rest is the package as it is, so the ZIP layer is fuzzed;
//   odd:  the rest is "styles.xml", a NUL byte and "content.xml" (without a NUL byte, only
//         "styles.xml"), packed here into a package. A mutated part inside a compressed package
//         would fail its checksum, so this form is what reaches the XML and the conversion.
// Either way the reader gets the bytes of a package. A quillory::Error is the expected outcome for
// most inputs; anything else (a crash, a sanitizer report, another exception, a hang) is a fault.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "textimport/OdtText.h"

namespace {

// A ZIP package of the given parts, stored without compression; empty when libzip fails.
std::string packageOf(std::string_view styles, const std::string_view* content) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (buffer == nullptr) return {};
  zip_source_keep(buffer);
  std::string bytes;
  if (zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr)) {
    const auto add = [&](const char* name, std::string_view data) {
      zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
      const zip_int64_t index = zip_file_add(archive, name, source, 0);
      if (index < 0) {
        zip_source_free(source);
      } else {
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
      }
    };
    add("styles.xml", styles);
    if (content != nullptr) add("content.xml", *content);
    if (zip_close(archive) < 0) zip_discard(archive);
    if (zip_source_open(buffer) == 0) {
      char chunk[16384];
      for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(got));
      }
      zip_source_close(buffer);
    }
  }
  zip_source_free(buffer);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string package;
  if ((data[0] & 1) == 0) {
    package = input;
  } else {
    const std::size_t split = input.find('\0');
    const std::string_view styles = input.substr(0, split);
    if (split == std::string_view::npos) {
      package = packageOf(styles, nullptr);
    } else {
      const std::string_view content = input.substr(split + 1);
      package = packageOf(styles, &content);
    }
  }
  try {
    quillory::OpenDocumentTextFile document(package, "fuzz.odt", std::size_t{4} << 20);
    quillory::removeElementMarkers(document.toString());
  } catch (const quillory::Error&) {
  }
  return 0;
}
