/*
 * Maps the many spellings of an encoding name to the one spelling that decodeText compares
 * against. A lookup goes through the program's own names first and then through a fixed alias
 * table, ignoring ASCII case in both. The table is constant data built on first use, so lookups
 * share no changing state and need no set-up call.
 */
#include "textimport/EncodingNames.h"

#include <algorithm>

#include "textimport/Encodings.h"

namespace quillory {
namespace {

// Folds A to Z only and does not depend on the locale; other bytes, including those above 0x7F,
// must match exactly.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes must be compared first, because std::equal is given no end for `b` and would read past
// a shorter one.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

}  // namespace

// The table is built once, on the first call, and lives until the program ends, so callers may
// keep the reference.
const std::vector<EncodingAliases>& encodingAliases() {
  static const std::vector<EncodingAliases> table{
      {"utf_8",
       {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8",
        "csutf8"}},
      {"utf_16",
       {"utf-16", "utf16", "utf-16le", "unicode", "unicodefeff", "ucs-2", "iso-10646-ucs-2",
        "csunicode", "csutf16", "csutf16le"}},
      {"iso8859_1",
       {"iso-8859-1", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "iso-ir-100",
        "latin1", "l1", "ibm819", "cp819", "csisolatin1"}},
      {"iso8859_2",
       {"iso-8859-2", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "iso-ir-101",
        "latin2", "l2", "csisolatin2"}},
      {"iso8859_5",
       {"iso-8859-5", "iso8859-5", "iso88595", "iso_8859-5", "iso_8859-5:1988", "iso-ir-144",
        "cyrillic", "csisolatincyrillic"}},
      {"iso8859_6",
       {"iso-8859-6", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987", "iso-ir-127",
        "iso-8859-6-e", "iso-8859-6-i", "arabic", "asmo-708", "ecma-114", "csisolatinarabic",
        "csiso88596e", "csiso88596i"}},
      {"iso8859_7",
       {"iso-8859-7", "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "iso-ir-126",
        "greek", "greek8", "elot_928", "ecma-118", "sun_eu_greek", "csisolatingreek"}},
      {"iso8859_8",
       {"iso-8859-8", "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "iso-ir-138",
        "iso-8859-8-e", "iso-8859-8-i", "hebrew", "visual", "logical", "csisolatinhebrew",
        "csiso88598e", "csiso88598i"}},
      {"iso8859_9",
       {"iso-8859-9", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989", "iso-ir-148",
        "latin5", "l5", "csisolatin5"}},
      {"cp1252",
       {"windows-1252", "x-cp1252", "cswindows1252", "us-ascii", "ascii", "ansi_x3.4-1968"}},
      {"cp1250", {"windows-1250", "x-cp1250", "cswindows1250"}},
      {"cp1251", {"windows-1251", "x-cp1251", "cswindows1251"}},
      {"cp1254", {"windows-1254", "x-cp1254", "cswindows1254"}},
      {"cp1255", {"windows-1255", "x-cp1255", "cswindows1255"}},
      {"cp1256", {"windows-1256", "x-cp1256", "cswindows1256"}},
      {"cp850", {"ibm850", "850", "cspc850multilingual"}},
      {"koi8_r", {"koi8-r", "koi8r", "koi8", "koi", "cskoi8r"}},
      {"gb2312",
       {"gb_2312", "gb_2312-80", "euc-cn", "iso-ir-58", "chinese", "csgb2312", "csiso58gb231280"}},
      {"big5", {"cn-big5", "x-x-big5", "csbig5"}},
      {"iso8859_15",
       {"iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "csiso885915", "csisolatin9",
        "latin9", "latin-9", "l9"}},
  };
  return table;
}

std::string encodingForName(std::string_view name) {
  for (const std::string& own : encodingNames()) {
    // Returns the listed spelling, not the caller's, because decodeText compares names exactly:
    // "CP1252" gives "cp1252". "UTF-8" matches the list's second UTF-8 spelling and is folded into
    // "utf_8", so both give one name.
    if (equalIgnoringCase(own, name)) return own == "utf-8" ? "utf_8" : own;
  }
  for (const EncodingAliases& encoding : encodingAliases()) {
    for (const std::string& alias : encoding.aliases) {
      // The first match wins, so an alias entered under two encodings would always mean the
      // earlier one. "Latin1" matches no own name and gives "iso8859_1" here.
      if (equalIgnoringCase(alias, name)) return encoding.name;
    }
  }
  // Nothing is trimmed from the name beforehand, so " utf-8" with its leading space also ends
  // here.
  return {};
}

}  // namespace quillory
