/*
 * Runs one AtomicFileWriter through write and commit; without a commit, its destructor removes the
 * temporary file.
 */
#include "base/AtomicFile.h"

#include "base/AtomicFileWriter.h"

namespace quillory {

void writeFileAtomically(const std::filesystem::path& file, std::string_view content) {
  AtomicFileWriter writer(file);
  writer.write(content);
  writer.commit();
}

}  // namespace quillory
