#include "textimport/TextFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/Error.h"
#include "base/Utf8.h"
#include "textimport/DecodeError.h"
#include "textimport/Encodings.h"

namespace quillory {
namespace {

[[noreturn]] void cannotRead(const std::string& path, const std::string& reason) {
  throw Error("Cannot read file \"" + path + "\": " + reason);
}

std::filesystem::path nativePath(const std::string& utf8Path) {
  return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

}  // namespace

std::string readFileBytes(const std::string& path) {
  const std::filesystem::path file = nativePath(path);
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (error) cannotRead(path, error.message());
  if (std::filesystem::is_directory(status)) cannotRead(path, "it is a folder, not a file");

  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) cannotRead(path, errno != 0 ? std::strerror(errno) : "it cannot be opened");
  std::string bytes;
  const auto size = std::filesystem::file_size(file, error);
  if (!error) bytes.resize(size);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) cannotRead(path, "reading failed");
  // Whatever the size on record, read on to the real end (files may grow or report no size).
  if (!in.eof()) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) cannotRead(path, "reading failed");
  return bytes;
}

void unifyLineEnds(std::string& text) {
  char* const begin = text.data();
  char* const end = begin + text.size();
  char* read = static_cast<char*>(std::memchr(begin, '\r', text.size()));
  if (read == nullptr) return;
  char* write = read;
  while (read != end) {
    // *read is a CR here.
    *write++ = '\n';
    ++read;
    if (read != end && *read == '\n') ++read;
    char* nextCr = static_cast<char*>(std::memchr(read, '\r', end - read));
    if (nextCr == nullptr) nextCr = end;
    std::memmove(write, read, nextCr - read);
    write += nextCr - read;
    read = nextCr;
  }
  text.resize(write - begin);
}

std::string readTextFile(const std::string& path, std::string_view encoding) {
  if (!isKnownEncoding(encoding)) {
    cannotRead(path, "the encoding \"" + std::string(encoding) + "\" is unknown");
  }
  std::string text = readFileBytes(path);
  // Valid UTF-8 is already the text; only other bytes need decoding into a new string.
  const bool isUtf8 = encoding == "utf_8" || encoding == "utf-8";
  if (!isUtf8 || !utf8::isValid(text)) {
    try {
      text = decodeText(text, encoding, OnInvalid::kFail);
    } catch (const DecodeError& error) {
      throw Error(ErrorKind::Undecodable, "Cannot read file \"" + path + "\": " + error.detail());
    }
  }
  unifyLineEnds(text);
  return text;
}

}  // namespace quillory
