/*
 * Works out the folders an index of a corpus may be in and picks one that can be written. The
 * folder beside the corpus follows from the corpus's path alone; the one in the cache is named by
 * a hash of the resolved path, so it needs no write access near the corpus. Reading and writing
 * take the two in the same order.
 */
#include "corpus/index/IndexLocation.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "base/Checksum.h"
#include "base/Error.h"

namespace quillory {
namespace {

std::string hex64(std::uint64_t value) {
  char text[17];
  // Pads with zeros to 16 digits, so 255 gives 00000000000000ff; the 17th character ends the
  // string.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Makes folder if missing; whether it is then a folder this process may write.
bool usableFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Making files in a folder takes both the right to write it and the right to search it.
  return !error && std::filesystem::is_directory(folder, error) &&
         access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

bool indexSwitchedOffByEnvironment() {
  const char* value = std::getenv("QUILLORY_NO_INDEX");
  return value && *value && std::string(value) != "0";
}

std::filesystem::path indexFolderBeside(const std::filesystem::path& corpus) {
  std::filesystem::path folder = corpus;
  // Appends to the file name itself; the / operator would name a path inside the corpus file.
  folder += ".idx";
  return folder;
}

std::filesystem::path indexFolderInCache(const std::filesystem::path& corpus) {
  std::filesystem::path cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
    cache = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    cache = std::filesystem::path(home) / ".cache";
  } else {
    return {};
  }
  std::error_code error;
  // Resolves symbolic links and dots, so that different paths to one file give the same hash.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(corpus, error);
  if (error) canonical = std::filesystem::absolute(corpus, error);
  return cache / "quillory" / "index" / hex64(checksum64(canonical.string()));
}

std::vector<std::filesystem::path> indexFolders(const std::filesystem::path& corpus) {
  std::vector<std::filesystem::path> folders{indexFolderBeside(corpus)};
  if (std::filesystem::path cache = indexFolderInCache(corpus); !cache.empty())
    folders.push_back(std::move(cache));
  return folders;
}

std::filesystem::path writableIndexFolder(const std::filesystem::path& corpus) {
  const std::filesystem::path beside = indexFolderBeside(corpus);
  if (usableFolder(beside)) return beside;
  const std::filesystem::path cache = indexFolderInCache(corpus);
  if (!cache.empty() && usableFolder(cache)) return cache;
  throw Error("The index of the corpus could not be written: neither \"" + beside.string() +
              "\" nor the cache folder \"" + cache.string() + "\" can be made or written.");
}

}  // namespace quillory
