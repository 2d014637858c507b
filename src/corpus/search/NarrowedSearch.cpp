/*
 * Speeds up a case-sensitive concordance search by trying the expression only near literal strings
 * that a match must contain. SearchNarrowing::forConcordance decides whether an expression
 * qualifies and prepares the anchors, the compiled pattern and a word-character table; it returns
 * null where the shortcut does not apply. PatternSearcher::findNarrowed then jumps from anchor to
 * anchor with nextAnchor, walks back to the start of the surrounding run of word characters and
 * lets PCRE2 try just the starts from there to the anchor. This rests on
 * consumesOnlyWordCharacters: a match that could cross a space might begin before that run and be
 * missed.
 */
#include "corpus/search/NarrowedSearch.h"

#include <cstring>

#include "base/Error.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/RequiredRuns.h"
#include "corpus/search/WordClass.h"

namespace quillory {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the quantifier in braces at such[pos] ('{'): {n} {n,} {n,m} {,m} {,}, or 0.
std::size_t braceQuantifier(std::string_view such, std::size_t pos) {
  std::size_t end = pos + 1;
  const std::size_t lowerBegin = end;
  while (end < such.size() && isDigit(such[end])) ++end;
  const bool lower = end > lowerBegin;
  // "{12}" gives 4 and "{2,5}" gives 5, while "{}" gives 0 because a count without a comma needs a
  // digit.
  if (end < such.size() && such[end] == '}') return lower ? end + 1 - pos : 0;
  if (end >= such.size() || such[end] != ',') return 0;
  ++end;
  while (end < such.size() && isDigit(such[end])) ++end;
  if (end >= such.size() || such[end] != '}') return 0;
  return end + 1 - pos;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Needs pos > 0, since it steps back before looking; it then skips continuation bytes to reach the
// lead byte.
std::size_t previousCharacter(std::string_view text, std::size_t pos) {
  --pos;
  while (pos > 0 && isContinuation(text[pos])) --pos;
  return pos;
}

std::size_t characterLength(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && isContinuation(text[end])) ++end;
  return end - pos;
}

}  // namespace

// Scans the expression once, from left to right, and refuses whatever it does not recognise, so a
// false answer costs only the shortcut. "wo(rd|lf)\w*" passes; "a b" fails at the space and "a.*"
// at the dot.
bool consumesOnlyWordCharacters(std::string_view such,
                                const std::function<bool(std::string_view)>& isWord) {
  std::size_t depth = 0;
  bool canRepeat = false;  // whether a quantifier here repeats what stands before it
  for (std::size_t pos = 0; pos < such.size();) {
    const char c = such[pos];
    const char next = pos + 1 < such.size() ? such[pos + 1] : '\0';
    switch (c) {
      case '\\':
        if (next == 'w' || next == 'd') {
          canRepeat = true;
        } else if (next == 'b' || next == 'B' || next == 'A' || next == 'z' || next == 'Z') {
          canRepeat = false;
        } else {
          return false;
        }
        pos += 2;
        break;
      case '(':
        if (next == '?') {
          // Only plain, non-capturing and atomic groups pass; lookarounds, named groups and inline
          // options would need a closer reading.
          const char kind = pos + 2 < such.size() ? such[pos + 2] : '\0';
          if (kind != ':' && kind != '>') return false;
          pos += 3;
        } else if (next == '*') {
          return false;
        } else {
          ++pos;
        }
        ++depth;
        canRepeat = false;
        break;
      case ')':
        if (depth == 0) return false;
        --depth;
        canRepeat = true;
        ++pos;
        break;
      case '|':
      case '^':
      case '$':
        canRepeat = false;
        ++pos;
        break;
      case '*':
      case '+':
      case '?':
      case '{': {
        if (!canRepeat) return false;
        const std::size_t length = c == '{' ? braceQuantifier(such, pos) : 1;
        // A brace that forms no quantifier would be a literal brace, which is no word character.
        if (length == 0) return false;
        pos += length;
        // Takes in the lazy or possessive mark, as in "a+?" or "a++". A further quantifier after
        // it is refused.
        if (pos < such.size() && (such[pos] == '?' || such[pos] == '+')) ++pos;
        canRepeat = false;
        break;
      }
      case '.':
      case '[':
        return false;
      default: {
        const std::size_t length = characterLength(such, pos);
        if (!isWord(such.substr(pos, length))) return false;
        pos += length;
        canRepeat = true;
      }
    }
  }
  return depth == 0;
}

std::unique_ptr<const SearchNarrowing> SearchNarrowing::forConcordance(const std::string& such,
                                                                       HitBounds bounds,
                                                                       bool grossklein) {
  // Anchors are compared byte by byte, so they cannot serve a search that ignores case. A
  // whole-token pattern also reads the joiners before the token, so its attempt may start outside
  // the run of word characters.
  if (grossklein || bounds == HitBounds::kWholeTokens) return nullptr;
  const std::optional<RequiredRuns> runs = requiredRuns(such, false);
  if (!runs || runs->caseless || runs->allOf.empty()) return nullptr;
  std::unique_ptr<SearchNarrowing> narrowing(new SearchNarrowing);
  narrowing->wordCharacter_ = compileSearchPattern(kPatternWordChar, PCRE2_ANCHORED);
  pcre2_match_data* matchData = pcre2_match_data_create(1, nullptr);
  if (!matchData) throw Error("Out of memory while preparing a regular-expression search.");
  const std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> owned(matchData,
                                                                             pcre2_match_data_free);
  const auto isWord = [&](std::string_view character) {
    // Any negative result, an error as well as a mismatch, counts as no word character.
    return pcre2_match(narrowing->wordCharacter_.get(),
                       reinterpret_cast<PCRE2_SPTR>(character.data()), character.size(), 0, 0,
                       matchData, nullptr) > 0;
  };
  if (!consumesOnlyWordCharacters(such, isWord)) return nullptr;
  // PCRE2 accepts the offset limits set in findNarrowed only for a pattern compiled with this
  // option.
  narrowing->limited_ =
      compileSearchPattern(concordancePattern(such, bounds, false), PCRE2_USE_OFFSET_LIMIT);
  std::uint32_t firstCode = 0;
  pcre2_pattern_info(narrowing->limited_.get(), PCRE2_INFO_FIRSTCODETYPE, &firstCode);
  // Nonzero means that PCRE2 knows a fixed first code unit, or that matches start only at the
  // start of the text or of a line, so it can skip ahead by itself.
  if (firstCode != 0) return nullptr;
  // The entry with the fewest runs, of those the one whose shortest run is longest: its
  // occurrences are the fewest to try.
  const auto shortest = [](const std::vector<std::string>& anyOf) {
    std::size_t length = anyOf.front().size();
    for (const std::string& run : anyOf) length = std::min(length, run.size());
    return length;
  };
  const std::vector<std::string>* best = &runs->allOf.front();
  for (const std::vector<std::string>& entry : runs->allOf) {
    // One run beats two, whatever their lengths; between {"ab"} and {"abcd"} the second wins. On a
    // full tie the earlier entry stays.
    if (entry.size() < best->size() ||
        (entry.size() == best->size() && shortest(entry) > shortest(*best)))
      best = &entry;
  }
  narrowing->anchors_ = *best;
  // Answers for ASCII are worked out once, which spares the walk back in findNarrowed a PCRE2 call
  // for each such character.
  for (unsigned byte = 0; byte < 128; ++byte) {
    const char character = static_cast<char>(byte);
    narrowing->asciiWord_[byte] = isWord(std::string_view(&character, 1));
  }
  return narrowing;
}

bool SearchNarrowing::isWordCharacter(std::string_view text, std::size_t pos,
                                      pcre2_match_data* matchData) const {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return asciiWord_[byte];
  // The pattern is anchored, so only the character at pos is tested. Skipping the UTF check
  // requires valid text and a pos at the start of a character.
  return pcre2_match(wordCharacter_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                     pos, PCRE2_NO_UTF_CHECK, matchData, nullptr) > 0;
}

// PatternSearcher's narrowed search lives here, beside what it relies on.

std::size_t PatternSearcher::nextAnchor(std::string_view text, std::size_t from) {
  constexpr std::size_t npos = std::string_view::npos;
  const std::vector<std::string>& anchors = narrowing_->anchors();
  std::size_t first = npos;
  for (std::size_t a = 0; a < anchors.size(); ++a) {
    // anchorAt_[a] is the first occurrence at or after anchorFrom_[a], so also after `from`
    // when it lies between them.
    if (anchorFrom_[a] > from || (anchorAt_[a] != npos && anchorAt_[a] < from)) {
      const void* found = from < text.size() ? memmem(text.data() + from, text.size() - from,
                                                      anchors[a].data(), anchors[a].size())
                                             : nullptr;
      anchorAt_[a] =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : npos;
      anchorFrom_[a] = from;
    }
    first = std::min(first, anchorAt_[a]);
  }
  return first;
}

// Returns the first match starting at or after start, or nullopt. textIsValid promises that the
// UTF-8 of text has been checked already.
std::optional<std::pair<std::size_t, std::size_t>> PatternSearcher::findNarrowed(
    std::string_view text, std::size_t start, bool textIsValid) {
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  pcre2_match_context* context = limits_.context();
  std::size_t from = start;  // every starting point before it has been tried
  // The remembered anchor positions hold for one text, known by its address and size. Unchecked
  // text discards them regardless, since a reused buffer can look the same.
  if (!textIsValid || text.data() != anchorText_.data() || text.size() != anchorText_.size()) {
    anchorText_ = text;
    anchorAt_.assign(narrowing_->anchors().size(), std::string_view::npos);
    // npos lies above every real from, so nextAnchor searches for each anchor on first use.
    anchorFrom_.assign(narrowing_->anchors().size(), std::string_view::npos);
  }
  if (!textIsValid) {
    // The first try, at `start` only, checks the text as an unnarrowed search would.
    pcre2_set_offset_limit(context, start);
    const int rc =
        pcre2_match(narrowing_->limited(), subject, text.size(), start, 0, matchData_, context);
    // Errors leave here along with matches, so ill-formed text is reported before any step that
    // skips the check.
    if (rc != PCRE2_ERROR_NOMATCH) return matchOf(rc);
    if (start >= text.size()) return std::nullopt;
    from = start + characterLength(text, start);
  }
  for (;;) {
    // A match that begins at or after `from` holds an occurrence of an anchor at or after its
    // start, and so the first such occurrence, which lies in the match's run of word characters.
    const std::size_t anchor = nextAnchor(text, from);
    if (anchor == std::string_view::npos) return std::nullopt;
    std::size_t first = anchor;
    // In "xx abcde" with anchor "cd" at 5, this stops at 3, after the space. It never goes below
    // from, whose earlier starts are done.
    while (first > from) {
      const std::size_t before = previousCharacter(text, first);
      if (!narrowing_->isWordCharacter(text, before, matchData_)) break;
      first = before;
    }
    // The limit bounds where a match may start, not where it ends; in that example the starts 3, 4
    // and 5 are tried.
    pcre2_set_offset_limit(context, anchor);
    // The whole text is passed with an offset, not a substring, so that "\b" sees the character
    // before first.
    const int rc = pcre2_match(narrowing_->limited(), subject, text.size(), first,
                               PCRE2_NO_UTF_CHECK, matchData_, context);
    if (rc != PCRE2_ERROR_NOMATCH) return matchOf(rc);
    // Every start up to the anchor has now failed, so the search resumes one character later,
    // which still finds an overlapping occurrence of an anchor.
    from = anchor + characterLength(text, anchor);
  }
}

}  // namespace quillory
