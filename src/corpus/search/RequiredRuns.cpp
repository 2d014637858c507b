#include "corpus/search/RequiredRuns.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/Utf8.h"
#include "corpus/search/PatternTranslation.h"
#include "corpus/store/Tokeniser.h"

namespace quillory {
namespace {

// The characters that fold to the same code point, for those that share it with another.
class FoldClasses {
 public:
  FoldClasses() {
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
      const char32_t folded = foldCase(cp);
      if (folded != cp) {
        members_[folded].push_back(cp);
        members_[folded].push_back(folded);
      }
    }
  }
  // Every character that folds as cp does, cp itself among them.
  std::vector<char32_t> of(char32_t cp) const {
    const auto found = members_.find(foldCase(cp));
    if (found == members_.end()) return {cp};
    return found->second;
  }

 private:
  std::unordered_map<char32_t, std::vector<char32_t>> members_;
};

const FoldClasses& foldClasses() {
  static const FoldClasses classes;
  return classes;
}

// Thrown where the reading of the pattern is unsure: no runs then.
struct Unsure {};

// What one alternative, or a group of alternatives, requires.
struct Requirement {
  std::vector<std::vector<std::string>> allOf;
  bool zeroWidth = true;  // consumes no character
  bool literal = false;   // a plain string of run characters (in `text`)
  std::string text;       // when literal: the string (folded when caseless)
};

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char32_t hexValue(char c) {
  return static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}

// The shortest run of an entry: the longer, the fewer forms hold one of its runs.
std::size_t shortestRun(const std::vector<std::string>& anyOf) {
  std::size_t shortest = std::string::npos;
  for (const std::string& run : anyOf) shortest = std::min(shortest, run.size());
  return shortest;
}

class Reader {
 public:
  Reader(std::string_view pattern, bool caseless) : in_(pattern), caseless_(caseless) {}

  Requirement read() {
    Requirement whole = alternatives();
    if (pos_ != in_.size()) throw Unsure{};  // an unmatched ")": not a valid pattern
    return whole;
  }
  bool sawCaselessFlag() const { return sawCaselessFlag_; }

 private:
  // One sequence of items after another, separated by "|", up to a ")" or the end.
  Requirement alternatives() {
    std::vector<Requirement> branches;
    branches.push_back(sequence());
    while (pos_ < in_.size() && in_[pos_] == '|') {
      ++pos_;
      branches.push_back(sequence());
    }
    if (branches.size() == 1) return std::move(branches.front());
    Requirement joined;
    joined.zeroWidth = std::all_of(branches.begin(), branches.end(),
                                   [](const Requirement& b) { return b.zeroWidth; });
    std::vector<std::string> anyOf;
    for (const Requirement& branch : branches) {
      if (branch.allOf.empty()) return joined;  // this alternative requires no run
      const auto best = std::max_element(
          branch.allOf.begin(), branch.allOf.end(),
          [](const auto& x, const auto& y) { return shortestRun(x) < shortestRun(y); });
      anyOf.insert(anyOf.end(), best->begin(), best->end());
    }
    std::sort(anyOf.begin(), anyOf.end());
    anyOf.erase(std::unique(anyOf.begin(), anyOf.end()), anyOf.end());
    joined.allOf.push_back(std::move(anyOf));
    return joined;
  }

  // The state of one sequence: the runs it requires and the run being read.
  struct Sequence {
    Requirement result;
    std::string run;
    bool onlyLiterals = true;

    void endRun() {
      if (!run.empty()) result.allOf.push_back({run});
      run.clear();
    }
    void add(const std::vector<std::vector<std::string>>& allOf) {
      result.allOf.insert(result.allOf.end(), allOf.begin(), allOf.end());
    }
  };

  Requirement sequence() {
    Sequence s;
    while (pos_ < in_.size() && in_[pos_] != '|' && in_[pos_] != ')') item(s);
    s.result.literal = s.onlyLiterals && !s.run.empty() && !s.result.zeroWidth;
    if (s.result.literal) s.result.text = s.run;
    s.endRun();
    return std::move(s.result);
  }

  // How often the item before a quantifier at pos_ (moved past it) must match: kMaybe for a
  // lower bound of zero, kOnce for none or {1} ({1,1}), kRepeated for more or perhaps more.
  enum Times { kMaybe = 0, kOnce = 1, kRepeated = 2 };

  Times quantifier() {
    if (pos_ >= in_.size()) return kOnce;
    Times times = kRepeated;
    const char c = in_[pos_];
    if (c == '*' || c == '?') {
      times = kMaybe;
      ++pos_;
    } else if (c == '+') {
      ++pos_;
    } else if (c == '{') {
      std::size_t end = pos_ + 1;
      const std::optional<std::size_t> lower = number(end);
      if (!lower || end >= in_.size()) throw Unsure{};
      std::optional<std::size_t> upper = lower;
      if (in_[end] == ',') {
        ++end;
        upper = number(end);  // none: no upper bound
      }
      if (end >= in_.size() || in_[end] != '}') throw Unsure{};
      pos_ = end + 1;
      times = *lower == 0 ? kMaybe : *lower == 1 && upper == std::size_t{1} ? kOnce : kRepeated;
    } else {
      return kOnce;
    }
    if (pos_ < in_.size() && (in_[pos_] == '?' || in_[pos_] == '+')) ++pos_;
    return times;
  }

  // The decimal number at `at` (moved past it), capped at 2; none when no digit is there.
  std::optional<std::size_t> number(std::size_t& at) const {
    const std::size_t begin = at;
    std::size_t value = 0;
    for (; at < in_.size() && in_[at] >= '0' && in_[at] <= '9'; ++at)
      value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(in_[at] - '0'), 2);
    if (at == begin) return std::nullopt;
    return value;
  }

  // A literal character: part of the run when it is a run character.
  void literal(Sequence& s, char32_t cp, bool quantifiable = true) {
    const Times times = quantifiable ? quantifier() : kOnce;
    const bool runChar = caseless_ ? isCaselessRunCharacter(cp) : isRunCharacter(cp);
    s.result.zeroWidth = false;
    if (!runChar) {
      s.onlyLiterals = false;
      s.endRun();
      return;
    }
    std::string character;
    utf8::append(character, caseless_ ? foldCase(cp) : cp);
    if (times == kMaybe) {
      s.onlyLiterals = false;
      s.endRun();
    } else if (times == kOnce) {
      s.run += character;
    } else {
      s.onlyLiterals = false;
      s.run += character;
      s.endRun();
      s.run = character;
    }
  }

  // Something that consumes characters but holds no run that can be known: a class, ".", a
  // backreference.
  void opaque(Sequence& s) {
    quantifier();
    s.result.zeroWidth = false;
    s.onlyLiterals = false;
    s.endRun();
  }

  // An assertion, perhaps quantified: it adds nothing and does not end the run.
  void zeroWidth() { quantifier(); }

  void item(Sequence& s) {
    const char c = in_[pos_];
    switch (c) {
      case '\\':
        return escape(s);
      case '[':
        skipClass();
        return opaque(s);
      case '(':
        return group(s);
      case '.':
        ++pos_;
        return opaque(s);
      case '^':
      case '$':
        ++pos_;
        return zeroWidth();
      case '*':
      case '+':
      case '?':
      case '{':
        throw Unsure{};  // a quantifier with nothing before it to repeat
      default: {
        const char32_t cp = utf8::decode(in_, pos_);
        if (cp == utf8::kInvalid) throw Unsure{};
        return literal(s, cp);
      }
    }
  }

  void escape(Sequence& s) {
    if (pos_ + 1 >= in_.size()) throw Unsure{};
    const char kind = in_[pos_ + 1];
    pos_ += 2;
    if (kind == 'Q') {
      const std::size_t end = in_.find("\\E", pos_);
      const std::string_view quoted =
          in_.substr(pos_, end == std::string_view::npos ? in_.size() - pos_ : end - pos_);
      if (quoted.empty()) throw Unsure{};
      pos_ = end == std::string_view::npos ? in_.size() : end + 2;
      // A quantifier after "\E" repeats the last quoted character.
      for (std::size_t at = 0; at < quoted.size();) {
        const char32_t cp = utf8::decode(quoted, at);
        if (cp == utf8::kInvalid) throw Unsure{};
        literal(s, cp, at == quoted.size());
      }
      return;
    }
    if (kind == 'x') {
      char32_t cp = 0;
      const bool braced = pos_ < in_.size() && in_[pos_] == '{';
      if (braced) ++pos_;
      std::size_t digits = 0;
      for (; pos_ < in_.size() && isHex(in_[pos_]) && (braced || digits < 2); ++digits, ++pos_) {
        cp = cp * 16 + hexValue(in_[pos_]);
        if (cp > 0x10FFFF) throw Unsure{};
      }
      if (braced) {
        if (digits == 0 || pos_ >= in_.size() || in_[pos_] != '}') throw Unsure{};
        ++pos_;
      }
      return literal(s, cp);
    }
    if (std::strchr("aefnrt", kind)) return literal(s, U'\a');  // a control: no run character
    if (std::strchr("dDsShHvVwWRX", kind)) return opaque(s);
    if (kind == 'N') {
      if (pos_ < in_.size() && in_[pos_] == '{') throw Unsure{};
      return opaque(s);
    }
    if (kind == 'p' || kind == 'P') {
      if (pos_ < in_.size() && in_[pos_] == '{') {
        const std::size_t end = in_.find('}', pos_);
        if (end == std::string_view::npos) throw Unsure{};
        pos_ = end + 1;
      } else {
        ++pos_;
      }
      return opaque(s);
    }
    if (std::strchr("bBAzZGK", kind)) return zeroWidth();
    if (kind == 'g' || kind == 'k') return backreference(s);
    if (isAsciiAlnum(kind)) throw Unsure{};
    pos_ -= 1;  // any other character escaped stands for itself
    const char32_t cp = utf8::decode(in_, pos_);
    if (cp == utf8::kInvalid) throw Unsure{};
    return literal(s, cp);
  }

  // "\g" or "\k" read: the rest of a backreference or a subroutine call.
  void backreference(Sequence& s) {
    if (pos_ >= in_.size()) throw Unsure{};
    const char open = in_[pos_];
    const char close = open == '{' ? '}' : open == '<' ? '>' : open == '\'' ? '\'' : '\0';
    if (close) {
      const std::size_t end = in_.find(close, pos_ + 1);
      if (end == std::string_view::npos) throw Unsure{};
      pos_ = end + 1;
    } else {
      if (in_[pos_ - 1] == 'k') throw Unsure{};
      if (in_[pos_] == '+' || in_[pos_] == '-') ++pos_;
      const std::size_t digits = pos_;
      while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
      if (pos_ == digits) throw Unsure{};
    }
    opaque(s);
  }

  // Moves past a class "[...]" as PCRE2 reads it.
  void skipClass() {
    ++pos_;
    if (pos_ < in_.size() && in_[pos_] == '^') ++pos_;
    if (pos_ < in_.size() && in_[pos_] == ']') ++pos_;
    while (pos_ < in_.size() && in_[pos_] != ']') {
      if (in_.substr(pos_, 2) == "\\Q") {
        const std::size_t end = in_.find("\\E", pos_ + 2);
        if (end == std::string_view::npos) throw Unsure{};
        pos_ = end + 2;
      } else if (in_[pos_] == '\\') {
        pos_ += 2;
      } else if (in_.substr(pos_, 2) == "[:") {
        const std::size_t end = in_.find(":]", pos_ + 2);
        pos_ = end == std::string_view::npos ? pos_ + 1 : end + 2;
      } else {
        ++pos_;
      }
    }
    if (pos_ >= in_.size()) throw Unsure{};
    ++pos_;
  }

  enum class GroupKind { kGroup, kPositiveLook, kNegativeLook };

  void group(Sequence& s) {
    const std::string_view rest = in_.substr(pos_);
    GroupKind kind = GroupKind::kGroup;
    if (rest.starts_with("(?#")) {
      const std::size_t end = in_.find(')', pos_);
      if (end == std::string_view::npos) throw Unsure{};
      pos_ = end + 1;
      return;  // a comment; a quantifier after it would repeat the item before
    }
    if (rest.starts_with("(*")) throw Unsure{};
    if (rest.starts_with("(?:") || rest.starts_with("(?|") || rest.starts_with("(?>")) {
      pos_ += 3;
    } else if (rest.starts_with("(?=") || rest.starts_with("(?!")) {
      kind = rest[2] == '=' ? GroupKind::kPositiveLook : GroupKind::kNegativeLook;
      pos_ += 3;
    } else if (rest.starts_with("(?<=") || rest.starts_with("(?<!")) {
      kind = rest[3] == '=' ? GroupKind::kPositiveLook : GroupKind::kNegativeLook;
      pos_ += 4;
    } else if (rest.starts_with("(?<") || rest.starts_with("(?'") || rest.starts_with("(?P<")) {
      const char close = rest[2] == '\'' ? '\'' : '>';
      const std::size_t end = in_.find(close, pos_ + 3);
      if (end == std::string_view::npos) throw Unsure{};
      pos_ = end + 1;
    } else if (rest.starts_with("(?")) {
      std::size_t end = pos_ + 2;
      while (end < in_.size() && std::strchr("imnsUJ-", in_[end]) && in_[end] != '\0') {
        if (in_[end] == 'i') sawCaselessFlag_ = true;
        ++end;
      }
      if (end >= in_.size() || end == pos_ + 2) throw Unsure{};
      if (in_[end] == ')') {
        pos_ = end + 1;
        return zeroWidth();
      }
      if (in_[end] != ':') throw Unsure{};
      pos_ = end + 1;
    } else {
      ++pos_;
    }
    Requirement inner = alternatives();
    if (pos_ >= in_.size() || in_[pos_] != ')') throw Unsure{};
    ++pos_;
    const Times times = quantifier();
    if (kind == GroupKind::kNegativeLook) return;
    if (kind == GroupKind::kPositiveLook || inner.zeroWidth) {
      if (times != kMaybe) s.add(inner.allOf);
      return;
    }
    s.result.zeroWidth = false;
    if (inner.literal && times != kMaybe) {
      s.add(inner.allOf);
      s.run += inner.text;
      if (times == kRepeated) {
        s.onlyLiterals = false;
        s.endRun();
        s.run = inner.text;
      }
      return;
    }
    s.onlyLiterals = false;
    s.endRun();
    if (times != kMaybe) s.add(inner.allOf);
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool caseless_;
  bool sawCaselessFlag_ = false;
};

// Drops the entries that another entry of a single run implies: one of their runs is part of it
// ("ab" beside "abc").
void dropImplied(std::vector<std::vector<std::string>>& allOf) {
  const auto implied = [&allOf](const std::vector<std::string>& entry) {
    return std::any_of(allOf.begin(), allOf.end(), [&entry](const std::vector<std::string>& other) {
      return &other != &entry && other.size() == 1 && other != entry &&
             std::any_of(entry.begin(), entry.end(), [&other](const std::string& run) {
               return other.front().find(run) != std::string::npos;
             });
    });
  };
  std::vector<std::vector<std::string>> kept;
  for (const std::vector<std::string>& entry : allOf)
    if (!implied(entry)) kept.push_back(entry);
  allOf = std::move(kept);
}

}  // namespace

char32_t foldCase(char32_t cp) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

void appendFolded(std::string_view text, std::string& out) {
  for (std::size_t pos = 0; pos < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A'))
                                               : static_cast<char>(byte));
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = utf8::decode(text, pos);
    if (cp == utf8::kInvalid)
      out.append(text.substr(start, pos - start));
    else
      utf8::append(out, foldCase(cp));
  }
}

bool isRunCharacter(char32_t cp) {
  if (cp >= 0x110000 || !isWordChar(cp) || isSpacelessScriptChar(cp)) return false;
  return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_M_MASK) == 0;
}

bool isCaselessRunCharacter(char32_t cp) {
  if (!isRunCharacter(cp)) return false;
  const std::vector<char32_t> members = foldClasses().of(cp);
  return std::all_of(members.begin(), members.end(), isRunCharacter);
}

std::optional<RequiredRuns> requiredRuns(std::string_view expression, bool ignoreCase) {
  const std::string pattern = translateSearchPattern(expression).pcre2;
  try {
    Reader reader(pattern, ignoreCase);
    Requirement whole = reader.read();
    if (!ignoreCase && reader.sawCaselessFlag()) {
      Reader caseless(pattern, true);
      whole = caseless.read();
      ignoreCase = true;
    }
    if (whole.allOf.empty()) return std::nullopt;
    std::sort(whole.allOf.begin(), whole.allOf.end());
    whole.allOf.erase(std::unique(whole.allOf.begin(), whole.allOf.end()), whole.allOf.end());
    dropImplied(whole.allOf);
    return RequiredRuns{ignoreCase, std::move(whole.allOf)};
  } catch (const Unsure&) {
    return std::nullopt;
  }
}

}  // namespace quillory
