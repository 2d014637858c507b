#include "textimport/TextFile.h"

#include <cstring>
#include <filesystem>

#include "base/Error.h"
#include "base/RegularFile.h"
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
  RegularFile file(nativePath(path));
  return file.readRest();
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
  RegularFile file(nativePath(path));
  // A file larger than the store's limit is refused before it is read: only a text made mostly
  // of CR LF pairs or multi-byte marks that normalisation shortens could still fit, and finding
  // that out would mean holding more than a gigabyte first.
  if (file.size() > kLargestTextBytes) {
    cannotRead(path, "it is larger than the largest text a corpus can hold (" +
                         std::to_string(kLargestTextBytes) + " bytes)");
  }
  std::string text = file.readRest();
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
