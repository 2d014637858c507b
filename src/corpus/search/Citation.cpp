/*
 * Widens a passage by stepping over whole UTF-8 characters, first by the requested width and then
 * on to a space. widenPassage only locates the passage and leaves the rest to widenSpan, which
 * works on byte offsets.
 */
#include "corpus/search/Citation.h"

#include "base/Error.h"

namespace quillory {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Needs pos > 0, since the first decrement would wrap round at 0.
std::size_t previousCharacter(std::string_view text, std::size_t pos) {
  --pos;
  while (pos > 0 && isContinuation(text[pos])) --pos;
  return pos;
}

std::size_t nextCharacter(std::string_view text, std::size_t pos) {
  ++pos;
  while (pos < text.size() && isContinuation(text[pos])) ++pos;
  return pos;
}

}  // namespace

Citation widenPassage(std::string_view text, std::string_view passage, std::int64_t contextL,
                      std::int64_t contextR) {
  const std::size_t l = text.find(passage);
  if (l == std::string_view::npos) {
    throw Error("The passage of the concordance line is no longer in its text.");
  }
  return widenSpan(text, l, l + passage.size(), contextL, contextR);
}

Citation widenSpan(std::string_view text, std::size_t l, std::size_t r, std::int64_t contextL,
                   std::int64_t contextR) {
  const std::size_t n = text.size();

  // In "the old red fox", "red" starts at 8; a width of 2 leads to 6, and the search for a space
  // goes on to 3, so before is " old ".
  std::size_t a = l;
  for (std::int64_t i = 0; i < contextL && a > 0; ++i) a = previousCharacter(text, a);
  while (a > 0 && (a >= n || text[a] != ' ')) a = previousCharacter(text, a);

  std::size_t e = r;
  for (std::int64_t i = 0; i < contextR && e < n; ++i) e = nextCharacter(text, e);
  if (e >= n) e = n == 0 ? 0 : previousCharacter(text, n);  // the last character
  while (e < n && text[e] != ' ') e = nextCharacter(text, e);

  Citation citation;
  citation.before = text.substr(a, l - a);
  citation.passage = text.substr(l, r - l);
  // When the passage ends the text with a space, e has stepped back to before r, and e - r would
  // wrap round.
  if (e > r) citation.after = text.substr(r, e - r);
  return citation;
}

}  // namespace quillory
