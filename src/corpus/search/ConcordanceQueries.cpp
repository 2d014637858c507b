#include "corpus/search/ConcordanceQueries.h"

#include "corpus/search/WordClass.h"

namespace quillory {
namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

const std::string kWord = "(?:" + std::string(kPatternWordChar) + ")";
const std::string kJoiner = "(?:" + std::string(kPatternJoiner) + ")";
// What lies between two tokens: no word character, and after the joiners that may end the token
// before it at least one character that is no joiner either.
const std::string kBetweenTokens =
    kJoiner + "*+(?!" + kWord + "|" + kJoiner + ").(?:(?!" + kWord + ").)*+";

bool standsForItself(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '\'' || c == '-';
}

// The literal of a lower-cased form, which also matches the capital letter that lower-cases to
// two characters: "İ", which becomes "i" and a combining dot. Written out, "i" with the dot stays
// one token only where the dot is a word character.
std::string foldedLiteral(std::string_view form) {
  std::string pattern = literalPattern(form);
  replaceAll(pattern, "i\u0307", "(?:i(?=" + kWord + ")\u0307|\u0130)");
  return pattern;
}

}  // namespace

std::string distancePattern(std::string_view first, std::string_view second, std::string_view min,
                            std::string_view max) {
  std::string pattern(first);
  if (min == "0" && max == "0") {
    pattern += "\\W+";
  } else {
    pattern += "(\\W+\\w+){";
    pattern += min;
    pattern += ',';
    pattern += max;
    pattern += "}\\W+";
  }
  pattern += second;
  return pattern;
}

std::string wildcardTerm(std::string_view term) {
  std::string result(term);
  replaceAll(result, "*", "\\w*");
  replaceAll(result, "?", "\\w");
  return result;
}

std::string literalPattern(std::string_view text) {
  std::string pattern;
  pattern.reserve(text.size() * 2);
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x80 && !standsForItself(c)) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

ConcordanceQuery formConcordance(std::string_view form, bool fold) {
  return {fold ? foldedLiteral(form) : literalPattern(form), HitBounds::kWholeTokens, fold};
}

ConcordanceQuery ngramConcordance(std::string_view form, bool fold) {
  std::string expression;
  std::size_t start = 0;
  while (start <= form.size()) {
    const std::size_t space = form.find(' ', start);
    const std::string_view token = form.substr(
        start, space == std::string_view::npos ? std::string_view::npos : space - start);
    if (!expression.empty()) expression += kBetweenTokens;
    expression += fold ? foldedLiteral(token) : literalPattern(token);
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return {expression, HitBounds::kWholeTokens, fold};
}

}  // namespace quillory
