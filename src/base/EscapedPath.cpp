#include "base/EscapedPath.h"

#include "base/Utf8.h"

namespace quillory {
namespace {

enum class Layout { kEscaped, kKept };

// The characters that never stand raw in a text output: C0 and C1 controls, DEL, the
// noncharacters XML 1.0 refuses, and bytes that are no UTF-8.
bool isNeverRaw(char32_t cp) {
  return cp == utf8::kInvalid || cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFE ||
         cp == 0xFFFF;
}

std::string escaped(std::string_view text, Layout layout) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  const auto hex = [&](std::string_view bytes) {
    for (const char byte : bytes) {
      const auto value = static_cast<unsigned char>(byte);
      result.append("\\x").push_back(kDigits[value >> 4]);
      result.push_back(kDigits[value & 0xF]);
    }
  };
  for (std::size_t pos = 0; pos < text.size();) {
    // Printable ASCII, most of any text, goes as it is without decoding.
    const std::size_t plain = pos;
    while (pos < text.size() && text[pos] >= 0x20 && text[pos] < 0x7F && text[pos] != '\\') ++pos;
    result.append(text.substr(plain, pos - plain));
    if (pos == text.size()) break;
    const std::size_t start = pos;
    const char32_t cp = utf8::decode(text, pos);
    const std::string_view bytes = text.substr(start, pos - start);
    if (layout == Layout::kKept && (cp == U'\n' || cp == U'\t' || cp == U'\r' || cp == U'\\')) {
      result.append(bytes);
    } else if (cp == U'\n') {
      result += "\\n";
    } else if (cp == U'\t') {
      result += "\\t";
    } else if (cp == U'\\') {
      result += "\\\\";
    } else if (isNeverRaw(cp)) {
      hex(bytes);
    } else {
      result.append(bytes);
    }
  }
  return result;
}

}  // namespace

std::string escapedPath(std::string_view path) { return escaped(path, Layout::kEscaped); }

std::string textWithEscapedControls(std::string_view text) { return escaped(text, Layout::kKept); }

}  // namespace quillory
