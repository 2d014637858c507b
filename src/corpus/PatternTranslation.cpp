/*
 * Copies a search pattern into PCRE2 syntax and writes out the 0 where a quantifier leaves its
 * lower bound open. A single pass from left to right looks at the byte at pos_ and hands escapes,
 * classes and comments to helpers that copy them whole, so a brace inside them is not taken for a
 * quantifier. Every output byte goes through emit, which keeps the pattern and its list of origins
 * in step. A translator serves one pattern, since run moves its result out.
 */
#include "corpus/PatternTranslation.h"

#include <algorithm>
#include <cstring>

namespace quillory {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Translator {
 public:
  explicit Translator(std::string_view pattern) : in_(pattern) {}

  TranslatedPattern run() {
    bool canRepeat = false;  // whether a quantifier here would repeat something
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      switch (c) {
        case '\\':
          copyEscape();
          canRepeat = true;
          break;
        case '[':
          copyClass();
          canRepeat = true;
          break;
        case '(':
          if (in_.substr(pos_, 3) == "(?#") {
            // A comment leaves canRepeat as it was: in "x(?#n){,3}" the brace still repeats the x.
            copyThrough(')');
          } else {
            copy(1);
            canRepeat = false;
          }
          break;
        case '|':
        case '^':
        case '$':
          copy(1);
          canRepeat = false;
          break;
        case '*':
        case '+':
        case '?':
          copy(1);
          canRepeat = false;
          break;
        case '{':
          if (canRepeat && translateOpenLowerBound()) {
            canRepeat = false;
          } else {
            copy(1);
            // A brace copied as it stands counts as something to repeat, so "x{{,3}" becomes
            // "x{{0,3}".
            canRepeat = true;
          }
          break;
        default:
          copy(1);
          canRepeat = true;
      }
    }
    // The extra entry gives an error offset just past the last byte a position too.
    out_.origin.push_back(in_.size());
    return std::move(out_);
  }

 private:
  void copy(std::size_t count) {
    // An unclosed class asks for one byte more than is left; the limit makes that copy empty.
    count = std::min(count, in_.size() - pos_);
    for (std::size_t i = 0; i < count; ++i) emit(in_[pos_ + i], pos_ + i);
    pos_ += count;
  }

  void emit(char c, std::size_t origin) {
    out_.pcre2.push_back(c);
    out_.origin.push_back(origin);
  }

  // Copies up to and including the next `last`, or to the end.
  void copyThrough(char last) {
    const std::size_t end = in_.find(last, pos_ + 1);
    copy(end == std::string_view::npos ? in_.size() - pos_ : end + 1 - pos_);
  }

  void copyEscape() {
    const std::string_view rest = in_.substr(pos_);
    if (rest.size() < 2) {
      copy(1);
      return;
    }
    const char kind = rest[1];
    if (kind == 'Q') {  // literal text up to "\E" or the end
      const std::size_t end = in_.find("\\E", pos_ + 2);
      copy(end == std::string_view::npos ? in_.size() - pos_ : end + 2 - pos_);
      return;
    }
    // Copying up to "}" keeps the brace of "\x{41}" away from the quantifier case in run.
    if (std::strchr("xopPgkN", kind) && rest.size() > 2 && rest[2] == '{') {
      copyThrough('}');
      return;
    }
    copy(2);
  }

  // A class "[...]": a "]" right after "[" or "[^" is a member; escapes and POSIX names such as
  // "[:alpha:]" are copied whole.
  void copyClass() {
    copy(1);
    if (pos_ < in_.size() && in_[pos_] == '^') copy(1);
    if (pos_ < in_.size() && in_[pos_] == ']') copy(1);
    while (pos_ < in_.size() && in_[pos_] != ']') {
      if (in_[pos_] == '\\') {
        copyEscape();
      } else if (in_.substr(pos_, 2) == "[:") {
        const std::size_t end = in_.find(":]", pos_ + 2);
        // Without a closing ":]" the "[" is an ordinary member and the scan goes on behind it.
        copy(end == std::string_view::npos ? 1 : end + 2 - pos_);
      } else {
        copy(1);
      }
    }
    copy(1);
  }

  // "{,}" or "{,N}" at pos_: writes "{0,}" or "{0,N}" and returns true; otherwise writes nothing.
  bool translateOpenLowerBound() {
    std::size_t end = pos_ + 1;
    if (end >= in_.size() || in_[end] != ',') return false;
    ++end;
    while (end < in_.size() && isDigit(in_[end])) ++end;
    if (end >= in_.size() || in_[end] != '}') return false;
    emit('{', pos_);
    // The added 0 takes the offset of the comma: "x{,3}" gives "x{0,3}" with the origins 0, 1, 2,
    // 2, 3, 4, and 5 for the end.
    emit('0', pos_ + 1);
    ++pos_;
    copy(end + 1 - pos_);
    return true;
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  TranslatedPattern out_;
};

}  // namespace

TranslatedPattern translateSearchPattern(std::string_view pattern) {
  return Translator(pattern).run();
}

}  // namespace quillory
