/*
 * Orders texts by an ICU collation or by plain code points, both for SQLite and for sorting in
 * memory. SQLite calls lokal and retro with a handle to one shared TextCollator; both lower-case
 * the two texts into buffers of the collator, retro also reverses them, and compareLowered
 * decides. wordListRanks takes the other route: it computes one sort key per text and then sorts
 * indexes by comparing bytes.
 */
#include "corpus/store/Collation.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include "base/Error.h"
#include "corpus/store/Locale.h"
#include "corpus/store/LowerCase.h"

namespace quillory {
namespace {

// Writes text to out with its code points in reverse order. Bytes that do not form a character
// stay in groups of at most four, so ill-formed input is still reversed deterministically.
void reverseCodePoints(std::string_view text, std::string& out) {
  out.resize(text.size());
  std::size_t end = text.size();
  std::size_t written = 0;
  while (end > 0) {
    std::size_t start = end - 1;
    // Continuation bytes have the form 10xxxxxx, so this steps back to the lead byte. For the
    // bytes 61 C3 A9 the first round copies C3 A9, the second 61.
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    std::memcpy(out.data() + written, text.data() + start, end - start);
    written += end - start;
    end = start;
  }
}

// Byte order of UTF-8 is code-point order (unlike UTF-16 order beyond U+FFFF).
int compareCodePoints(std::string_view a, std::string_view b) {
  // std::string_view compares chars as unsigned bytes, so bytes from 0x80 up sort after ASCII, as
  // code-point order needs.
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

using SharedCollator = std::shared_ptr<TextCollator>;

std::string_view view(int length, const void* text) {
  return {static_cast<const char*>(text), static_cast<std::size_t>(length)};
}

// An exception must not unwind through SQLite's C code, so whatever the collator throws is caught
// here.
int lokal(void* collator, int lengthA, const void* a, int lengthB, const void* b) {
  try {
    return (*static_cast<SharedCollator*>(collator))->compare(view(lengthA, a), view(lengthB, b));
  } catch (...) {
    // SQLite has no way to report a failure of a collation; out of memory is the only one left.
    return compareCodePoints(view(lengthA, a), view(lengthB, b));
  }
}

int retro(void* collator, int lengthA, const void* a, int lengthB, const void* b) {
  try {
    return (*static_cast<SharedCollator*>(collator))
        ->compareReversed(view(lengthA, a), view(lengthB, b));
  } catch (...) {
    return compareCodePoints(view(lengthA, a), view(lengthB, b));
  }
}

// Deletes only the handle of one registration; the TextCollator itself goes with the last handle.
void releaseCollator(void* collator) { delete static_cast<SharedCollator*>(collator); }

void registerOne(sqlite3* db, const char* name, const SharedCollator& collator,
                 int (*compare)(void*, int, const void*, int, const void*)) {
  // Each registration owns its own heap copy of the shared pointer, so SQLite can release the two
  // collations independently and in either order.
  auto* handle = new SharedCollator(collator);
  const int rc =
      sqlite3_create_collation_v2(db, name, SQLITE_UTF8, handle, compare, releaseCollator);
  if (rc != SQLITE_OK) {
    // Unlike every other SQLite interface, a failed sqlite3_create_collation_v2 does not call
    // the destructor.
    delete handle;
    throw Error(std::string("The collation ") + name +
                " could not be set up: " + sqlite3_errmsg(db) + ".");
  }
}

}  // namespace

TextCollator::TextCollator(const std::string& locale) {
  // collator_ stays null, which compareLowered and appendSortKey take as code-point order.
  if (locale.empty()) return;
  UErrorCode status = U_ZERO_ERROR;
  collator_ = ucol_open(locale.c_str(), &status);
  if (U_FAILURE(status)) {
    throw Error("No collation order is available for the locale \"" + locale +
                "\": " + u_errorName(status) + ".");
  }
}

TextCollator::~TextCollator() {
  if (collator_) ucol_close(collator_);
}

int TextCollator::compareLowered(std::string_view a, std::string_view b) const {
  if (!collator_) return compareCodePoints(a, b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      ucol_strcollUTF8(collator_, a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) return compareCodePoints(a, b);
  // UCOL_LESS, UCOL_EQUAL and UCOL_GREATER are -1, 0 and 1, so the cast already gives the
  // three-way result.
  return static_cast<int>(result);
}

int TextCollator::compare(std::string_view a, std::string_view b) {
  lowerCase(a, lowerA_);
  lowerCase(b, lowerB_);
  return compareLowered(lowerA_, lowerB_);
}

int TextCollator::compareReversed(std::string_view a, std::string_view b) {
  lowerCase(a, lowerA_);
  lowerCase(b, lowerB_);
  // The reversed form needs a buffer of its own: reverseCodePoints writes the front of out while
  // it still reads text, so it cannot work in place.
  reverseCodePoints(lowerA_, reversedA_);
  reverseCodePoints(lowerB_, reversedB_);
  return compareLowered(reversedA_, reversedB_);
}

void TextCollator::appendSortKey(std::string_view text, bool reversed, std::string& out) {
  lowerCase(text, lowerA_);
  if (reversed) reverseCodePoints(lowerA_, reversedA_);
  const std::string_view lowered = reversed ? reversedA_ : lowerA_;
  if (!collator_) {
    out.append(lowered);  // UTF-8 byte order is code-point order
    return;
  }
  // As ucol_strcollUTF8 does, ill-formed bytes count as U+FFFD.
  utf16_.resize(lowered.size() + 1);
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  // UTF-16 never takes more units than UTF-8 takes bytes (four bytes become two units), so the
  // size of the text plus one for the terminator is enough.
  u_strFromUTF8WithSub(utf16_.data(), static_cast<int32_t>(utf16_.size()), &length, lowered.data(),
                       static_cast<int32_t>(lowered.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) throw Error(std::string("A sort key failed: ") + u_errorName(status));
  // key_ keeps its size between calls, so only a key longer than all earlier ones makes it grow.
  if (key_.size() < 64) key_.resize(64);
  // ucol_getSortKey returns the full length needed even when the buffer is too small. With 64
  // bytes and a key of 100, the first round resizes to 100 and the second appends 99.
  for (;;) {
    const int32_t needed =
        ucol_getSortKey(collator_, utf16_.data(), length, reinterpret_cast<uint8_t*>(key_.data()),
                        static_cast<int32_t>(key_.size()));
    if (needed <= 0) throw Error("A sort key failed.");
    if (static_cast<std::size_t>(needed) <= key_.size()) {
      out.append(key_.data(), static_cast<std::size_t>(needed) - 1);  // without the final 0
      return;
    }
    key_.resize(static_cast<std::size_t>(needed));
  }
}

std::vector<std::uint32_t> wordListRanks(const std::vector<std::string_view>& texts,
                                         const std::string& locale) {
  TextCollator collator(locale);
  std::string keys;
  std::vector<std::size_t> offsets;
  offsets.reserve(texts.size() + 1);
  for (const std::string_view text : texts) {
    // Offsets are kept rather than views, because keys may reallocate while it grows.
    offsets.push_back(keys.size());
    collator.appendSortKey(text, false, keys);
  }
  // The end of the last key, so that key(i) can read offsets[i + 1] for every text: keys of 5 and
  // 3 bytes give 0, 5, 8.
  offsets.push_back(keys.size());
  const auto key = [&](std::size_t i) {
    return std::string_view(keys).substr(offsets[i], offsets[i + 1] - offsets[i]);
  };
  const auto compare = [&](std::size_t a, std::size_t b) {
    if (const int c = key(a).compare(key(b)); c != 0) return c;
    // "Haus" and "haus" have equal keys; the bytes of the texts then put "Haus" first.
    return texts[a].compare(texts[b]);
  };
  std::vector<std::size_t> order(texts.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  std::vector<std::uint32_t> ranks(texts.size());
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The rank rises only where neighbours differ, so duplicates share one and no number is
    // skipped: "b", "a", "b" get 1, 0, 1.
    if (i > 0 && compare(order[i - 1], order[i]) != 0) ++rank;
    ranks[order[i]] = rank;
  }
  return ranks;
}

void registerCollations(sqlite3* db) {
  const auto collator = std::make_shared<TextCollator>(collationLocaleFromEnvironment());
  registerOne(db, "lokal", collator, lokal);
  registerOne(db, "retro", collator, retro);
}

}  // namespace quillory
