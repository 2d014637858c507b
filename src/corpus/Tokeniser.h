// The one tokeniser of the program.
//
// A token is a maximal run of token characters (word characters plus the joiners ' - and U+00B7)
// with the joiners at both of its ends stripped; a run that keeps no character yields no token.
// Word characters are letters (Lu Ll Lt Lm Lo), characters with a Unicode numeric value, and the
// low line; combining marks are not. Malformed UTF-8 bytes separate tokens like punctuation.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillory {

bool isWordChar(char32_t cp);

// Walks the tokens of a UTF-8 text in order. The views point into the text, which must outlive
// the tokeniser.
class Tokeniser {
 public:
  explicit Tokeniser(std::string_view text) : text_(text) {}

  // Sets token to the next token and returns true, or returns false at the end of the text.
  bool next(std::string_view& token);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::vector<std::string_view> tokenise(std::string_view text);

}  // namespace quillory
