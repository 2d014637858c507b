#include "base/AtomicFile.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

#include "base/Error.h"

namespace quillory {

void writeFileAtomically(const std::filesystem::path& file, std::string_view content) {
  const std::filesystem::path temporary =
      file.string() + ".tmp-" + std::to_string(static_cast<long>(getpid()));
  const auto fail = [&](const std::string& why) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw Error("\"" + file.string() + "\" could not be written: " + why);
  };
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) fail("the file cannot be created");
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) fail("writing failed");
  }
  std::error_code error;
  std::filesystem::rename(temporary, file, error);
  if (error) fail(error.message());
}

}  // namespace quillory
