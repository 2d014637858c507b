// Fuzz target of the search language: a pattern translated for PCRE2, compiled, and run over a
// text the way the concordance walks a text, hit after hit. An input is the pattern, then
// optionally a NUL byte and the text to search; without one, a fixed text with letters of several
// scripts and line breaks is searched.
//
// What must hold: the translation maps each byte of its output to a position of the pattern, in
// order; it only inserts bytes (the "0" of "{0,") and spells out the word classes and boundaries
// (\w \W \b \B, [:word:] [:^word:], and the end of a class that held \W), so a pattern without
// a backslash or "[:" keeps every byte; every hit lies inside
// the text, at or after where the search started, and begins and ends between characters (a hit
// that splits a character would put broken UTF-8 into concordance lines). A quillory::Error
// (invalid pattern, text that is not UTF-8, match limit) is an expected outcome; anything else is a
// fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/Utf8.h"
#include "corpus/search/PatternTranslation.h"
#include "corpus/search/SearchPattern.h"

namespace {

constexpr std::string_view kDefaultText =
    "Käse, Brot und Wein – 42 Äpfel.\nΚαλημέρα κόσμε! ÿ 𝔘𝔫𝔦 ok\r\n日本語 テキスト x_y-z "
    "हिन्दी cafe\u0301";

bool isBoundary(std::string_view text, std::size_t pos) {
  return pos == text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

// Whether the translation may write other bytes for what stands at the start of rest.
bool isSpelledOut(std::string_view rest) {
  for (const std::string_view from : {"\\w", "\\W", "\\b", "\\B", "[:word:]", "[:^word:]", "]"})
    if (rest.starts_with(from)) return true;
  return false;
}

void checkTranslation(std::string_view pattern) {
  const quillory::TranslatedPattern translated = quillory::translateSearchPattern(pattern);
  const std::string& out = translated.pcre2;
  const std::vector<std::size_t>& origin = translated.origin;
  if (origin.size() != out.size() + 1 || origin.back() != pattern.size()) std::abort();
  std::string kept;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (origin[i] >= pattern.size() || origin[i] > origin[i + 1]) std::abort();
    // An inserted byte shares its origin with the byte after it.
    if (origin[i] == origin[i + 1]) continue;
    kept.push_back(out[i]);
    if (out[i] != pattern[origin[i]] && !isSpelledOut(pattern.substr(origin[i]))) std::abort();
  }
  if (pattern.find('\\') == std::string_view::npos &&
      pattern.find("[:") == std::string_view::npos && kept != pattern) {
    std::abort();
  }
}

void searchAll(const pcre2_code* code, std::string_view text) {
  quillory::PatternSearcher searcher(code);
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const auto hit = searcher.find(text, start, count > 0);
    if (!hit) break;
    ++count;
    const auto [begin, end] = *hit;
    if (begin < start || begin > end || end > text.size()) std::abort();
    if (!isBoundary(text, begin) || !isBoundary(text, end)) std::abort();
    if (begin >= text.size()) break;
    std::size_t next = begin;
    quillory::utf8::decode(text, next);
    start = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? kDefaultText : input.substr(split + 1);
  checkTranslation(pattern);
  try {
    const quillory::CompiledPattern code = quillory::compileSearchPattern(pattern);
    searchAll(code.get(), text);
  } catch (const quillory::Error&) {
  }
  return 0;
}
