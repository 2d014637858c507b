/*
 * Turns pickled bytes into plain values without ever building an object or calling a function.
 * readPickle runs a PickleReader over the input: read() takes one opcode at a time, run() acts on
 * it with a value stack, a list of marks and a memo, and STOP hands over the finished PickleData.
 * Values are small handles; strings, sequences and mappings lie in tables inside the PickleData,
 * and a handle's index finds them through string(), items() and entries(). Opcodes that name
 * classes, functions, persistent ids or outside buffers are refused before the main switch sees
 * them. Bad input ends in an Error that gives the byte where the failing opcode starts.
 */
#include "corpus/intake/Pickle.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "base/Error.h"
#include "base/Utf8.h"

namespace quillory {

// A wrong kind is a mistake of the caller, so it throws std::logic_error and not the Error that
// bad data gets. The view points into this PickleData and must not outlive it.
std::string_view PickleData::string(const PickleValue& value) const {
  if (value.kind != PickleKind::BigInt && value.kind != PickleKind::Text &&
      value.kind != PickleKind::Bytes)
    throw std::logic_error("PickleData::string: not a string value");
  // An index has meaning only in the PickleData that made the value; at() catches one past the
  // end, but not a value of another PickleData whose index happens to exist here.
  return strings_.at(value.index);
}

std::span<const PickleValue> PickleData::items(const PickleValue& value) const {
  if (value.kind != PickleKind::Tuple && value.kind != PickleKind::List &&
      value.kind != PickleKind::Set && value.kind != PickleKind::FrozenSet)
    throw std::logic_error("PickleData::items: not a sequence or set");
  return sequences_.at(value.index);
}

// Entries come in the order they were set, and a key set twice appears twice. The caller decides
// which one counts; LegacyCorpus takes the last.
std::span<const PickleEntry> PickleData::entries(const PickleValue& value) const {
  if (value.kind != PickleKind::Dict) throw std::logic_error("PickleData::entries: not a mapping");
  return mappings_.at(value.index);
}

namespace {

// Opcodes that reach outside plain data, with what they would do.
const char* refusedOpcode(unsigned char op) {
  switch (op) {
    case 'c':
      return "GLOBAL names a class or function";
    case 0x93:
      return "STACK_GLOBAL names a class or function";
    case 'i':
      return "INST builds an object of a named class";
    case 'o':
      return "OBJ builds an object through a class";
    case 0x81:
      return "NEWOBJ builds an object through a class";
    case 0x92:
      return "NEWOBJ_EX builds an object through a class";
    case 'R':
      return "REDUCE calls a function";
    case 'b':
      return "BUILD sets the state of an object";
    case 'P':
      return "PERSID refers to a persistent id";
    case 'Q':
      return "BINPERSID refers to a persistent id";
    case 0x82:
      return "EXT1 refers to an extension code";
    case 0x83:
      return "EXT2 refers to an extension code";
    case 0x84:
      return "EXT4 refers to an extension code";
    case 0x97:
      return "NEXT_BUFFER refers to an out-of-band buffer";
    case 0x98:
      return "READONLY_BUFFER refers to an out-of-band buffer";
    default:
      // Null lets run() go on to its switch, where an opcode that is in neither list fails as
      // unknown.
      return nullptr;
  }
}

// Collects code points into UTF-8, joining a high and a low surrogate into one character.
class TextBuilder {
 public:
  // False for a code point that cannot be text: beyond U+10FFFF, or a lone surrogate.
  bool add(char32_t cp) {
    // The high half of a pair was held back by the call before. For D83D then DE00 the sum is
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one character of four UTF-8 bytes.
    if (pendingHigh_) {
      const char32_t high = *pendingHigh_;
      pendingHigh_.reset();
      if (cp >= 0xDC00 && cp <= 0xDFFF) {
        utf8::append(out_, 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
        return true;
      }
      // Even an ordinary character is refused here, because the high surrogate before it can no
      // longer find its partner.
      return false;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      pendingHigh_ = cp;
      return true;
    }
    if ((cp >= 0xDC00 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    utf8::append(out_, cp);
    return true;
  }
  // The text, or none when a high surrogate is left without its partner.
  std::optional<std::string> finish() {
    // add() cannot know that the text has ended, so a high surrogate in last place shows only
    // here. The text is moved out, so a builder serves for one text.
    if (pendingHigh_) return std::nullopt;
    return std::move(out_);
  }

 private:
  std::string out_;
  std::optional<char32_t> pendingHigh_;
};

// Gives -1 for anything but a hex digit; callers must test for that before they calculate with the
// result.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Two's-complement little-endian bytes of a decimal magnitude with a sign.
constexpr auto kMaxInt64 = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// Expects decimal digits only, without a sign. For 300 the magnitude is 2C 01; for -300 it becomes
// 2C 01 00 with the sign byte, D4 FE FF after inverting and adding one, and D4 FE once shortened.
std::string twosComplement(std::string_view digits, bool negative) {
  std::string bytes;  // magnitude, little-endian
  // Nine digits at a time: bytes = bytes * 10^n + chunk.
  for (std::size_t start = 0; start < digits.size(); start += 9) {
    const std::string_view chunk = digits.substr(start, 9);
    // The scale follows the chunk's own length, as the last one may be shorter: 20 digits are
    // taken as 9, 9 and 2, with a last scale of 100.
    std::uint64_t scale = 1, carry = 0;
    for (const char digit : chunk) {
      scale *= 10;
      carry = carry * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    for (char& b : bytes) {
      // Cannot overflow: a byte times at most 10^9 plus a carry below 10^9 stays under 256 * 10^9,
      // and the carry passed on is again below 10^9.
      const std::uint64_t v = static_cast<unsigned char>(b) * scale + carry;
      b = static_cast<char>(v & 0xFF);
      carry = v >> 8;
    }
    // The carry left over becomes new high bytes. Leading zeros add none, so bytes stays empty
    // until a digit other than zero has come.
    while (carry) {
      bytes.push_back(static_cast<char>(carry & 0xFF));
      carry >>= 8;
    }
  }
  // Without it 200 would be the single byte C8, which reads back as -56.
  bytes.push_back('\0');  // room for the sign bit
  if (negative) {
    // Negates by inverting every byte and adding one from the lowest byte up.
    unsigned carry = 1;
    for (char& b : bytes) {
      const unsigned v = static_cast<unsigned char>(~static_cast<unsigned char>(b)) + carry;
      b = static_cast<char>(v & 0xFF);
      carry = v >> 8;
    }
  }
  // The shortest form, as LONG1 and LONG4 carry it: no sign byte that the byte below repeats.
  while (bytes.size() > 1) {
    // 128 stays 80 00, since dropping the zero would make it negative, while -128 goes from 80 FF
    // to 80. The loop keeps at least one byte.
    const auto last = static_cast<unsigned char>(bytes.back());
    const bool belowNegative = static_cast<unsigned char>(bytes[bytes.size() - 2]) & 0x80;
    if ((last == 0x00 && !belowNegative) || (last == 0xFF && belowNegative))
      bytes.pop_back();
    else
      break;
  }
  return bytes;
}

}  // namespace

// Holds the state of a single reading and is used once, as read() moves the result out. It keeps a
// view of the input and a reference to the limits, so both must outlive it.
class PickleReader {
 public:
  PickleReader(std::string_view input, const PickleLimits& limits) : in_(input), limits_(limits) {}

  PickleData read() {
    for (;;) {
      // Kept apart from pos_, which moves on through the argument, so that fail() names the
      // opcode's first byte and not a place inside its argument.
      opStart_ = pos_;
      if (pos_ >= in_.size()) fail("the data ends before its STOP opcode");
      const auto op = static_cast<unsigned char>(in_[pos_++]);
      if (op == '.') {
        // Goes through pop(), so a STOP with nothing above the last open mark fails. Bytes after
        // STOP are not looked at, and other values still on the stack are dropped.
        data_.top_ = pop();
        return std::move(data_);
      }
      run(op);
    }
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw Error("The data is not readable at byte " + std::to_string(opStart_) + ": " + why + ".");
  }

  // Cannot wrap below zero: whatever moves pos_ first checks that it stays within the input.
  std::size_t remaining() const { return in_.size() - pos_; }

  // The length is compared as 64 bits and against what remains, before any cast or addition, so a
  // huge announced length can neither be cut short nor overflow pos_. The view returned points
  // into the input; nothing is copied or allocated yet.
  std::string_view take(std::uint64_t n) {
    if (n > remaining()) {
      fail("a length of " + std::to_string(n) + " bytes reaches past the end of the data (" +
           std::to_string(remaining()) + " bytes remain)");
    }
    const std::string_view bytes = in_.substr(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return bytes;
  }

  // The highest byte comes last, so the loop runs backwards: 2C 01 gives 0x012C, which is 300. The
  // width must not exceed 8.
  std::uint64_t littleEndian(std::size_t width) {
    const std::string_view bytes = take(width);
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
      value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
  }

  // Length fields of 4 bytes that the format reads as signed: a negative one is refused.
  std::uint64_t signedLength4() {
    // FF FF FF FF becomes -1 here and is refused, where an unsigned reading would ask for
    // 4294967295 bytes.
    const auto length = static_cast<std::int32_t>(static_cast<std::uint32_t>(littleEndian(4)));
    if (length < 0) fail("a negative length");
    return static_cast<std::uint64_t>(length);
  }

  // The argument line of a protocol 0 opcode, without its newline.
  std::string_view line() {
    const std::size_t end = in_.find('\n', pos_);
    if (end == std::string_view::npos) fail("a line without its newline at the end of the data");
    const std::string_view text = in_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return text;
  }

  // --- the stack, marks and memo ---

  std::size_t frameStart() const { return marks_.empty() ? 0 : marks_.back(); }

  void push(const PickleValue& value) { stack_.push_back(value); }

  // Stops at the last mark and not at the bottom of the stack: with three values and a mark set at
  // height 2, only one can be popped. This keeps each mark at or below the stack's height, which
  // popToMark() relies on.
  PickleValue pop() {
    if (stack_.size() <= frameStart()) fail("the stack is empty");
    PickleValue value = stack_.back();
    stack_.pop_back();
    return value;
  }

  // The reference is good only until the stack changes.
  PickleValue& top() {
    if (stack_.size() <= frameStart()) fail("the stack is empty");
    return stack_.back();
  }

  void mark() {
    // A single input byte opens a mark, so their number is held down by the limits rather than by
    // the length of the input.
    if (marks_.size() >= limits_.maxOpenMarks) fail("too many marks open at once");
    marks_.push_back(stack_.size());
  }

  // The values above the last mark, which is taken away with them.
  std::vector<PickleValue> popToMark() {
    if (marks_.empty()) fail("no mark to return to");
    // Once the mark is gone, the values under it are within reach again. That is why the opcodes
    // that extend a container call this first and look for the container afterwards.
    const std::size_t start = marks_.back();
    marks_.pop_back();
    std::vector<PickleValue> values(stack_.begin() + static_cast<std::ptrdiff_t>(start),
                                    stack_.end());
    stack_.resize(start);
    return values;
  }

  // Leaves the value on the stack and overwrites an earlier entry of the same key. What is stored
  // is a handle, so a list put in the memo while empty shows, when fetched later, all that was
  // appended in between.
  void memoPut(std::uint64_t key) { memo_[key] = top(); }

  void memoGet(std::uint64_t key) {
    const auto found = memo_.find(key);
    if (found == memo_.end()) fail("memo entry " + std::to_string(key) + " is not defined");
    push(found->second);
  }

  std::uint64_t memoKeyLine() {
    const std::string_view text = trimmed(line());
    std::uint64_t key = 0;
    // Reading into an unsigned type refuses a minus sign, and the check of end refuses trailing
    // characters. A key beyond 64 bits fails in the same way.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
      fail("a memo key that is not a non-negative number");
    return key;
  }

  // --- building values ---

  PickleValue makeString(PickleKind kind, std::string bytes) {
    // The tables only grow, even when a value is popped and forgotten, so an index handed out
    // stays right for the life of the data.
    data_.strings_.push_back(std::move(bytes));
    return {kind, 0, 0, data_.strings_.size() - 1};
  }

  PickleValue makeSequence(PickleKind kind, std::vector<PickleValue> values) {
    data_.sequences_.push_back(std::move(values));
    return {kind, 0, 0, data_.sequences_.size() - 1};
  }

  PickleValue makeDict(std::vector<PickleValue> flat) {
    // An odd count would make the loop below read one value past the end. Four values k1 v1 k2 v2
    // give two entries; three are refused.
    if (flat.size() % 2 != 0) fail("a mapping with a key but no value");
    std::vector<PickleEntry> entries;
    entries.reserve(flat.size() / 2);
    for (std::size_t i = 0; i < flat.size(); i += 2) entries.emplace_back(flat[i], flat[i + 1]);
    data_.mappings_.push_back(std::move(entries));
    return {PickleKind::Dict, 0, 0, data_.mappings_.size() - 1};
  }

  static PickleValue makeInt(std::int64_t v) { return {PickleKind::Int, v, 0, 0}; }
  static PickleValue makeBool(bool v) { return {PickleKind::Bool, v ? 1 : 0, 0, 0}; }

  // The mutable containers that APPEND(S), SETITEM(S) and ADDITEMS extend.
  std::vector<PickleValue>& listAtTop() {
    // The reference returned points into a table that makeSequence() may move when it grows, so it
    // must be used before another value is built. The same holds for the two methods below.
    const PickleValue& target = top();
    if (target.kind != PickleKind::List) fail("items appended to something that is not a list");
    return data_.sequences_[target.index];
  }
  std::vector<PickleEntry>& dictAtTop() {
    const PickleValue& target = top();
    if (target.kind != PickleKind::Dict) fail("entries set on something that is not a mapping");
    return data_.mappings_[target.index];
  }
  std::vector<PickleValue>& setAtTop() {
    const PickleValue& target = top();
    // A frozen set is refused here, as it is complete once made. Sets share the table of lists and
    // tuples, and an item added twice is kept twice.
    if (target.kind != PickleKind::Set) fail("items added to something that is not a set");
    return data_.sequences_[target.index];
  }

  // --- decoding ---

  // Text opcodes of protocol 1 onwards: UTF-8 in which surrogates may be encoded on their own.
  std::string utf8Text(std::string_view bytes) {
    // The usual case: text that is valid as it stands is copied without being taken apart.
    if (utf8::isValid(bytes)) return std::string(bytes);
    TextBuilder text;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const std::size_t start = pos;
      char32_t cp = utf8::decode(bytes, pos);
      // A surrogate encoded on its own is ED, then A0 to BF, then 80 to BF. Strict UTF-8 forbids
      // it, so it is recognised here by hand and left to TextBuilder to join with its partner.
      if (cp == utf8::kInvalid && bytes.size() - start >= 3 &&
          static_cast<unsigned char>(bytes[start]) == 0xED &&
          (static_cast<unsigned char>(bytes[start + 1]) & 0xE0) == 0xA0 &&
          (static_cast<unsigned char>(bytes[start + 2]) & 0xC0) == 0x80) {
        // ED A0 BD gives D000 + 800 + 3D = D83D, and ED B8 80 gives DE00; together they become
        // U+1F600.
        cp = 0xD000 | ((static_cast<unsigned char>(bytes[start + 1]) & 0x3F) << 6) |
             (static_cast<unsigned char>(bytes[start + 2]) & 0x3F);
        // Set from start, so that it does not matter where the failed decode left pos.
        pos = start + 3;
      }
      if (cp == utf8::kInvalid) fail("text that is not valid UTF-8");
      if (!text.add(cp)) fail("text with a lone surrogate");
    }
    std::optional<std::string> result = text.finish();
    if (!result) fail("text with a lone surrogate");
    return std::move(*result);
  }

  // UNICODE of protocol 0: bytes are Latin-1 characters, except \uXXXX and \UXXXXXXXX.
  std::string rawUnicodeEscape(std::string_view bytes) {
    TextBuilder text;
    std::size_t i = 0;
    while (i < bytes.size()) {
      char32_t cp = static_cast<unsigned char>(bytes[i++]);
      // A backslash that is the last byte starts nothing and is added as itself.
      if (cp == '\\' && i < bytes.size() && (bytes[i] == 'u' || bytes[i] == 'U')) {
        const std::size_t count = bytes[i] == 'u' ? 4 : 8;
        ++i;
        if (bytes.size() - i < count) fail("a truncated \\u escape");
        cp = 0;
        for (std::size_t k = 0; k < count; ++k) {
          const int digit = hexDigit(bytes[i++]);
          if (digit < 0) fail("a \\u escape with a character that is not a hex digit");
          // Eight hex digits just fill the 32 bits, so nothing is lost; add() then refuses a value
          // beyond U+10FFFF.
          cp = (cp << 4) | static_cast<char32_t>(digit);
        }
      } else if (cp == '\\' && i < bytes.size()) {
        // Any other backslash stands for itself, and so does the character after it.
        if (!text.add(cp)) fail("text with a lone surrogate");
        // Taking the next character along keeps a second backslash from starting an escape: two
        // backslashes followed by u0041 come out as the same seven characters, not as an A.
        cp = static_cast<unsigned char>(bytes[i++]);
      }
      if (!text.add(cp)) fail("text with a lone surrogate or a character beyond U+10FFFF");
    }
    std::optional<std::string> result = text.finish();
    if (!result) fail("text with a lone surrogate");
    return std::move(*result);
  }

  // 8-bit strings are read as ASCII.
  std::string ascii(std::string_view bytes) {
    // ASCII is also valid UTF-8, so Text values hold UTF-8 whichever opcode they came from.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (static_cast<unsigned char>(bytes[i]) > 127) {
        fail("an 8-bit string with a byte above 127 (0x" + hex(bytes[i]) + "), which is not ASCII");
      }
    }
    return std::string(bytes);
  }

  static std::string hex(char c) {
    char buffer[3];
    // Without the cast a char above 127 could be widened as a negative number and print as more
    // than the two digits that fit beside the final NUL.
    std::snprintf(buffer, sizeof buffer, "%02X", static_cast<unsigned char>(c));
    return buffer;
  }

  // STRING of protocol 0: a quoted literal with backslash escapes, then ASCII.
  std::string quotedString(std::string_view literal) {
    // The length is tested first, or a lone quote would count as both its own opening and closing
    // one.
    if (literal.size() < 2 || literal.front() != literal.back() ||
        (literal.front() != '\'' && literal.front() != '"'))
      fail("a STRING argument that is not quoted");
    literal = literal.substr(1, literal.size() - 2);
    std::string bytes;
    for (std::size_t i = 0; i < literal.size();) {
      const char c = literal[i++];
      if (c != '\\') {
        bytes.push_back(c);
        continue;
      }
      // The closing quote is already cut off, so a backslash just before it has nothing left to
      // escape.
      if (i >= literal.size()) fail("a STRING argument that ends in a backslash");
      const char e = literal[i++];
      switch (e) {
        case '\n':
          break;
        case '\\':
        case '\'':
        case '"':
          bytes.push_back(e);
          break;
        case 'a':
          bytes.push_back('\a');
          break;
        case 'b':
          bytes.push_back('\b');
          break;
        case 'f':
          bytes.push_back('\f');
          break;
        case 'n':
          bytes.push_back('\n');
          break;
        case 'r':
          bytes.push_back('\r');
          break;
        case 't':
          bytes.push_back('\t');
          break;
        case 'v':
          bytes.push_back('\v');
          break;
        case 'x': {
          // Exactly two hex digits are needed: \x41 gives 4 * 16 + 1 = 65, the letter A.
          if (literal.size() - i < 2 || hexDigit(literal[i]) < 0 || hexDigit(literal[i + 1]) < 0)
            fail("an invalid \\x escape");
          bytes.push_back(static_cast<char>(hexDigit(literal[i]) * 16 + hexDigit(literal[i + 1])));
          i += 2;
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            // Up to three octal digits: \101 goes 1, 8, 65. Three digits can reach 511, so only
            // the low byte is kept: \777 gives 255.
            unsigned value = static_cast<unsigned>(e - '0');
            for (int k = 0; k < 2 && i < literal.size() && literal[i] >= '0' && literal[i] <= '7';
                 ++k)
              value = value * 8 + static_cast<unsigned>(literal[i++] - '0');
            bytes.push_back(static_cast<char>(value & 0xFF));
          } else {
            // An unknown escape is no error; the backslash stays in the text with the character
            // after it.
            bytes.push_back('\\');
            bytes.push_back(e);
          }
      }
    }
    // The check comes after the escapes are resolved, so \xe9 is refused although the literal
    // itself is pure ASCII.
    return ascii(bytes);
  }

  // INT and LONG of protocol 0: an optional sign and decimal digits, blanks around them allowed.
  PickleValue decimalInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    // Only one sign is taken off; a second one then fails the digit check.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
      negative = text.front() == '-';
      text.remove_prefix(1);
    }
    if (text.empty()) fail("an integer without digits");
    for (const char c : text)
      if (c < '0' || c > '9') fail("an integer with a character that is not a decimal digit");
    // Checked before converting, because the work in twosComplement() grows with the square of the
    // digit count. Leading zeros count too.
    if (text.size() > limits_.maxDecimalDigits)
      fail("an integer of more than " + std::to_string(limits_.maxDecimalDigits) + " digits");
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec == std::errc() && end == text.data() + text.size()) {
      // A negative number may be one larger in magnitude: -9223372036854775808 still is an Int,
      // while the same number without its sign becomes a BigInt. Subtracting from zero as unsigned
      // avoids the signed overflow that negating it would be.
      if (!negative && magnitude <= kMaxInt64) return makeInt(static_cast<std::int64_t>(magnitude));
      if (negative && magnitude <= kMaxInt64 + 1)
        return makeInt(static_cast<std::int64_t>(0 - magnitude));
    }
    // Reached by numbers that fit 64 bits unsigned but not signed, and by those for which
    // from_chars reported overflow.
    return makeString(PickleKind::BigInt, twosComplement(text, negative));
  }

  // LONG1 and LONG4: little-endian two's complement.
  PickleValue binaryInteger(std::string_view bytes) {
    // Decided by length alone and kept as it came: nine bytes make a BigInt even if the number
    // would fit an Int.
    if (bytes.size() > 8) return makeString(PickleKind::BigInt, std::string(bytes));
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;)
      value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    // Extends the sign to the full width: the single byte FF becomes -1, and 00 FF becomes -256.
    // Eight bytes need no filling, and a shift by 64 would be undefined. No bytes at all mean 0.
    if (!bytes.empty() && bytes.size() < 8 && (static_cast<unsigned char>(bytes.back()) & 0x80))
      value |= ~std::uint64_t{0} << (8 * bytes.size());
    return makeInt(static_cast<std::int64_t>(value));
  }

  PickleValue textFloat(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a leading minus but not a plus. A number too large for a double fails below
    // like one that is misspelt.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
      fail("a FLOAT argument that is not a number");
    return {PickleKind::Float, 0, value, 0};
  }

  // --- one opcode ---

  void run(unsigned char op) {
    // Must stay ahead of the switch, so that these opcodes fail with their own reason and before
    // any argument is read.
    if (const char* why = refusedOpcode(op)) fail(std::string("refused opcode: ") + why);
    switch (op) {
      // Protocol header and framing.
      case 0x80: {
        // The version is checked but not remembered: opcodes of every protocol up to 5 are
        // accepted whatever the header says.
        const unsigned version = static_cast<unsigned char>(take(1)[0]);
        if (version > 5) fail("protocol " + std::to_string(version) + " is newer than 5");
        break;
      }
      case 0x95:
        checkFrame(littleEndian(8));
        break;

      // Stack and marks.
      case '(':
        mark();
        break;
      case '0':
        // With nothing above the last mark, the opcode takes away the mark itself; with no mark
        // either, popToMark() fails.
        if (stack_.size() > frameStart())
          stack_.pop_back();
        else
          popToMark();
        break;
      case '1':
        popToMark();
        break;
      case '2': {
        // For a container both handles carry the same index, so extending one extends the other.
        const PickleValue copy = top();
        push(copy);
        break;
      }

      // Memo.
      case 'p':
        memoPut(memoKeyLine());
        break;
      case 'q':
        memoPut(littleEndian(1));
        break;
      case 'r':
        memoPut(littleEndian(4));
        break;
      case 0x94:
        // The key is the number of entries so far: 0 for the first value, 1 for the second.
        memoPut(memo_.size());
        break;
      case 'g':
        memoGet(memoKeyLine());
        break;
      case 'h':
        memoGet(littleEndian(1));
        break;
      case 'j':
        memoGet(littleEndian(4));
        break;

      // Constants and numbers.
      case 'N':
        push({});
        break;
      case 0x88:
        push(makeBool(true));
        break;
      case 0x89:
        push(makeBool(false));
        break;
      case 'I': {
        const std::string_view text = line();
        // Booleans in protocol 0 are these exact two-digit spellings; a plain 0 or 1 is an
        // integer.
        if (text == "00")
          push(makeBool(false));
        else if (text == "01")
          push(makeBool(true));
        else
          push(decimalInteger(text));
        break;
      }
      case 'J':
        // The casts bring back the sign: FE FF FF FF is -2. The one-byte and two-byte forms below
        // are unsigned, so FF there is 255.
        push(makeInt(static_cast<std::int32_t>(static_cast<std::uint32_t>(littleEndian(4)))));
        break;
      case 'K':
        push(makeInt(static_cast<std::int64_t>(littleEndian(1))));
        break;
      case 'M':
        push(makeInt(static_cast<std::int64_t>(littleEndian(2))));
        break;
      case 'L': {
        std::string_view text = line();
        if (!text.empty() && text.back() == 'L') text.remove_suffix(1);
        push(decimalInteger(text));
        break;
      }
      case 0x8a:
        push(binaryInteger(take(littleEndian(1))));
        break;
      case 0x8b:
        push(binaryInteger(take(signedLength4())));
        break;
      case 'F':
        push(textFloat(line()));
        break;
      case 'G':
        // The one number stored with its highest byte first: 3F F0 and six zero bytes are 1.0.
        push({PickleKind::Float, 0, std::bit_cast<double>(bigEndian8()), 0});
        break;

      // Strings.
      case 'S':
        push(makeString(PickleKind::Text, quotedString(line())));
        break;
      case 'T':
        push(makeString(PickleKind::Text, ascii(take(signedLength4()))));
        break;
      case 'U':
        push(makeString(PickleKind::Text, ascii(take(littleEndian(1)))));
        break;
      case 'V':
        push(makeString(PickleKind::Text, rawUnicodeEscape(line())));
        break;
      case 'X':
        push(makeString(PickleKind::Text, utf8Text(take(littleEndian(4)))));
        break;
      case 0x8c:
        push(makeString(PickleKind::Text, utf8Text(take(littleEndian(1)))));
        break;
      case 0x8d:
        push(makeString(PickleKind::Text, utf8Text(take(littleEndian(8)))));
        break;
      case 'B':
        push(makeString(PickleKind::Bytes, std::string(take(littleEndian(4)))));
        break;
      case 'C':
        push(makeString(PickleKind::Bytes, std::string(take(littleEndian(1)))));
        break;
      case 0x8e:
      case 0x96:
        // Bytes and byte arrays are not told apart in the result.
        push(makeString(PickleKind::Bytes, std::string(take(littleEndian(8)))));
        break;

      // Containers.
      case ')':
        push(makeSequence(PickleKind::Tuple, {}));
        break;
      case 't':
        push(makeSequence(PickleKind::Tuple, popToMark()));
        break;
      case 0x85: {
        const PickleValue a = pop();
        push(makeSequence(PickleKind::Tuple, {a}));
        break;
      }
      case 0x86: {
        // The last value pushed comes off first, so b must be declared before a: after pushing 1
        // and 2 the tuple is (1, 2).
        const PickleValue b = pop(), a = pop();
        push(makeSequence(PickleKind::Tuple, {a, b}));
        break;
      }
      case 0x87: {
        const PickleValue c = pop(), b = pop(), a = pop();
        push(makeSequence(PickleKind::Tuple, {a, b, c}));
        break;
      }
      case ']':
        push(makeSequence(PickleKind::List, {}));
        break;
      case 'l':
        push(makeSequence(PickleKind::List, popToMark()));
        break;
      case 'a': {
        const PickleValue value = pop();
        // The value may be the list itself, fetched from the memo, so the finished data can
        // contain cycles; code that walks it recursively has to allow for that.
        listAtTop().push_back(value);
        break;
      }
      case 'e': {
        std::vector<PickleValue> values = popToMark();
        std::vector<PickleValue>& list = listAtTop();
        list.insert(list.end(), values.begin(), values.end());
        break;
      }
      case '}':
        push(makeDict({}));
        break;
      case 'd':
        push(makeDict(popToMark()));
        break;
      case 's': {
        // The value lies above its key, hence the order.
        const PickleValue value = pop(), key = pop();
        dictAtTop().emplace_back(key, value);
        break;
      }
      case 'u': {
        std::vector<PickleValue> flat = popToMark();
        if (flat.size() % 2 != 0) fail("a mapping with a key but no value");
        // Entries are added at the end without a search for an equal key, so the later of two
        // equal keys stands after the earlier one.
        std::vector<PickleEntry>& dict = dictAtTop();
        for (std::size_t i = 0; i < flat.size(); i += 2) dict.emplace_back(flat[i], flat[i + 1]);
        break;
      }
      case 0x8f:
        push(makeSequence(PickleKind::Set, {}));
        break;
      case 0x90: {
        std::vector<PickleValue> values = popToMark();
        std::vector<PickleValue>& set = setAtTop();
        set.insert(set.end(), values.begin(), values.end());
        break;
      }
      case 0x91:
        push(makeSequence(PickleKind::FrozenSet, popToMark()));
        break;

      default:
        fail("unknown opcode 0x" + hex(static_cast<char>(op)));
    }
  }

  // A frame only announces how many bytes follow; the opcodes inside it are read as usual.
  void checkFrame(std::uint64_t length) {
    // The length field has already been read, so remaining() counts just what follows it. The end
    // of the frame is not kept, and later reads are not held to it.
    if (length > remaining())
      fail("a frame of " + std::to_string(length) + " bytes reaches past the end of the data");
  }

  std::uint64_t bigEndian8() {
    const std::string_view bytes = take(8);
    std::uint64_t value = 0;
    for (const char b : bytes) value = (value << 8) | static_cast<unsigned char>(b);
    return value;
  }

  std::string_view in_;
  const PickleLimits& limits_;
  std::size_t pos_ = 0;
  std::size_t opStart_ = 0;
  // Owns every string and container built so far; the stack, the memo and the containers
  // themselves hold only handles into it.
  PickleData data_;
  std::vector<PickleValue> stack_;
  // The stack's height at each open mark, the innermost last.
  std::vector<std::size_t> marks_;
  std::unordered_map<std::uint64_t, PickleValue> memo_;
};

// Strings are copied out of the input, so the result stays good after the input is gone;
// LegacyCorpus::fromFile depends on this, as its buffer ends with the call.
PickleData readPickle(std::string_view input, const PickleLimits& limits) {
  return PickleReader(input, limits).read();
}

}  // namespace quillory
