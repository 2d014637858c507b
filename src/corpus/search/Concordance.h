// The pieces of a concordance search (Korpus::getWordConc): the search pattern, collecting the
// lines of the texts, and the order of the lines.
//
// Positions and widths count code points, never bytes or UTF-16 units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/Korpus.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/search/HitBounds.h"
#include "corpus/search/SearchPattern.h"
#include "corpus/store/Collation.h"
#include "corpus/store/Progress.h"

namespace quillory {

// `pattern` as a run of whole tokens: its match begins and ends with a word character, is not
// preceded by a word character or by joiners after one, and is not followed by a word character
// or by joiners before one; so "of" matches the token "of" in "--of--" and "'of'", and nothing in
// "end-of-file" or "of's". The match starts after the joiners before it (\K). Word characters
// and joiners are those of WordClass.h.
std::string tokenBounds(std::string_view pattern);

// The pattern of a search for `such`: for whole words "\b" before and after it (as text, no
// group), which the search language reads with combining marks as word characters (so a Hindi
// word is not found inside a longer one), for whole tokens tokenBounds of it, then "(?i)" in front
// for a search that ignores case. A text has lines exactly when "txt REGEXP pattern" holds.
std::string concordancePattern(const std::string& such, HitBounds bounds, bool grossklein);

// concordancePattern compiled. Throws quillory::Error for an expression that does not compile,
// naming the position of the fault in `such` as typed.
CompiledPattern compileConcordancePattern(const std::string& such, HitBounds bounds,
                                          bool grossklein);

// The passage of a line whose hit is text[begin, end): from widthL characters before the hit to
// widthR characters after it, fewer at either end of the text; as byte offsets.
std::pair<std::size_t, std::size_t> linePassage(std::string_view text, std::size_t begin,
                                                std::size_t end, std::int64_t widthL,
                                                std::int64_t widthR);

// An estimate of the memory that the lines of a concordance will take, sorted: each line, its
// share of the growing array of lines and of the sort's arrays, and the passages it copies (the
// lines of one text copy no more than the text).
class ConcordanceMemory {
 public:
  ConcordanceMemory(std::int64_t widthL, std::int64_t widthR, std::uint64_t memoryLimit);
  // Adds the lines of one text, their hits as byte offsets (start, end), and throws Error with
  // ErrorKind::MemoryLimit when the estimate of all lines so far exceeds the limit.
  void addText(std::size_t textSize, const std::pair<std::size_t, std::size_t>* hits,
               std::size_t count);
  // Throws as addText does when `count` lines would exceed the limit even without their
  // passages: for a concordance whose number of lines is known before its texts are read.
  void expectLines(std::uint64_t count) const;

 private:
  [[noreturn]] void fail(std::uint64_t lines) const;

  std::uint64_t contextBytes_;
  std::uint64_t memoryLimit_;
  std::uint64_t estimate_ = 0;
  std::uint64_t lineCount_ = 0;
};

// Collects the lines of a concordance from the texts handed to it one after the other. Each
// text is searched on the calling thread while the lines of the texts before it are cut and
// written (ConcLineArena) on a second thread. The search starts at 0 and again one character
// after the start of every hit, so overlapping hits are all found; a hit of length zero at the
// very end ends it. Contexts are widthL characters before the hit and widthR after it, fewer at
// either end of the text.
//
// The collector keeps an estimate of the memory its lines will take (ConcordanceMemory), and stops
// with ErrorKind::MemoryLimit as soon as it would exceed memoryLimit bytes.
//
// When progress is given, both threads ask its stopRequested() every few thousand hits, so that a
// text with a great many hits, and the writing of its lines, end soon after a stop is asked for;
// the collector then throws Error with ErrorKind::Stopped.
class ConcordanceCollector {
 public:
  // searcher is used by the calling thread only, and must outlive the collector, as must progress
  // (which may be null).
  ConcordanceCollector(PatternSearcher& searcher, std::int64_t widthL, std::int64_t widthR,
                       std::uint64_t memoryLimit, const Progress* progress = nullptr);
  ~ConcordanceCollector();  // waits for the second thread, dropping what it has not done
  ConcordanceCollector(const ConcordanceCollector&) = delete;
  ConcordanceCollector& operator=(const ConcordanceCollector&) = delete;

  // Searches text and queues its lines; returns whether it has any. Copies what it keeps. Throws
  // Error with ErrorKind::CorpusDamaged, naming textId, for ill-formed UTF-8; what
  // PatternSearcher::find throws for a search that runs into the match limit; Error with
  // ErrorKind::MemoryLimit when the lines so far would exceed the memory limit, and with
  // ErrorKind::Stopped on a stop.
  bool add(std::string_view text, std::string_view pfad, std::int64_t textId);
  // The hits of the texts added so far.
  std::uint64_t hits() const;
  // Every line, in the order of the texts and of the hits in each. Throws quillory::Error when a
  // line could not be written, or the writing was stopped. Called once.
  std::vector<ConcLine> finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The number of hits of searcher in text, found as ConcordanceCollector::add finds them, without
// making lines; throws as add does. progress (may be null) is asked every few thousand hits.
std::uint64_t countHits(PatternSearcher& searcher, std::string_view text, std::string_view pfad,
                        std::int64_t textId, const Progress* progress = nullptr);

// The last word of a left context: its last run of characters other than white space
// (WhiteSpace.h); empty when it has none.
std::string_view lastWord(std::string_view links);

// Sorts lines stably by the key of `order`: kRightContext the right context with every run of
// white space made one space (as the list shows it, so that a line break and a space sort alike),
// kLeftWord the last word of the left context (lines without one first), kHit the hit; each key
// lower-cased and turned once into a sort key of collator. Throws quillory::Error for more than
// 2^32 - 1 lines. When progress is given, its stopRequested() is asked every few thousand keys and
// comparisons; a stop throws Error with ErrorKind::Stopped and leaves lines as they were.
void sortConcordance(std::vector<ConcLine>& lines, ConcordanceOrder order, TextCollator& collator,
                     const Progress* progress = nullptr);

}  // namespace quillory
