/*
 * Builds the regular expressions that lead from a collocate, an n-gram or a pair of terms to a
 * concordance search. Listed forms pass through literalPattern so that they match as plain text,
 * while a node expression goes in as it is and keeps its operators. Distances are counted in
 * words, as repeated runs of non-word and word characters between the two terms.
 */
#include "corpus/ConcordanceQueries.h"

namespace quillory {
namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  // Resumes behind the inserted text, so a `to` that contains `from`, as "\w*" contains "*", is
  // not replaced again. `from` must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool isAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Within up to `window` tokens: the two terms adjacent, or up to window - 1 words between them.
std::string withinWindow(std::string_view first, std::string_view second, int window) {
  // A window of 5 gives {0,4}; a window of 1 gives "0" and "0", which is plain adjacency. window
  // must be at least 1.
  return distancePattern(first, second, "0", std::to_string(window - 1));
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
    // Bytes from 0x80 up stay bare to keep UTF-8 sequences whole, and letters and digits because a
    // backslash would give them a meaning, as in \d.
    if (static_cast<unsigned char>(c) < 0x80 && !isAsciiAlphanumeric(c)) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

ConcordanceQuery collocateConcordance(std::string_view node, std::string_view collocate, int left,
                                      int right, bool fold) {
  // The group keeps an alternation in the node, such as a|b, from splitting the whole pattern.
  const std::string nodeGroup = "(?:" + std::string(node) + ")";
  const std::string collocatePattern = literalPattern(collocate);
  std::string sides;
  if (left > 0) sides = "(?:" + withinWindow(collocatePattern, nodeGroup, left) + ")";
  if (right > 0) {
    if (!sides.empty()) sides += '|';
    sides += "(?:" + withinWindow(nodeGroup, collocatePattern, right) + ")";
  }
  return {"(?:" + sides + ")", true, fold};
}

ConcordanceQuery ngramConcordance(std::string_view form, bool fold) {
  std::string expression;
  std::size_t start = 0;
  // <= rather than <, so that a form ending in a space still yields its empty last token.
  while (start <= form.size()) {
    const std::size_t space = form.find(' ', start);
    const std::string_view token = form.substr(
        start, space == std::string_view::npos ? std::string_view::npos : space - start);
    // At least one character that is no word character and no joiner: "a-b" is one token.
    if (!expression.empty()) expression += "\\W*[^\\w'\\-\\x{B7}]\\W*";
    expression += literalPattern(token);
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return {expression, true, fold};
}

}  // namespace quillory
