#include "base/EscapedPath.h"

#include "base/Utf8.h"

namespace quillory {

std::string escapedPath(std::string_view path) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(path.size());
  const auto hex = [&](std::string_view bytes) {
    for (const char byte : bytes) {
      const auto value = static_cast<unsigned char>(byte);
      escaped.append("\\x").push_back(kDigits[value >> 4]);
      escaped.push_back(kDigits[value & 0xF]);
    }
  };
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t start = pos;
    const char32_t cp = utf8::decode(path, pos);
    const std::string_view bytes = path.substr(start, pos - start);
    if (cp == U'\n') {
      escaped += "\\n";
    } else if (cp == U'\t') {
      escaped += "\\t";
    } else if (cp == U'\\') {
      escaped += "\\\\";
    } else if (cp == utf8::kInvalid || cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      hex(bytes);
    } else {
      escaped.append(bytes);
    }
  }
  return escaped;
}

}  // namespace quillory
