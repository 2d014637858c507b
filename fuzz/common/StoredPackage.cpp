/*
 * Writes the archive into a libzip memory buffer and, once zip_close has produced it there, reads
 * the bytes back from the same buffer in chunks.
 */
#include "StoredPackage.h"

#include <zip.h>

namespace quillory::fuzz {

std::string storedPackage(const std::vector<std::pair<const char*, std::string_view>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (buffer == nullptr) return {};
  // The archive takes over one reference and drops it on closing; this second one keeps the buffer
  // readable until the final free.
  zip_source_keep(buffer);
  std::string bytes;
  if (zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr)) {
    for (const auto& [name, data] : parts) {
      zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
      const zip_int64_t index = zip_file_add(archive, name, source, 0);
      if (index < 0) {
        // libzip owns the source only after a successful add.
        zip_source_free(source);
      } else {
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
      }
    }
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

}  // namespace quillory::fuzz
