// Reading local files that must be ordinary files. A path to a named pipe, a device, a socket or
// a folder (also through symbolic links) is refused when it is opened, before a byte is read, so
// that such a path can neither block the program nor feed it bytes without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace quillory {

// The largest text, in bytes, that a corpus can hold: SQLite's default limit for one value
// (SQLITE_MAX_LENGTH), which the store keeps. Sources whose text is certain to exceed it are
// refused before they are read.
inline constexpr std::uint64_t kLargestTextBytes = 1'000'000'000;

class RegularFile {
 public:
  // Opens path for reading, following symbolic links. Throws quillory::Error
  // "Cannot read file "<path>": <reason>" when it cannot be opened or is anything but a regular
  // file.
  explicit RegularFile(const std::filesystem::path& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // The size of the file when it was opened.
  std::uint64_t size() const { return size_; }

  // Up to count bytes from the current position; fewer only at the end of the file.
  std::string read(std::size_t count);
  // Everything from the current position to the end, also beyond size() when the file grew.
  std::string readRest();

  // Throws quillory::Error "Cannot read file "<path>": <reason>".
  [[noreturn]] void fail(const std::string& reason) const;

 private:
  std::filesystem::path path_;
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace quillory
