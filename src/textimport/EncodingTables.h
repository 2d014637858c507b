// Byte-to-character tables of the non-Unicode encodings, generated from the standard mapping
// tables by make_encoding_tables.py (EncodingTables.cpp is its output).
//
// Every code point in the tables lies in the Basic Multilingual Plane; kUnmapped marks a byte or
// byte pair that the encoding's table leaves undefined.
#pragma once

#include <array>
#include <string_view>

namespace quillory::encoding_tables {

inline constexpr char16_t kUnmapped = 0xFFFF;

// Bytes 0x00-0x7F are ASCII in each of these encodings (the generator checks it); `high` holds
// the characters of the bytes 0x80-0xFF.
struct SingleByteTable {
  std::string_view name;
  std::u16string_view high;
};

// Two-byte encodings: a byte below 0x80 is ASCII; a lead byte in [leadFirst, leadLast] followed by
// a trail byte in [trailFirst, trailLast] is looked up in `cells`, one row of
// (trailLast - trailFirst + 1) cells per lead byte. Every other byte is invalid.
struct DoubleByteTable {
  std::string_view name;
  unsigned char leadFirst;
  unsigned char leadLast;
  unsigned char trailFirst;
  unsigned char trailLast;
  std::u16string_view cells;
};

extern const std::array<SingleByteTable, 16> kSingleByteTables;
extern const std::array<DoubleByteTable, 2> kDoubleByteTables;

}  // namespace quillory::encoding_tables
