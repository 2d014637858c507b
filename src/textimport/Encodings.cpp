/*
 * Converts bytes in a named encoding to UTF-8. decodeText picks one of four decoders by exact
 * name: UTF-8, UTF-16, or a table-driven one for single-byte or double-byte encodings. The
 * decoders share an Output object, which collects the text and settles what an invalid sequence
 * does: it adds a replacement character and lets decoding go on, or throws DecodeError. A decoder
 * therefore reports the bad bytes and then steps over them itself, without asking which mode is in
 * force.
 */
#include "textimport/Encodings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "base/Utf8.h"
#include "textimport/DecodeError.h"
#include "textimport/EncodingTables.h"

namespace quillory {
namespace {

using encoding_tables::DoubleByteTable;
using encoding_tables::kUnmapped;
using encoding_tables::SingleByteTable;

// U+FFFD in UTF-8, three bytes long.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Capitalises an ASCII letter only, and leaves the clause itself unchanged for
// DecodeError::detail().
std::string sentence(std::string clause) {
  if (!clause.empty() && clause.front() >= 'a' && clause.front() <= 'z')
    clause.front() -= 'a' - 'A';
  return clause + ".";
}

// The decoded text under construction, and what becomes of invalid byte sequences.
class Output {
 public:
  // Both views refer to the arguments of decodeText, so an Output must not outlive that call.
  Output(std::string_view bytes, std::string_view encoding, OnInvalid onInvalid)
      : bytes_(bytes), encoding_(encoding), onInvalid_(onInvalid) {}

  bool replacesInvalid() const { return onInvalid_ == OnInvalid::kReplace; }

  // Returns only when replacing; the caller must then advance past the sequence, or it would loop.
  // One call adds one replacement character whatever `length` is, and `length` otherwise only
  // shapes the message, as in "bytes 0xE2 0x82 at offset 5 are not valid ...".
  void invalid(std::size_t offset, std::size_t length) {
    if (onInvalid_ == OnInvalid::kReplace) {
      text += kReplacementCharacter;
      return;
    }
    std::string listed;
    for (std::size_t i = offset; i < offset + length; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02X", listed.empty() ? "" : " ",
                    static_cast<unsigned char>(bytes_[i]));
      listed += hex;
    }
    throw DecodeError((length == 1 ? "byte " : "bytes ") + listed + " at offset " +
                      std::to_string(offset) + (length == 1 ? " is" : " are") +
                      " not valid in the encoding " + std::string(encoding_));
  }

  std::string text;

 private:
  std::string_view bytes_;
  std::string_view encoding_;
  OnInvalid onInvalid_;
};

// Length of the invalid UTF-8 sequence at pos: the longest start of a well-formed sequence found
// there, at least one byte, so that each such piece gives one replacement character.
std::size_t invalidUtf8Length(std::string_view bytes, std::size_t pos) {
  // `pos` must be where a malformed sequence starts. For E2 82 41 the lead asks for two
  // continuation bytes, 82 fits and 41 does not, so the length is 2 and the 41 is decoded
  // afterwards as "A".
  const unsigned char lead = static_cast<unsigned char>(bytes[pos]);
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  std::size_t continuations;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    // These four leads narrow the range of the second byte: E0 and F0 to shut out overlong forms,
    // ED to shut out surrogates, F4 to stay within U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // A stray continuation byte, or a byte that starts no well-formed sequence (C0, C1, F5 to FF).
    return 1;
  }
  std::size_t length = 1;
  while (length <= continuations && pos + length < bytes.size()) {
    const unsigned char next = static_cast<unsigned char>(bytes[pos + length]);
    if (next < low || next > high) break;
    // The narrowed range applies to the second byte only; later ones may be anything from 80 to
    // BF.
    low = 0x80, high = 0xBF;
    ++length;
  }
  return length;
}

std::string decodeUtf8(std::string_view bytes, Output& out) {
  std::size_t bad = utf8::firstInvalid(bytes);
  if (bad == std::string_view::npos) return std::string(bytes);
  out.text.reserve(bytes.size());
  std::size_t done = 0;
  while (bad != std::string_view::npos) {
    out.text.append(bytes.substr(done, bad - done));
    const std::size_t length = invalidUtf8Length(bytes, bad);
    out.invalid(bad, length);
    done = bad + length;
    const std::size_t next = utf8::firstInvalid(bytes.substr(done));
    // The search ran on a substring, so its result is moved back to an offset in the whole input,
    // which the slices and error messages need.
    bad = next == std::string_view::npos ? next : done + next;
  }
  out.text.append(bytes.substr(done));
  // `text` is a member reached through a reference, so without the move it would be copied.
  return std::move(out.text);
}

std::string decodeUtf16(std::string_view bytes, Output& out) {
  // The mask undoes sign extension where char is signed; otherwise 0xFF would become 0xFFFFFFFF
  // and match no byte order mark.
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(bytes[i] & 0xFF); };
  out.text.reserve(bytes.size());
  std::size_t pos = 0;
  // Without a byte order mark the input is read as little-endian; a mark is skipped and does not
  // reach the text.
  bool bigEndian = false;
  if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    pos = 2;
  } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    pos = 2;
    bigEndian = true;
  }
  const auto unit = [&](std::size_t i) {
    return bigEndian ? (byte(i) << 8 | byte(i + 1)) : (byte(i) | byte(i + 1) << 8);
  };
  while (pos + 1 < bytes.size()) {
    const char32_t first = unit(pos);
    if (first < 0xD800 || first > 0xDFFF) {
      utf8::append(out.text, first);
      pos += 2;
      continue;
    }
    // The pair needs four bytes from `pos`. D83D followed by DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    if (first <= 0xDBFF && pos + 3 < bytes.size()) {
      const char32_t second = unit(pos + 2);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        utf8::append(out.text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        pos += 4;
        continue;
      }
    }
    out.invalid(pos, 2);  // a surrogate without its partner
    // Steps over the lone surrogate only, so the unit after it is still decoded in its own right.
    pos += 2;
  }
  if (pos < bytes.size()) out.invalid(pos, 1);  // half a code unit at the end
  return std::move(out.text);
}

std::string decodeSingleByte(std::string_view bytes, const SingleByteTable& table, Output& out) {
  // The UTF-8 form of every byte (unmapped bytes: the replacement character, or no form when they
  // fail), then two passes: one to measure the text, so that it is allocated once and exactly,
  // and one to fill it.
  struct Utf8Form {
    std::size_t length = 0;
    char bytes[4] = {};
  };
  std::array<Utf8Form, 256> forms;
  for (std::size_t byte = 0; byte < forms.size(); ++byte) {
    const char32_t mapped = byte < 0x80 ? byte : table.high[byte - 0x80];
    std::string form;
    if (mapped != kUnmapped) {
      utf8::append(form, mapped);
    } else if (out.replacesInvalid()) {
      form = kReplacementCharacter;
    }
    // Table characters lie in the Basic Multilingual Plane and take at most three bytes, so four
    // are enough. A length of 0 is left only for unmapped bytes in strict mode.
    forms[byte].length = form.copy(forms[byte].bytes, form.size());
  }
  std::size_t length = 0;
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    const std::size_t formLength = forms[static_cast<unsigned char>(bytes[pos])].length;
    // Throws in this case, since forms are empty only in strict mode; the filling pass therefore
    // meets no empty form.
    if (formLength == 0) out.invalid(pos, 1);
    length += formLength;
  }
  // Each form is copied whole, up to three bytes beyond its length; the padding takes them.
  out.text.resize(length + sizeof(Utf8Form::bytes));
  char* write = out.text.data();
  for (const char byte : bytes) {
    const Utf8Form& form = forms[static_cast<unsigned char>(byte)];
    // Copies a fixed four bytes but advances by the real length, so the next form overwrites the
    // surplus. "a" and then a two-byte form measure 3: the buffer is 7, the writes start at 0 and
    // 1, and the text is cut back to 3.
    std::memcpy(write, form.bytes, sizeof form.bytes);
    write += form.length;
  }
  out.text.resize(length);
  return std::move(out.text);
}

std::string decodeDoubleByte(std::string_view bytes, const DoubleByteTable& table, Output& out) {
  // Both ends of the trail range count: a range of 0xA1 to 0xFE would give rows of 94 cells.
  const std::size_t rowLength = table.trailLast - table.trailFirst + 1;
  out.text.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      out.text += static_cast<char>(lead);
      ++pos;
      continue;
    }
    // A lead byte at the very end has no trail byte to read and falls through to invalid(), as do
    // an out-of-range trail and an unmapped cell.
    if (lead >= table.leadFirst && lead <= table.leadLast && pos + 1 < bytes.size()) {
      const unsigned char trail = static_cast<unsigned char>(bytes[pos + 1]);
      if (trail >= table.trailFirst && trail <= table.trailLast) {
        const char16_t mapped =
            table.cells[(lead - table.leadFirst) * rowLength + (trail - table.trailFirst)];
        if (mapped != kUnmapped) {
          utf8::append(out.text, mapped);
          pos += 2;
          continue;
        }
      }
    }
    // Only the lead byte is given up; the next byte may start a character of its own.
    out.invalid(pos, 1);
    ++pos;
  }
  return std::move(out.text);
}

// The comparison is exact, and the pointer refers to a table with static storage, so it stays
// valid.
const SingleByteTable* findSingleByte(std::string_view name) {
  for (const auto& table : encoding_tables::kSingleByteTables) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

const DoubleByteTable* findDoubleByte(std::string_view name) {
  for (const auto& table : encoding_tables::kDoubleByteTables) {
    if (table.name == name) return &table;
  }
  return nullptr;
}

bool isUtf8(std::string_view name) { return name == "utf_8" || name == "utf-8"; }

}  // namespace

DecodeError::DecodeError(const std::string& detail)
    : Error(ErrorKind::Undecodable, sentence(detail)), detail_(detail) {}

// encodingForName relies on "utf-8" being listed here beside "utf_8".
const std::vector<std::string>& encodingNames() {
  static const std::vector<std::string> names{
      "utf_8",     "utf_16",    "iso8859_1", "iso8859_2", "iso8859_5", "iso8859_6",  "iso8859_7",
      "iso8859_8", "iso8859_9", "cp1252",    "cp1250",    "cp1251",    "cp1254",     "cp1255",
      "cp1256",    "cp850",     "koi8_r",    "gb2312",    "big5",      "iso8859_15", "utf-8"};
  return names;
}

// Case counts here: "UTF-8" is not known until encodingForName has turned it into "utf_8".
bool isKnownEncoding(std::string_view name) {
  const auto& names = encodingNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string decodeText(std::string_view bytes, std::string_view encoding, OnInvalid onInvalid) {
  Output out(bytes, encoding, onInvalid);
  if (isUtf8(encoding)) return decodeUtf8(bytes, out);
  if (encoding == "utf_16") return decodeUtf16(bytes, out);
  if (const auto* table = findSingleByte(encoding)) return decodeSingleByte(bytes, *table, out);
  if (const auto* table = findDoubleByte(encoding)) return decodeDoubleByte(bytes, *table, out);
  // Reached even for empty input and when replacing, since the name is checked regardless of the
  // bytes. This is a plain Error, so a handler for DecodeError does not catch it.
  throw Error("Unknown encoding \"" + std::string(encoding) + "\".");
}

}  // namespace quillory
