// The one tokeniser of the program.
//
// A token is a maximal run of token characters (word characters plus the joiners ' - and U+00B7)
// with the joiners at both of its ends stripped; a run that keeps no character yields no token.
// Word characters are letters (Lu Ll Lt Lm Lo), characters with a Unicode numeric value, the low
// line, and combining marks (Mn Mc Me). A mark therefore continues the token of the character
// before it ("हिन्दी" is one token, so is a decomposed "café"); a mark that follows no word
// character (at the start of a text, after a space, punctuation or a joiner) counts as a letter
// there too, so it begins or continues a token rather than vanishing. Malformed UTF-8 bytes
// separate tokens like punctuation.
//
// Scripts written without spaces between words (Han, Hiragana, Katakana, Thai, Lao, Khmer,
// Myanmar) are split further: inside a token, each maximal run of characters of those scripts
// (with the marks that follow them) is cut into words by ICU's dictionary-based word break
// iterator, and each word is a token; the rest of the token around such a run is cut off from it
// and keeps the rule above (its joiners at both ends stripped). "2024年" gives "2024" and "年".
// Text in other scripts never reaches ICU.
//
// Corpora written before marks joined tokens and spaceless runs were split hold their token rows
// by an earlier rule, kept as TokenRule::kBeforeMarks: marks are no word characters (they
// separate tokens like punctuation), and no run is split by the dictionary.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillory {

enum class TokenRule {
  kCurrent,      // the rule above, by which every text is stored
  kBeforeMarks,  // the earlier rule: no mark is a word character, no dictionary splitting
};

bool isWordChar(char32_t cp);

// Whether cp is a word character of a script written without spaces between words (see above):
// a character of one of those scripts, or a character of no script of its own (Common) that is
// used only with them, such as the prolonged sound mark U+30FC.
bool isSpacelessScriptChar(char32_t cp);

// Walks the tokens of a UTF-8 text in order. The views point into the text, which must outlive
// the tokeniser.
class Tokeniser {
 public:
  explicit Tokeniser(std::string_view text, TokenRule rule = TokenRule::kCurrent)
      : text_(text), rule_(rule) {}

  // Sets token to the next token and returns true, or returns false at the end of the text.
  bool next(std::string_view& token);

 private:
  // Splits a run that holds characters of spaceless scripts into pending_.
  void splitSpaceless(std::string_view run);

  std::string_view text_;
  TokenRule rule_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> pending_;  // the words of the last split run
  std::size_t pendingLeft_ = 0;            // how many of them, from the end, are still to come
};

std::vector<std::string_view> tokenise(std::string_view text, TokenRule rule = TokenRule::kCurrent);

}  // namespace quillory
