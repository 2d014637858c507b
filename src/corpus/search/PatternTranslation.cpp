#include "corpus/search/PatternTranslation.h"

#include <algorithm>
#include <cstring>

#include "corpus/search/WordClass.h"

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
          translateEscape();
          canRepeat = true;
          break;
        case '[':
          translateClass();
          canRepeat = true;
          break;
        case '(':
          if (in_.substr(pos_, 3) == "(?#") {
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
            canRepeat = true;
          }
          break;
        default:
          copy(1);
          canRepeat = true;
      }
    }
    out_.origin.push_back(in_.size());
    return std::move(out_);
  }

 private:
  void copy(std::size_t count) {
    count = std::min(count, in_.size() - pos_);
    for (std::size_t i = 0; i < count; ++i) emit(in_[pos_ + i], pos_ + i);
    pos_ += count;
  }

  void emit(char c, std::size_t origin) {
    out_.pcre2.push_back(c);
    out_.origin.push_back(origin);
  }

  void emit(std::string_view text, std::size_t origin) {
    for (const char c : text) emit(c, origin);
  }

  // Writes `with` in place of the `count` bytes at pos_.
  void replace(std::size_t count, std::string_view with) {
    emit(with, pos_);
    pos_ += count;
  }

  // Copies up to and including the next `last`, or to the end.
  void copyThrough(char last) {
    const std::size_t end = in_.find(last, pos_ + 1);
    copy(end == std::string_view::npos ? in_.size() - pos_ : end + 1 - pos_);
  }

  // An escape outside a class; the word classes and boundaries are spelled out.
  void translateEscape() {
    const std::string_view pair = in_.substr(pos_, 2);
    if (pair == "\\w") return replace(2, kPatternWordChar);
    if (pair == "\\W") return replace(2, kPatternNonWordChar);
    if (pair == "\\b") return replace(2, kPatternWordBoundary);
    if (pair == "\\B") return replace(2, kPatternNotWordBoundary);
    copyEscape();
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
    if (std::strchr("xopPgkN", kind) && rest.size() > 2 && rest[2] == '{') {
      copyThrough('}');
      return;
    }
    copy(2);
  }

  // A class "[...]": a "]" right after "[" or "[^" is a member; escapes and POSIX names such as
  // "[:alpha:]" are copied whole, except that \w and [:word:] become the members of the word
  // class. A class with \W or [:^word:] in it cannot be one class any more: [...\W...] becomes
  // (?:[...]|non-word) and [^...\W...] becomes (?![...])word. An unterminated class is copied
  // as it stands, for the compiler to report.
  void translateClass() {
    const std::size_t classOrigin = pos_;
    const std::size_t classOut = out_.pcre2.size();
    copy(1);
    const bool negated = pos_ < in_.size() && in_[pos_] == '^';
    if (negated) copy(1);
    const std::size_t bodyIn = pos_;
    const std::size_t bodyOut = out_.pcre2.size();
    if (pos_ < in_.size() && in_[pos_] == ']') copy(1);
    bool nonWord = false;
    while (pos_ < in_.size() && in_[pos_] != ']') {
      const std::string_view rest = in_.substr(pos_);
      if (rest.starts_with("\\w")) {
        replace(2, kPatternWordCharMembers);
      } else if (rest.starts_with("\\W")) {
        nonWord = true;
        pos_ += 2;
      } else if (rest.starts_with("[:word:]")) {
        replace(8, kPatternWordCharMembers);
      } else if (rest.starts_with("[:^word:]")) {
        nonWord = true;
        pos_ += 9;
      } else if (rest.starts_with("\\")) {
        copyEscape();
      } else if (rest.starts_with("[:")) {
        const std::size_t end = in_.find(":]", pos_ + 2);
        copy(end == std::string_view::npos ? 1 : end + 2 - pos_);
      } else {
        copy(1);
      }
    }
    if (pos_ >= in_.size()) {
      truncateOutput(bodyOut);
      pos_ = bodyIn;
      copy(in_.size() - pos_);
      return;
    }
    if (!nonWord) {
      copy(1);
      return;
    }
    const std::string body = out_.pcre2.substr(bodyOut);
    const std::vector<std::size_t> bodyOrigins(out_.origin.begin() + bodyOut, out_.origin.end());
    truncateOutput(classOut);
    const auto emitBody = [&](std::string_view open, std::string_view close) {
      emit(open, classOrigin);
      if (body.starts_with('^')) emit('\\', bodyOrigins.front());
      for (std::size_t i = 0; i < body.size(); ++i) emit(body[i], bodyOrigins[i]);
      emit(close, pos_);
    };
    if (negated) {
      if (!body.empty()) emitBody("(?![", "])");
      replace(1, kPatternWordChar);
    } else if (body.empty()) {
      replace(1, kPatternNonWordChar);
    } else {
      emitBody("(?:[", "]|");
      emit(kPatternNonWordChar, pos_);
      replace(1, ")");
    }
  }

  void truncateOutput(std::size_t size) {
    out_.pcre2.resize(size);
    out_.origin.resize(size);
  }

  // "{,}" or "{,N}" at pos_: writes "{0,}" or "{0,N}" and returns true; otherwise writes nothing.
  bool translateOpenLowerBound() {
    std::size_t end = pos_ + 1;
    if (end >= in_.size() || in_[end] != ',') return false;
    ++end;
    while (end < in_.size() && isDigit(in_[end])) ++end;
    if (end >= in_.size() || in_[end] != '}') return false;
    emit('{', pos_);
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
