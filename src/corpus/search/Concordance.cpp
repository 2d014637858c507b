#include "corpus/search/Concordance.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "base/BatchPipeline.h"
#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "base/Utf8.h"
#include "base/WhiteSpace.h"
#include "base/WholeNumber.h"
#include "corpus/search/WordClass.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t nextCharacter(std::string_view text, std::size_t pos) {
  ++pos;
  while (pos < text.size() && isContinuation(text[pos])) ++pos;
  return pos;
}

std::size_t previousCharacter(std::string_view text, std::size_t pos) {
  --pos;
  while (pos > 0 && isContinuation(text[pos])) --pos;
  return pos;
}

// Whether every byte is below 0x80: then each byte is one character.
bool isAscii(std::string_view bytes) {
  unsigned char any = 0;
  for (const char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Asks progress (when there is one) whether to stop at the first of the units of work that one
// thread counts and then once every `every` units (a power of two); throws Error with
// ErrorKind::Stopped when it says so.
class StopQuestions {
 public:
  StopQuestions(const Progress* progress, std::size_t every)
      : progress_(progress), mask_(every - 1) {}
  void count() {
    if ((units_++ & mask_) == 0) throwIfStopRequested(progress_, "The concordance");
  }

 private:
  const Progress* progress_;
  std::size_t mask_;
  std::size_t units_ = 0;
};

// Hits found, and lines written, between two questions.
constexpr std::size_t kLinesBetweenStopQuestions = 4096;

// Whether the character at pos is a combining mark (Mn, Mc, Me), which is drawn on the character
// before it.
bool isMarkAt(std::string_view text, std::size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return false;
  const char32_t cp = utf8::decode(text, pos);
  return cp != utf8::kInvalid && (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_M_MASK) != 0;
}

// The byte offset `count` characters before pos (at most back to 0); a cut that would leave a
// combining mark without the character it sits on goes back to that character.
std::size_t charactersBack(std::string_view text, std::size_t pos, std::int64_t count) {
  if (count > 0 && static_cast<std::uint64_t>(count) <= pos &&
      isAscii(
          text.substr(pos - static_cast<std::size_t>(count), static_cast<std::size_t>(count)))) {
    return pos - static_cast<std::size_t>(count);
  }
  if (count <= 0) return pos;
  for (; count > 0 && pos > 0; --count) pos = previousCharacter(text, pos);
  while (pos > 0 && isMarkAt(text, pos)) pos = previousCharacter(text, pos);
  return pos;
}

// The byte offset `count` characters after pos (at most up to the end); the combining marks on
// the last character are taken along.
std::size_t charactersForward(std::string_view text, std::size_t pos, std::int64_t count) {
  if (count > 0 && static_cast<std::uint64_t>(count) < text.size() - pos &&
      isAscii(text.substr(pos, static_cast<std::size_t>(count) + 1))) {
    return pos + static_cast<std::size_t>(count);
  }
  if (count <= 0) return pos;
  for (; count > 0 && pos < text.size(); --count) pos = nextCharacter(text, pos);
  while (pos < text.size() && isMarkAt(text, pos)) pos = nextCharacter(text, pos);
  return pos;
}

}  // namespace

std::string tokenBounds(std::string_view pattern) {
  const std::string word = "(?:" + std::string(kPatternWordChar) + ")";
  const std::string joiner = "(?:" + std::string(kPatternJoiner) + ")";
  return "(?<!" + word + "|" + joiner + ")" + joiner + "*+\\K(?=" + word +
         ")(?:" + std::string(pattern) + ")(?<=" + word + ")(?!" + joiner + "*+" + word + ")";
}

std::string concordancePattern(const std::string& such, HitBounds bounds, bool grossklein) {
  std::string pattern = bounds == HitBounds::kWholeWords    ? "\\b" + such + "\\b"
                        : bounds == HitBounds::kWholeTokens ? tokenBounds(such)
                                                            : such;
  return grossklein ? "(?i)" + pattern : pattern;
}

CompiledPattern compileConcordancePattern(const std::string& such, HitBounds bounds,
                                          bool grossklein) {
  try {
    return compileSearchPattern(concordancePattern(such, bounds, grossklein));
  } catch (const Error&) {
    compileSearchPattern(such);  // names the fault by its position in what the user typed
    throw;
  }
}

ConcordanceOrder concordanceOrderOf(std::string_view sort) {
  if (sort == "rechts") return ConcordanceOrder::kRightContext;
  if (sort == "links") return ConcordanceOrder::kLeftWord;
  return ConcordanceOrder::kHit;
}

std::pair<std::int64_t, std::int64_t> concordanceWidths(std::string_view left,
                                                        std::string_view right) {
  const std::optional<std::int64_t> widthL = readWholeNumber(left);
  const std::optional<std::int64_t> widthR = readWholeNumber(right);
  if (!widthL || !widthR) return {kDefaultContextWidth, kDefaultContextWidth};
  return {*widthL, *widthR};
}

std::pair<std::size_t, std::size_t> linePassage(std::string_view text, std::size_t begin,
                                                std::size_t end, std::int64_t widthL,
                                                std::int64_t widthR) {
  return {charactersBack(text, begin, widthL), charactersForward(text, end, widthR)};
}

namespace {

// What one line costs beside the passage it copies: the line itself, twice while the array of
// lines grows into fresh memory, and the two 32-bit arrays of the sort.
constexpr std::uint64_t kBytesPerLine = 2 * sizeof(ConcLine) + 2 * sizeof(std::uint32_t);
// The copy of a hit and its collation key for the sort, per byte of the hit.
constexpr std::uint64_t kSortBytesPerHitByte = 2;

}  // namespace

ConcordanceMemory::ConcordanceMemory(std::int64_t widthL, std::int64_t widthR,
                                     std::uint64_t memoryLimit)
    : contextBytes_(static_cast<std::uint64_t>(std::max<std::int64_t>(widthL, 0) +
                                               std::max<std::int64_t>(widthR, 0))),
      memoryLimit_(memoryLimit) {}

void ConcordanceMemory::addText(std::size_t textSize,
                                const std::pair<std::size_t, std::size_t>* hits,
                                std::size_t count) {
  // A passage holds at most a few bytes per character of context; lines of one text whose
  // passages overlap share them, so a text's lines copy no more than the text. Sorting by the
  // hit copies each hit and makes a collation key of it: overlapping long hits (a pattern such
  // as "a+" on a long run of "a") take memory that grows with the square of the text.
  std::uint64_t passages = 0;
  std::uint64_t hitBytes = 0;
  for (std::size_t h = 0; h < count; ++h) {
    hitBytes += hits[h].second - hits[h].first;
    passages += hits[h].second - hits[h].first + contextBytes_;
  }
  lineCount_ += count;
  estimate_ += count * kBytesPerLine + std::min<std::uint64_t>(passages, textSize) +
               kSortBytesPerHitByte * hitBytes;
  if (estimate_ > memoryLimit_) fail(lineCount_);
}

void ConcordanceMemory::expectLines(std::uint64_t count) const {
  if (count > memoryLimit_ / kBytesPerLine) fail(count);
}

void ConcordanceMemory::fail(std::uint64_t lines) const {
  throw Error(ErrorKind::MemoryLimit,
              "The concordance would take more than the " + describeBytes(memoryLimit_) +
                  " of memory that the program allows itself: it has " + std::to_string(lines) +
                  " lines already. Search for something rarer, or raise the limit.");
}

// Texts with their hits, on their way to the thread that writes the lines: the texts and their
// paths (pfad) back to back in `bytes`, hits as byte offsets into their text. A batch keeps the
// capacity of its buffers from one round to the next.
struct FoundTexts {
  struct Text {
    std::size_t textBegin, textSize, pathBegin, pathSize;
    std::size_t hitsBegin, hitsEnd;  // in hits
    std::int64_t textId;
  };
  std::string bytes;
  std::vector<Text> texts;
  std::vector<std::pair<std::size_t, std::size_t>> hits;  // start, end

  void clear() {
    bytes.clear();
    texts.clear();
    hits.clear();
  }
};

struct ConcordanceCollector::Impl {
  // Batches go round between the search and the writing: at most kInFlight of them, each handed
  // over once it holds kBatchBytes of texts (or one longer text), so that handing over costs
  // little beside the search.
  static constexpr std::size_t kInFlight = 4;
  static constexpr std::size_t kBatchBytes = 256 * 1024;

  Impl(PatternSearcher& searcher, std::int64_t widthL, std::int64_t widthR,
       std::uint64_t memoryLimit, const Progress* progress)
      : searcher(searcher),
        widthL(widthL),
        widthR(widthR),
        memory(widthL, widthR, memoryLimit),
        searchStops(progress, kLinesBetweenStopQuestions),
        writeStops(progress, kLinesBetweenStopQuestions),
        writer(kInFlight, [this](const FoundTexts& batch) { write(batch); }),
        filling(writer.take()) {
    filling.clear();
  }

  // On the second thread: the lines of the texts of one batch.
  void write(const FoundTexts& batch) {
    // Growing by four, not two: every growth moves the lines into memory that is fresh, and
    // fresh memory costs more than the lines' moves; capacity that is never used is never touched.
    if (lines.size() + batch.hits.size() > lines.capacity())
      lines.reserve(std::max(lines.size() + batch.hits.size(), 4 * lines.capacity()));
    for (const FoundTexts::Text& found : batch.texts) {
      const std::string_view text(batch.bytes.data() + found.textBegin, found.textSize);
      arena.startText(std::string_view(batch.bytes.data() + found.pathBegin, found.pathSize),
                      found.textId);
      for (std::size_t h = found.hitsBegin; h < found.hitsEnd; ++h) {
        const auto [s, e] = batch.hits[h];
        const auto [from, to] = linePassage(text, s, e, widthL, widthR);
        lines.push_back(arena.line(text, from, s - from, e - s, to - e));
        writeStops.count();
      }
    }
  }

  PatternSearcher& searcher;
  const std::int64_t widthL;
  const std::int64_t widthR;
  ConcordanceMemory memory;   // of the lines so far, used by the calling thread
  StopQuestions searchStops;  // of the calling thread
  StopQuestions writeStops;   // of the second thread
  // Used by the second thread only until the writer has finished: the growing vector's copies
  // and fresh memory cost that thread's time, not the search's.
  ConcLineArena arena;
  std::vector<ConcLine> lines;
  BatchPipeline<FoundTexts> writer;  // after what its thread uses
  FoundTexts filling;                // the batch being filled by the calling thread
  std::uint64_t hits = 0;            // found so far
};

ConcordanceCollector::ConcordanceCollector(PatternSearcher& searcher, std::int64_t widthL,
                                           std::int64_t widthR, std::uint64_t memoryLimit,
                                           const Progress* progress)
    : impl_(std::make_unique<Impl>(searcher, widthL, widthR, memoryLimit, progress)) {}

ConcordanceCollector::~ConcordanceCollector() = default;

namespace {

// Calls onHit with every hit of searcher in text, as ConcordanceCollector::add finds them, and
// throws as it does.
template <typename OnHit>
void forEachHit(PatternSearcher& searcher, std::string_view text, std::string_view pfad,
                std::int64_t textId, OnHit onHit) {
  try {
    bool checked = false;
    for (std::size_t start = 0;;) {
      // The first search checks that the text is well-formed UTF-8; the later ones need not.
      const auto hit = searcher.find(text, start, checked);
      checked = true;
      if (!hit) break;
      onHit(*hit);
      if (hit->first >= text.size()) break;
      start = nextCharacter(text, hit->first);
    }
  } catch (const Error& error) {
    if (error.kind() == ErrorKind::Stopped) throw;
    if (error.kind() == ErrorKind::CorpusDamaged)
      throwCorpusDamaged("The text " + std::to_string(textId) + " is not valid UTF-8.");
    throw searchErrorIn("the text \"" + std::string(pfad) + '"', error);
  }
}

}  // namespace

std::uint64_t countHits(PatternSearcher& searcher, std::string_view text, std::string_view pfad,
                        std::int64_t textId, const Progress* progress) {
  StopQuestions stops(progress, kLinesBetweenStopQuestions);
  std::uint64_t count = 0;
  forEachHit(searcher, text, pfad, textId, [&](const std::pair<std::size_t, std::size_t>&) {
    ++count;
    stops.count();
  });
  return count;
}

bool ConcordanceCollector::add(std::string_view text, std::string_view pfad, std::int64_t textId) {
  FoundTexts& batch = impl_->filling;
  const std::size_t hitsBegin = batch.hits.size();
  forEachHit(impl_->searcher, text, pfad, textId,
             [this, &batch](const std::pair<std::size_t, std::size_t>& hit) {
               batch.hits.push_back(hit);
               impl_->searchStops.count();
             });
  if (batch.hits.size() == hitsBegin) return false;
  impl_->hits += batch.hits.size() - hitsBegin;
  impl_->memory.addText(text.size(), batch.hits.data() + hitsBegin, batch.hits.size() - hitsBegin);
  const std::size_t textBegin = batch.bytes.size();
  batch.bytes.append(text).append(pfad);
  batch.texts.push_back({textBegin, text.size(), textBegin + text.size(), pfad.size(), hitsBegin,
                         batch.hits.size(), textId});
  if (batch.bytes.size() >= Impl::kBatchBytes) {
    impl_->writer.hand(std::move(batch));
    batch = impl_->writer.take();
    batch.clear();
  }
  return true;
}

std::uint64_t ConcordanceCollector::hits() const { return impl_->hits; }

std::vector<ConcLine> ConcordanceCollector::finish() {
  impl_->writer.hand(std::move(impl_->filling));
  impl_->writer.finish();
  return std::move(impl_->lines);
}

std::string_view lastWord(std::string_view links) {
  const auto whiteAt = [links](std::size_t pos) { return isWhiteSpace(utf8::decode(links, pos)); };
  std::size_t end = links.size();
  while (end > 0 && whiteAt(previousCharacter(links, end))) end = previousCharacter(links, end);
  std::size_t begin = end;
  while (begin > 0 && !whiteAt(previousCharacter(links, begin)))
    begin = previousCharacter(links, begin);
  return links.substr(begin, end - begin);
}

namespace {

// The text with every run of white space made one space U+0020, as the concordance list shows it
// (nothing is trimmed).
std::string oneSpacePerRun(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  bool inRun = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (isWhiteSpace(utf8::decode(text, pos))) {  // decode moves pos past the character
      if (!inRun) shown += ' ';
      inRun = true;
    } else {
      shown.append(text.substr(start, pos - start));
      inRun = false;
    }
  }
  return shown;
}

}  // namespace

void sortConcordance(std::vector<ConcLine>& lines, ConcordanceOrder order, TextCollator& collator,
                     const Progress* progress) {
  // A sort key costs many comparisons of two of them: ask after fewer keys.
  StopQuestions keyStops(progress, 1024);
  StopQuestions comparisonStops(progress, 16 * 1024);
  // Every distinct key text gets its sort key once: hits, and the words before them, repeat a
  // lot; right contexts hardly ever do. Distinct key k is keys[spans[k].first, + .second); the
  // views in `known` point into the lines, which stay in place until the end.
  std::string keys;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // Line numbers and key numbers take 32 bits: these arrays are as long as the concordance.
  if (lines.size() > std::numeric_limits<std::uint32_t>::max())
    throw Error("A concordance of more than 4294967295 lines cannot be sorted.");
  std::vector<std::uint32_t> keyOfLine(lines.size());
  std::unordered_map<std::string_view, std::size_t> known;
  std::size_t noWordKey = lines.size();  // the key of lines without a word before the hit
  for (std::size_t i = 0; i < lines.size(); ++i) {
    keyStops.count();
    std::string_view text;
    switch (order) {
      case ConcordanceOrder::kHit:
        text = lines[i].treffer();
        break;
      case ConcordanceOrder::kRightContext:
        text = lines[i].rechts();
        break;
      case ConcordanceOrder::kLeftWord:
        text = lastWord(lines[i].links());
        break;
    }
    if (order != ConcordanceOrder::kRightContext) {
      const auto [found, added] = known.try_emplace(text, spans.size());
      keyOfLine[i] = static_cast<std::uint32_t>(found->second);
      if (!added) continue;
    } else {
      keyOfLine[i] = static_cast<std::uint32_t>(spans.size());
    }
    if (order == ConcordanceOrder::kLeftWord && text.empty()) noWordKey = spans.size();
    const std::size_t start = keys.size();
    if (order == ConcordanceOrder::kRightContext)
      collator.appendSortKey(oneSpacePerRun(text), false, keys);
    else
      collator.appendSortKey(text, false, keys);
    spans.emplace_back(start, keys.size() - start);
  }
  const auto key = [&](std::size_t k) {
    return std::string_view(keys).substr(spans[k].first, spans[k].second);
  };
  // Rank the distinct keys: equal sort keys share a rank, and lines without a word before the
  // hit come first.
  std::vector<std::size_t> byKey(spans.size());
  std::iota(byKey.begin(), byKey.end(), std::size_t{0});
  // Nothing has moved in lines yet: a stop in here leaves them as they were.
  std::sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) {
    comparisonStops.count();
    if ((a == noWordKey) != (b == noWordKey)) return a == noWordKey;
    return key(a) < key(b);
  });
  std::vector<std::size_t> rank(spans.size());
  std::size_t ranks = 0;
  for (std::size_t j = 0; j < byKey.size(); ++j) {
    const bool sameAsBefore = j > 0 && byKey[j] != noWordKey && byKey[j - 1] != noWordKey &&
                              key(byKey[j]) == key(byKey[j - 1]);
    if (!sameAsBefore) ++ranks;
    rank[byKey[j]] = ranks - 1;
  }
  // A counting sort by rank keeps lines of equal rank in their order.
  std::vector<std::size_t> firstOfRank(ranks + 1, 0);
  for (const std::uint32_t k : keyOfLine) ++firstOfRank[rank[k] + 1];
  std::partial_sum(firstOfRank.begin(), firstOfRank.end(), firstOfRank.begin());
  std::vector<std::uint32_t> sorted(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    sorted[firstOfRank[rank[keyOfLine[i]]]++] = static_cast<std::uint32_t>(i);
  // Position k receives the line at sorted[k]: follow each cycle of that permutation, moving the
  // lines in place (a second vector of them would cost as much fresh memory as the first).
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i] == i) continue;
    ConcLine held = std::move(lines[i]);
    std::size_t k = i;
    while (sorted[k] != i) {
      const std::size_t from = sorted[k];
      lines[k] = std::move(lines[from]);
      sorted[k] = static_cast<std::uint32_t>(k);
      k = from;
    }
    lines[k] = std::move(held);
    sorted[k] = static_cast<std::uint32_t>(k);
  }
}

}  // namespace quillory
