/*
 * Turns patterns of the search language into compiled PCRE2 code and runs them over texts under
 * limits of work, memory and time. A pattern is translated, compiled once as it stands so that
 * errors can be placed, and compiled again with callouts when it has backreferences. One deadline
 * covers the searches of a text: it is set when the text starts, tested before further searches in
 * it, and tested by the callouts during a match. Failures of a match come back as negative codes,
 * which are turned into sentences and thrown.
 */
#include "corpus/search/SearchPattern.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/Error.h"
#include "corpus/search/PatternTranslation.h"
#include "corpus/search/SqlFunctions.h"

namespace quillory {
namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "aä", three bytes long,
// gives 2.
std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// The pattern with a callout "(?C)" before every backreference ("\1", "\g{-1}", "\k<name>",
// "(?P=name)" ...), or nothing when it has none. PCRE2 does not count the comparisons of a
// backreference against its limits, and one search from one starting point can compare for
// minutes ("(\w+)\1\d" on a long word): the callout lets SearchLimits check its clock there.
// Character classes, "\Q...\E" and "(?#...)" are passed over; an octal escape taken for a
// backreference only costs a callout.
std::optional<std::string> withBackreferenceCallouts(std::string_view pattern) {
  // Each round copies one whole item, so a character inside an item is never taken for the start
  // of another. "(\w+)\1\d" becomes "(\w+)(?C)\1\d", while in "\\1" the two backslashes are one
  // item and the 1 is a plain digit, without a callout. Text inserted inside a quotation or a
  // class would become literal characters, and the ")" of a callout would close a "(?#" comment
  // early.
  std::string out;
  bool found = false;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    std::size_t end = i + 1;  // of the item beginning at i
    if (c == '\\' && next == 'Q') {
      const std::size_t close = pattern.find("\\E", i + 2);
      end = close == std::string_view::npos ? pattern.size() : close + 2;
    } else if (c == '\\') {
      if ((next >= '1' && next <= '9') || next == 'g' || next == 'k') {
        out += "(?C)";
        found = true;
      }
      // Only the backslash and one character are taken; the rest of "\g{-1}" follows as ordinary
      // characters.
      end = std::min(i + 2, pattern.size());
    } else if (c == '(' && pattern.substr(i, 3) == "(?#") {
      const std::size_t close = pattern.find(')', i);
      end = close == std::string_view::npos ? pattern.size() : close + 1;
    } else if (c == '(' && pattern.substr(i, 4) == "(?P=") {
      out += "(?C)";
      found = true;
    } else if (c == '[') {
      // A ']' right after "[" or "[^" is a member; "[:name:]" is one item.
      end = i + 1;
      if (end < pattern.size() && pattern[end] == '^') ++end;
      if (end < pattern.size() && pattern[end] == ']') ++end;
      while (end < pattern.size() && pattern[end] != ']') {
        if (pattern[end] == '\\') {
          end += 2;
        } else if (pattern.substr(end, 2) == "[:") {
          // Without a closing ":]" the "[" is a plain member, and the scan moves on by one byte.
          const std::size_t close = pattern.find(":]", end + 2);
          end = close == std::string_view::npos ? end + 1 : close + 2;
        } else {
          ++end;
        }
      }
      end = std::min(end + 1, pattern.size());
    }
    out.append(pattern.substr(i, end - i));
    i = end;
  }
  if (!found) return std::nullopt;
  return out;
}

// Serves compile errors (positive codes) and match errors (negative codes) alike.
std::string pcre2Message(int code) {
  if (code == PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED) {
    return "\\C matches a single byte, which can split a character, so it is not allowed";
  }
  PCRE2_UCHAR reason[256];
  pcre2_get_error_message(code, reason, sizeof reason);
  return reinterpret_cast<const char*>(reason);
}

}  // namespace

// The pattern is compiled first without callouts, because the inserted text would shift the error
// offset that is traced back to the pattern as given.
CompiledPattern compileSearchPattern(std::string_view pattern, std::uint32_t extraOptions) {
  const TranslatedPattern translated = translateSearchPattern(pattern);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  CompiledPattern code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.pcre2.data()), translated.pcre2.size(),
                    PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_NEVER_BACKSLASH_C | extraOptions,
                    &errorCode, &errorOffset, nullptr));
  if (!code) {
    // An error can lie at the very end of the pattern, so origin needs an entry for the offset
    // just past the last byte too.
    const std::size_t offset = translated.origin[std::min(errorOffset, translated.pcre2.size())];
    // Byte offset 4 in "ä(b" has three characters before it, which gives position 4.
    std::size_t position = countCharacters(pattern.substr(0, offset)) + 1;
    std::string reason = pcre2Message(errorCode);
    if (errorCode == PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED) {
      position -= 2;  // PCRE2 points past the escape; name its backslash
      reason = "\\C matches single bytes, which would split characters, and is not allowed";
    }
    throw Error("The regular expression \"" + std::string(pattern) +
                "\" is not valid at character " + std::to_string(position) + ": " + reason + ".");
  }
  if (const std::optional<std::string> timed = withBackreferenceCallouts(translated.pcre2)) {
    CompiledPattern withCallouts(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(timed->data()), timed->size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_NEVER_BACKSLASH_C | extraOptions,
                      &errorCode, &errorOffset, nullptr));
    // The pattern has already proved valid, so a failure here is no error for the caller: the
    // first code stays in use, without clock checks inside a match.
    if (withCallouts) code = std::move(withCallouts);
  }
  // Without JIT support (some platforms) pcre2_match falls back to the interpreter by itself.
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return code;
}

SearchLimits::SearchLimits() : context_(pcre2_match_context_create(nullptr)) {
  if (!context_) throw Error("Out of memory while preparing a regular-expression search.");
  pcre2_set_match_limit(context_, kRegexpMatchLimit);
  pcre2_set_depth_limit(context_, kRegexpDepthLimit);
  pcre2_set_heap_limit(context_, kRegexpHeapLimitKiB);
  // The context keeps this object's address for checkClock, so the object must stay where it is as
  // long as the context is used.
  pcre2_set_callout(context_, &SearchLimits::checkClock, this);
  // The JIT's default stack of 32 KiB fails on long texts with patterns that recurse a lot.
  jitStack_ = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
  // Without a stack of its own the context keeps PCRE2's default one, and searches still run.
  if (jitStack_) pcre2_jit_stack_assign(context_, nullptr, jitStack_);
  // Gives the deadline a value from the start; at zero it would already have passed for a first
  // checkTime.
  startText(0);
}

SearchLimits::~SearchLimits() {
  pcre2_jit_stack_free(jitStack_);
  pcre2_match_context_free(context_);
}

namespace {

std::atomic<std::int64_t> testTimeLimitMs{0};

// The monotonic clock to a few milliseconds.
std::chrono::nanoseconds coarseNow() {
  // The coarse clock is cheap to read, which matters because a callout may read it very many times
  // in one match.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

void SearchLimits::setTimeLimitForTesting(std::chrono::milliseconds limit) {
  testTimeLimitMs = limit.count();
}

void SearchLimits::startText(std::size_t bytes) {
  // Read once, so that the test and the use below see the same value even when another thread
  // changes it.
  const std::int64_t testLimit = testTimeLimitMs;
  timeLimit_ = testLimit > 0 ? std::chrono::milliseconds(testLimit) : searchTimeLimit(bytes);
  deadline_ = coarseNow() + timeLimit_;
}

// PCRE2 goes on matching after 0 and would merely backtrack after a positive value; a negative one
// ends the match and becomes the result of pcre2_match.
int SearchLimits::checkClock(pcre2_callout_block*, void* limits) {
  return coarseNow() > static_cast<const SearchLimits*>(limits)->deadline_ ? kTimeLimitCode : 0;
}

void SearchLimits::checkTime() const {
  if (coarseNow() > deadline_) throw Error(searchFailure(kTimeLimitCode, *this));
}

// One millisecond is added for every full 20,000 bytes: 1,000,000 bytes give 2000 + 50 = 2050 ms,
// and a text below 20,000 bytes gets just the 2000.
std::chrono::milliseconds searchTimeLimit(std::size_t bytes) {
  constexpr std::size_t kBytesPerSecond = 20'000'000;
  return std::chrono::milliseconds(2000 + bytes / (kBytesPerSecond / 1000));
}

std::string searchFailure(int code, const SearchLimits& limits) {
  // This code is the program's own, so it must be handled before PCRE2 is asked for a message. A
  // limit of 2500 ms is written as "2.5".
  if (code == SearchLimits::kTimeLimitCode) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", limits.timeLimit().count() / 1000.0);
    return std::string("The regular-expression search ran into its time limit of ") + seconds +
           " seconds for one text: the pattern backtracks too much.";
  }
  return "The regular-expression search failed: " + pcre2Message(code) + ".";
}

Error searchErrorIn(std::string_view place, const Error& error) {
  std::string sentence = error.what();
  // Only an ASCII capital is lowered, so the first byte of a longer UTF-8 character is left as it
  // is.
  if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z') sentence[0] += 'a' - 'A';
  return Error(error.kind(), "In " + std::string(place) + ", " + sentence);
}

PatternSearcher::PatternSearcher(const pcre2_code* pattern) : PatternSearcher(pattern, nullptr) {}

// The match data has room for one pair of offsets, the whole match. For a pattern with groups that
// matched, pcre2_match then returns 0, which is a success and not a failure.
PatternSearcher::PatternSearcher(const pcre2_code* pattern, const SearchNarrowing* narrowing)
    : pattern_(pattern), narrowing_(narrowing), matchData_(pcre2_match_data_create(1, nullptr)) {
  if (!matchData_) throw Error("Out of memory while preparing a regular-expression search.");
}

PatternSearcher::~PatternSearcher() { pcre2_match_data_free(matchData_); }

// Passing textIsValid makes PCRE2 skip its UTF-8 check, and its behaviour on ill-formed text is
// then undefined. It also keeps the deadline running, so the first search in each new text has to
// pass false.
std::optional<std::pair<std::size_t, std::size_t>> PatternSearcher::find(std::string_view text,
                                                                         std::size_t start,
                                                                         bool textIsValid) {
  if (textIsValid) {
    limits_.checkTime();
  } else {
    limits_.startText(text.size());
  }
  if (narrowing_) return findNarrowed(text, start, textIsValid);
  return matchOf(pcre2_match(pattern_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                             start, textIsValid ? PCRE2_NO_UTF_CHECK : 0, matchData_,
                             limits_.context()));
}

std::optional<std::pair<std::size_t, std::size_t>> PatternSearcher::matchOf(int rc) const {
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  // The codes are negative, so ERR1 is the upper end of the range and ERR21 the lower.
  if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21)
    throw Error(ErrorKind::CorpusDamaged, "The text is not valid UTF-8.");
  if (rc < 0) throw Error(searchFailure(rc, limits_));
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_);
  return std::pair<std::size_t, std::size_t>{ovector[0], ovector[1]};
}

}  // namespace quillory
