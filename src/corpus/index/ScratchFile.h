// ScratchFile: a temporary file without a name in the index's folder, for data a build holds too
// much of to keep in memory. It has no name from the start (or from right after it is made, where
// the file system cannot make a file without one), so it goes when it is closed, on every way out
// of the program, also when the program is killed. Unlike the analyses' SpillFile, which goes to
// the system's folder for temporary files, it lies on the disk the index is written to, never in
// a folder held in memory (tmpfs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quillory {

class ScratchFile {
 public:
  // Makes the file in folder. Throws quillory::Error when it cannot be made there.
  explicit ScratchFile(const std::filesystem::path& folder);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Appends size bytes at the end; throws quillory::Error when they cannot be written (a full
  // disk).
  void append(const void* bytes, std::size_t size);
  // Reads size bytes from offset into into, all of them below size(); throws quillory::Error when
  // they cannot be read.
  void read(std::uint64_t offset, void* into, std::size_t size) const;
  std::uint64_t size() const { return size_; }

 private:
  [[noreturn]] void fail(const char* what) const;
  std::filesystem::path folder_;
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace quillory
