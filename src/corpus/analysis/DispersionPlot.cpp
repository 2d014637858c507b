/*
 * Searches the texts of the corpus for an expression and records, for each text, where the hits
 * begin, counted in code points. stripsOf builds one strip per reported text and sorts the strips
 * by path; computeDispersionPlot runs it under the corpus's memory limit. A strip keeps offsets
 * and no text, so citeHit reads the text again and repeats the search at the stored offset, which
 * needs the same options as the plot. Rates and relative positions are derived from the strip on
 * demand.
 */
#include "corpus/analysis/DispersionPlot.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "base/Error.h"
#include "base/EscapedPath.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/NarrowedSearch.h"
#include "corpus/search/SearchPattern.h"
#include "corpus/search/TextPrefilter.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

// True for the UTF-8 bytes 10xxxxxx, those after the first of a character: in C3 A9 only A9 is
// one.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Code points in text[from, to).
std::int64_t codePointsIn(std::string_view text, std::size_t from, std::size_t to) {
  std::int64_t count = 0;
  // Counts the bytes that begin a character, so both ends of the range should lie on character
  // boundaries.
  for (std::size_t i = from; i < to; ++i) count += isContinuation(text[i]) ? 0 : 1;
  return count;
}

// Expects pos < text.size(): the first byte is stepped over without a look at it.
std::size_t nextCharacter(std::string_view text, std::size_t pos) {
  ++pos;
  while (pos < text.size() && isContinuation(text[pos])) ++pos;
  return pos;
}

}  // namespace

// None for a text without tokens, which keeps it apart from a rate of 0; 3 hits in 1500 tokens
// give 2.0.
std::optional<double> PlotStrip::hitsPerThousand() const {
  if (tokens <= 0) return std::nullopt;
  return static_cast<double>(hits.size()) * 1000.0 / static_cast<double>(tokens);
}

// Expects i < hits.size(). The result is 1 for an empty match at the very end of the text; an
// empty text gives 0 instead of dividing by zero.
double PlotStrip::position(std::size_t i) const {
  if (codePoints <= 0) return 0;
  return static_cast<double>(hits[i]) / static_cast<double>(codePoints);
}

std::string figureLine(const PlotStrip& strip) {
  std::string positions;
  for (const std::int64_t hit : strip.hits) {
    if (!positions.empty()) positions += ',';
    positions += std::to_string(hit);
  }
  const std::optional<double> rate = strip.hitsPerThousand();
  // The dash stays in the column when there is no rate.
  char perThousand[64] = "-";
  if (rate) std::snprintf(perThousand, sizeof perThousand, "%.4f", *rate);
  return escapedPath(strip.path) + '\t' + std::to_string(strip.tokens) + '\t' +
         std::to_string(strip.hits.size()) + '\t' + perThousand + '\t' + positions;
}

// Changes only its own copy of the strips; citeHit finds the text by textId, so an escaped path
// does not hinder it.
std::vector<PlotStrip> withEscapedPaths(std::vector<PlotStrip> strips) {
  for (PlotStrip& strip : strips) strip.path = escapedPath(strip.path);
  return strips;
}

namespace {

std::vector<PlotStrip> stripsOf(Korpus& korpus, const PlotOptions& options, Progress* progress) {
  const CompiledPattern code =
      compileConcordancePattern(options.expression, options.bounds, options.ignoreCase);
  const std::unique_ptr<const SearchNarrowing> narrowing =
      SearchNarrowing::forConcordance(options.expression, options.bounds, options.ignoreCase);
  // The searcher is given bare pointers, so code and narrowing are declared before it and outlive
  // it.
  PatternSearcher searcher(code.get(), narrowing.get());
  if (progress) progress->setMaximum(korpus.getDbLength());
  std::vector<PlotStrip> strips;
  // Read in the order of the table, which is the order on disk, and put in the order of the list
  // afterwards. Every text has a strip with PlotTexts::kAll: then the index cannot spare a read.
  const bool prefilter = korpus.indexUsable() && options.texts == PlotTexts::kWithHits;
  forEachSearchedText(
      korpus.db, prefilter, options.expression, options.ignoreCase, [&](const StoredText& row) {
        if (progress) {
          throwIfStopRequested(progress, "The computation");
          progress->step();
        }
        PlotStrip strip;
        if (row.text) {
          const std::string_view text = *row.text;
          std::size_t counted = 0;  // bytes before it are counted into position
          std::int64_t position = 0;
          try {
            for (std::size_t start = 0;;) {
              // The first search checks that the text is well-formed UTF-8.
              const auto hit = searcher.find(text, start, !strip.hits.empty());
              if (!hit) break;
              // Adds only the characters since the previous hit, so no stretch is counted twice.
              // In "né né" the second "né" begins at byte 4 and gets position 3.
              position += codePointsIn(text, counted, hit->first);
              counted = hit->first;
              reserveCharged(strip.hits, 1);
              strip.hits.push_back(position);
              // An empty match can lie at the end of the text; going on would put start past the
              // end.
              if (hit->first >= text.size()) break;
              // Continues one character after the start of the hit, not after its end, so
              // overlapping matches count and an empty match cannot repeat for ever.
              start = nextCharacter(text, hit->first);
            }
          } catch (const Error& error) {
            if (error.kind() == ErrorKind::CorpusDamaged)
              throwCorpusDamaged("The text " + std::to_string(row.id) + " is not valid UTF-8.");
            if (error.kind() == ErrorKind::MemoryLimit) throw;  // the plot's, not the search's
            throw searchErrorIn("the text \"" + std::string(row.path) + '"', error);
          }
          if (strip.hits.empty() && options.texts == PlotTexts::kWithHits) return;
          // The characters up to the last hit are already in position; only the rest is added.
          // Without hits this counts the whole text.
          strip.codePoints = position + codePointsIn(text, counted, text.size());
        } else if (options.texts == PlotTexts::kWithHits) {
          return;
        }
        strip.textId = row.id;
        chargeAnalysisMemory(row.path.size() + 1);
        strip.path = std::string(row.path);
        strip.tokens = row.tokens;
        reserveCharged(strips, 1);
        strips.push_back(std::move(strip));
      });
  if (progress) progress->reset();
  std::sort(strips.begin(), strips.end(),
            [](const PlotStrip& x, const PlotStrip& y) { return x.path < y.path; });
  return strips;
}

}  // namespace

std::vector<PlotStrip> computeDispersionPlot(Korpus& korpus, const PlotOptions& options,
                                             Progress* progress) {
  if (!korpus.db) throw Error("No corpus is open.");
  const std::string analysis = "The dispersion plot";
  MemoryAccount account(korpus.memoryLimit, analysis);
  const MemoryAccount::Scope scope(&account);
  try {
    return stripsOf(korpus, options, progress);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(analysis);
  }
}

Citation citeHit(Korpus& korpus, const PlotOptions& options, const PlotStrip& strip,
                 std::size_t hit, std::int64_t contextL, std::int64_t contextR) {
  if (!korpus.db) throw Error("No corpus is open.");
  Statement query(korpus.db, "SELECT pfad, txt FROM texte WHERE id=?");
  query.bind(1, strip.textId);
  const std::string gone = "The text \"" + strip.path + "\" has changed since the plot was made.";
  // The order matters: the row must be fetched before its column is tested, and strip.hits[hit] is
  // read below only once hit is known to be in range.
  if (hit >= strip.hits.size() || !query.step() || query.isNull(1)) throw Error(gone);
  const std::string_view text = query.columnText(1);
  std::size_t begin = 0;
  // Turns the code point offset back into a byte offset, the reverse of the count in stripsOf; in
  // a text that has become shorter it stops at the end.
  for (std::int64_t skipped = 0; begin < text.size() && skipped < strip.hits[hit]; ++skipped)
    begin = nextCharacter(text, begin);
  const CompiledPattern code =
      compileConcordancePattern(options.expression, options.bounds, options.ignoreCase);
  PatternSearcher searcher(code.get());
  std::optional<std::pair<std::size_t, std::size_t>> match;
  try {
    match = searcher.find(text, begin, false);
  } catch (const Error& error) {
    throw searchErrorIn("the text \"" + strip.path + '"', error);
  }
  // A match further on is not the hit that was plotted, so it is refused like no match.
  if (!match || match->first != begin) throw Error(gone);
  Citation citation = widenSpan(text, match->first, match->second, contextL, contextR);
  citation.path = std::string(query.columnText(0));
  return citation;
}

}  // namespace quillory
