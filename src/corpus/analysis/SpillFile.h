// SpillFile: a temporary file for the data of an analysis that would not fit in the memory it
// may take, read back part by part.
//
// It is made in the system's folder for temporary files (std::filesystem::temp_directory_path:
// $TMPDIR, else /tmp) and its name is removed from the folder at once, so that its space is given
// back when it is closed: when the analysis ends, fails or is stopped, and when the program ends
// in any way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillory {

class SpillFile {
 public:
  // Throws quillory::Error, naming analysis (the subject of a sentence: "The n-grams") and the
  // folder, when the file cannot be made.
  explicit SpillFile(std::string analysis);
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Writes bytes at offset, or reads them from there; throws quillory::Error when the system
  // fails (a full disk) or, reading, the file ends before.
  void write(std::uint64_t offset, const void* data, std::size_t bytes);
  void read(std::uint64_t offset, void* data, std::size_t bytes) const;

 private:
  [[noreturn]] void fail(const std::string& what) const;
  std::string analysis_;
  std::string folder_;
  int fd_ = -1;
};

}  // namespace quillory
