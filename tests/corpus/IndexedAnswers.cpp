/*
 * Turns what a corpus answers into a list of text lines, so that two ways of reading it can be
 * compared as two vectors of strings. Fixed tables of option sets drive the work: cooccurrencesOf
 * reads one TokenIndex and hands it to the collocates, their pairs and lines, and the n-grams,
 * while searchesOf puts its own table through the concordance search. Lines are kept in the order
 * the analyses give them, so a changed order shows up as well as a changed figure. Whether an
 * index or the token rows are read is not chosen here; the caller settles that on the Korpus
 * beforehand.
 */
#include "IndexedAnswers.h"

#include <cstdio>
#include <iterator>
#include <memory>

#include "CorpusTestSupport.h"
#include "base/Error.h"
#include "corpus/analysis/CollocateLines.h"
#include "corpus/analysis/Collocates.h"
#include "corpus/analysis/Ngrams.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/search/ConcLine.h"
#include "corpus/search/ConcordanceOptions.h"

namespace quillory::test {
namespace {

CollocateOptions collocateOptions(std::string node, int left, int right, bool fold,
                                  std::int64_t minimum, CollocateMeasure sortBy,
                                  std::vector<std::string> stopForms = {}) {
  CollocateOptions options;
  options.node = std::move(node);
  options.left = left;
  options.right = right;
  options.fold = fold;
  // One value goes into both thresholds, so the option sets vary them together: the third set
  // passes 2 for both, the last passes 0.
  options.minObserved = options.minFrequency = minimum;
  options.sortBy = sortBy;
  options.stopForms = std::move(stopForms);
  return options;
}

// The place in this table is the number printed after "collocates", so a set put in the middle
// renumbers those after it. The windows reach to both sides, only to the right (0, 3), only to the
// left (2, 0), and 50 each way, beyond the ends of short texts.
const CollocateOptions kCollocateOptions[] = {
    collocateOptions(".*", 5, 5, false, 1, CollocateMeasure::kLogLikelihood),
    collocateOptions(".*", 0, 3, true, 1, CollocateMeasure::kObserved, {"B", "x"}),
    collocateOptions("[a-zäσ].*", 2, 0, true, 2, CollocateMeasure::kMI),
    collocateOptions("w.*|мир|Σοφία|", 50, 50, false, 1, CollocateMeasure::kLogDice),
    collocateOptions("(?i)alpha|x|w1", 1, 1, false, 0, CollocateMeasure::kT),
};

NgramOptions ngramOptions(int minSize, int maxSize, bool fold, std::int64_t minFrequency,
                          std::int64_t minRange, NgramOrder order, std::string anchor = "",
                          AnchorPosition anchorAt = AnchorPosition::kAny) {
  NgramOptions options;
  options.minSize = minSize;
  options.maxSize = maxSize;
  options.fold = fold;
  options.minFrequency = minFrequency;
  options.minRange = minRange;
  options.order = order;
  options.anchor = std::move(anchor);
  options.anchorAt = anchorAt;
  return options;
}

// Numbered by place like the collocate sets. Sizes run as a range or stay fixed at 3, and one set
// passes 0 for both thresholds to cover the lowest values.
const NgramOptions kNgramOptions[] = {
    ngramOptions(2, 8, false, 1, 1, NgramOrder::kFrequency),
    ngramOptions(2, 8, true, 1, 1, NgramOrder::kRange),
    ngramOptions(3, 3, false, 2, 1, NgramOrder::kFrequency),
    ngramOptions(3, 3, true, 1, 1, NgramOrder::kAlphabetical),
    ngramOptions(2, 4, true, 2, 2, NgramOrder::kFrequency),
    ngramOptions(2, 5, false, 0, 0, NgramOrder::kAlphabetical, "[a-w].*", AnchorPosition::kFirst),
    ngramOptions(4, 8, true, 1, 1, NgramOrder::kFrequency, "x|w1", AnchorPosition::kLast),
};

// Hexadecimal notation keeps the whole double, so two values differing in the last bit give
// different strings; std::to_string would round both to six decimals.
std::string figure(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// Every text of the token index, the collocates of each option set with every figure to the last
// bit, the pairs and lines (or the error that ends them) of the first collocates, and the n-grams
// of each option set, one line each.
}  // namespace

std::vector<std::string> cooccurrencesOf(Korpus& korpus) {
  const std::unique_ptr<TokenIndex> index = TokenIndex::read(korpus, nullptr);
  std::vector<std::string> lines;
  const FormClasses& forms = index->classes(false);
  for (std::size_t t = 0; t < index->textCount(); ++t) {
    std::string text = "text " + std::to_string(index->textIds()[t]) + ":";
    // The starts hold one entry more than there are texts, which is why t + 1 can be read for the
    // last one. With starts 0, 3, 5 the second text has the tokens 3 and 4; equal starts mean a
    // text without tokens, which leaves just its "text N:" line.
    for (std::size_t i = index->textStarts()[t]; i < index->textStarts()[t + 1]; ++i)
      text += " " + forms.forms[forms.classOf[index->tokens()[i]]];
    lines.push_back(text);
  }
  for (std::size_t o = 0; o < std::size(kCollocateOptions); ++o) {
    const CollocateOptions& options = kCollocateOptions[o];
    const CollocateResult result = findCollocates(*index, options, nullptr);
    const std::string name = "collocates " + std::to_string(o) + " ";
    // The totals come before the collocates, so a set that finds none still leaves a line to
    // compare.
    lines.push_back(name + std::to_string(result.nodeTokens) + " " +
                    std::to_string(result.windowPositions) + " " +
                    std::to_string(result.corpusTokens));
    for (std::size_t c = 0; c < result.collocates.size(); ++c) {
      const Collocate& k = result.collocates[c];
      const CollocateMeasures& m = k.measures;
      lines.push_back(name + k.form + " " + std::to_string(k.observed) + " " +
                      std::to_string(k.observedLeft) + " " + std::to_string(k.observedRight) + " " +
                      std::to_string(k.frequency) + " " + figure(m.expected) + " " + figure(m.mi) +
                      " " + figure(m.mi3) + " " + figure(m.t) + " " + figure(m.z) + " " +
                      figure(m.logDice) + " " + (m.logLikelihood ? figure(*m.logLikelihood) : "-"));
      // Pairs and lines are listed for the collocates 0, 1 and 2 of each set; the later ones keep
      // their line of figures, pushed above.
      if (c >= 3) continue;
      for (const CollocatePair& pair : collocatePairs(*index, options, k.form, nullptr))
        lines.push_back(name + k.form + " pair " + std::to_string(pair.node) + " " +
                        std::to_string(pair.collocate));
      // Rows put in by SQL may not be the tokens of the stored text, which the lines find out.
      try {
        for (const ConcLine& line :
             korpus.getCollocateConc(*index, options, k.form, ConcordanceLayout{}))
          lines.push_back(name + k.form + " line " + std::string(line.pfad()) + " [" +
                          std::string(line.links()) + "|" + std::string(line.treffer()) + "|" +
                          std::string(line.rechts()) + "]");
      } catch (const Error& error) {
        // Lines pushed before the error stay in the list, so both ways of reading must fail after
        // the same line and with the same message.
        lines.push_back(name + k.form + " lines: " + error.what());
      }
    }
  }
  for (std::size_t o = 0; o < std::size(kNgramOptions); ++o) {
    for (const Ngram ngram : countNgrams(*index, kNgramOptions[o], "", nullptr)) {
      lines.push_back("n-grams " + std::to_string(o) + " " + std::string(ngram.form) + " " +
                      std::to_string(ngram.frequency) + " " + std::to_string(ngram.range));
    }
  }
  return lines;
}

std::vector<std::string> searchesOf(Korpus& korpus) {
  struct Search {
    const char* expression;
    HitBounds bounds;
    bool ignoreCase;
  };
  // In the last search the optional part is greedy and case is ignored: "abc" is hit as a whole,
  // "Baum" in its first two letters.
  static const Search kSearches[] = {
      {"neu", HitBounds::kAnywhere, false},
      {"NEU|über", HitBounds::kWholeWords, true},
      {"w1", HitBounds::kWholeTokens, false},
      {"(?:a)?b\\w", HitBounds::kAnywhere, true},
  };
  std::vector<std::string> lines;
  for (const Search& search : kSearches) {
    const ConcordanceOptions options =
        typedConcordance(search.expression, search.bounds, search.ignoreCase);
    const std::string name = std::string("search ") + search.expression + " ";
    // Count and lines come from separate calls and are both recorded; they are not compared with
    // each other here.
    lines.push_back(name + "count " + std::to_string(korpus.countWordConc(options)));
    for (const ConcLine& line : korpus.getWordConc(options))
      lines.push_back(name + std::to_string(line.txt_id()) + " [" + std::string(line.links()) +
                      "|" + std::string(line.treffer()) + "|" + std::string(line.rechts()) + "]");
  }
  return lines;
}

}  // namespace quillory::test
