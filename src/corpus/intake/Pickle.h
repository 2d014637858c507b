// A data-only reader of the pickle serialisation format, protocols 0 to 5, for the corpus files
// of the program's version 2.x.
//
// It builds plain data only: none, booleans, integers of any size, floating-point numbers, text,
// byte strings, tuples, lists, mappings and sets, with the mark, stack, memo, protocol, framing and
// stop opcodes. Every opcode that names, looks up or calls a global (a class or a function), builds
// an object through one, or refers to a persistent id, an extension code or an out-of-band buffer
// is refused, and so is every opcode the format does not define.
//
// Decoding: text opcodes as the format prescribes (UTF-8 that may carry surrogates, or the raw
// unicode-escape form of protocol 0; a surrogate pair becomes one character, a lone surrogate
// refuses the data). The 8-bit string opcodes of protocols 0 and 1 are read as ASCII text; a byte
// above 127 refuses the data. Byte strings (protocol 3 onwards, and byte arrays) stay bytes.
// Integer lines of protocol 0 are plain decimal numbers (an optional sign and digits).
//
// Bounds: the reader never recurses and holds every container and string once, in the PickleData
// that it returns; values refer to them by index, so memo fetches and DUP copy no data and
// self-referring containers need no special care. Memory therefore grows with the input only: a
// length that reaches past the end of the input refuses it before anything is allocated, decimal
// integers are limited in digits (as the format's own writer does) and marks in nesting.
//
// Not checked, because the data is only read: mappings may have keys of any kind and a key that
// occurs twice stays twice, in the order of the input; sets keep duplicates.
//
// Errors: any input that is not readable throws quillory::Error saying what was found and at which
// byte. Nothing else is thrown except std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory {

enum class PickleKind : std::uint8_t {
  None,
  Bool,
  Int,     // fits in 64 bits
  BigInt,  // any other integer, as little-endian two's-complement bytes
  Float,
  Text,   // UTF-8
  Bytes,  // byte strings and byte arrays
  Tuple,
  List,
  Set,
  FrozenSet,
  Dict,
};

// One value. Strings and containers live in the PickleData that made the value; `index` names
// them there. A value is only meaningful together with its PickleData.
struct PickleValue {
  PickleKind kind = PickleKind::None;
  std::int64_t integer = 0;  // Bool (0 or 1) and Int
  double real = 0;           // Float
  std::size_t index = 0;     // BigInt, Text, Bytes: a string; Tuple, List, Set, FrozenSet: a
                             // sequence; Dict: a mapping
};

using PickleEntry = std::pair<PickleValue, PickleValue>;

// The result of reading: the top value and everything it refers to. Immutable once returned.
class PickleData {
 public:
  const PickleValue& top() const { return top_; }

  // The bytes of a BigInt, Text or Bytes value; throws std::logic_error for other kinds.
  std::string_view string(const PickleValue& value) const;
  // The items of a Tuple, List, Set or FrozenSet value; throws std::logic_error for other kinds.
  std::span<const PickleValue> items(const PickleValue& value) const;
  // The (key, value) entries of a Dict value, in input order; throws std::logic_error otherwise.
  std::span<const PickleEntry> entries(const PickleValue& value) const;

 private:
  friend class PickleReader;

  PickleValue top_;
  std::vector<std::string> strings_;
  std::vector<std::vector<PickleValue>> sequences_;
  std::vector<std::vector<PickleEntry>> mappings_;
};

struct PickleLimits {
  // Digits of a decimal integer (INT and LONG of protocol 0); the format's writer refuses more
  // than this by default too.
  std::size_t maxDecimalDigits = 4300;
  // Marks open at the same time.
  std::size_t maxOpenMarks = 10000;
};

// Reads one pickled value from the start of `input`; bytes after its STOP opcode are ignored.
// Throws quillory::Error when the input is not readable data.
PickleData readPickle(std::string_view input, const PickleLimits& limits = {});

}  // namespace quillory
