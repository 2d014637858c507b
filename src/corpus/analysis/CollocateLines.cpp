// The lines of a collocate: its pairs from the token index, their spans found by tokenising the
// stored texts again, the lines cut and sorted as the concordance's (Korpus::getCollocateConc).
#include "corpus/analysis/CollocateLines.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/search/ConcLine.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/store/Database.h"
#include "corpus/store/Tokeniser.h"

namespace quillory {
namespace {

// How many tokens are walked, or lines written, between two questions to progress.
constexpr std::size_t kWorkBetweenStopQuestions = 1 << 12;

void stopWhenAsked(const Progress* progress) { throwIfStopRequested(progress, "The concordance"); }

// The class of `form` in classes that tokens have, or none.
std::optional<std::uint32_t> classOfForm(const FormClasses& classes, std::string_view form) {
  // A linear search, done once per call of collocatePairs. Classes with a count of zero are passed
  // over, so a form without tokens ends up as none.
  for (std::uint32_t c = 0; c < classes.forms.size(); ++c) {
    if (classes.counts[c] > 0 && classes.forms[c] == form) return c;
  }
  return std::nullopt;
}

using Span = std::pair<std::size_t, std::size_t>;

// The byte spans in text of the tokens at the positions `wanted` (ascending, unique, counted from
// the text's first token), found by the tokeniser; each checked against the form the index holds
// there.
std::vector<Span> tokenSpans(std::string_view text, std::string_view pfad,
                             const std::vector<std::size_t>& wanted, const TokenIndex& index,
                             std::size_t textStart) {
  std::vector<Span> spans;
  spans.reserve(wanted.size());
  Tokeniser tokens(text);
  std::string_view token;
  // The number of spans found so far is also the index of the next wanted position. With wanted
  // {2, 5}, tokens 0 and 1 are skipped, token 2 is stored, and from then on the loop waits for 5.
  for (std::size_t position = 0; spans.size() < wanted.size() && tokens.next(token); ++position) {
    if (position != wanted[spans.size()]) continue;
    if (token != index.form(index.tokens()[textStart + position])) break;
    // The tokeniser's views point into text, so the difference of the pointers is the byte offset.
    const auto begin = static_cast<std::size_t>(token.data() - text.data());
    spans.emplace_back(begin, begin + token.size());
  }
  // Reached with too few spans both when a form differs from the index and when the text runs out
  // of tokens before the last wanted position.
  if (spans.size() < wanted.size()) {
    throw Error("The text \"" + std::string(pfad) +
                "\" no longer splits into the tokens stored for it: it was stored by an older "
                "rule of the tokeniser. Merge the corpus into a new one to tokenise it anew.");
  }
  return spans;
}

// The hits of the pairs of one text, ordered by where they begin (and end).
std::vector<Span> pairHits(std::string_view text, std::string_view pfad, const CollocatePair* pairs,
                           std::size_t count, const TokenIndex& index, std::size_t textStart) {
  std::vector<std::size_t> wanted;
  wanted.reserve(2 * count);
  for (std::size_t p = 0; p < count; ++p) {
    // Pairs hold positions in the whole corpus, while tokenSpans counts from the start of the
    // text.
    wanted.push_back(pairs[p].node - textStart);
    wanted.push_back(pairs[p].collocate - textStart);
  }
  std::sort(wanted.begin(), wanted.end());
  // A token can belong to several pairs, but tokenSpans stores one span per position. With
  // textStart 100, node 105 and the collocates 103 and 107 give 5, 3, 5, 7, which becomes 3, 5, 7.
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  const std::vector<Span> spans = tokenSpans(text, pfad, wanted, index, textStart);
  const auto spanAt = [&](std::size_t position) {
    // The search always hits exactly, because the positions of both tokens of each pair were put
    // into wanted above.
    return spans[static_cast<std::size_t>(
        std::lower_bound(wanted.begin(), wanted.end(), position - textStart) - wanted.begin())];
  };
  std::vector<Span> hits;
  hits.reserve(count);
  for (std::size_t p = 0; p < count; ++p) {
    const Span node = spanAt(pairs[p].node), collocate = spanAt(pairs[p].collocate);
    // The hit covers both tokens whichever comes first: a node at bytes [10, 14) and a collocate
    // at [20, 25) give [10, 25).
    hits.emplace_back(std::min(node.first, collocate.first),
                      std::max(node.second, collocate.second));
  }
  // The pairs come ordered by node, but a hit begins at the collocate when that stands to the
  // left, so the order by beginning has to be made here.
  std::stable_sort(hits.begin(), hits.end());
  return hits;
}

}  // namespace

// Walks the windows with the same clipping as collocatesWithin in Collocates.cpp. The two must
// change together, or the number of pairs no longer equals the observed count of the collocate.
std::vector<CollocatePair> collocatePairs(const TokenIndex& index, const CollocateOptions& options,
                                          std::string_view form, Progress* progress) {
  checkCollocateWindow(options);
  const std::vector<bool> isNode = index.formsMatching(options.node, options.fold);
  const FormClasses& classes = index.classes(options.fold);
  std::vector<CollocatePair> pairs;
  const std::optional<std::uint32_t> wanted = classOfForm(classes, form);
  // The form is compared as given, so with options.fold the caller must pass it lower-cased
  // already.
  if (!wanted || stopFormsOf(options).count(std::string(form)) != 0) return pairs;
  const std::span<const std::uint32_t> tokens = index.tokens();
  const std::vector<std::size_t>& starts = index.textStarts();
  std::size_t walked = 0;
  for (std::size_t text = 0; text < index.textCount(); ++text) {
    const std::size_t first = starts[text], end = starts[text + 1];
    for (std::size_t i = first; i < end; ++i) {
      if ((walked++ % kWorkBetweenStopQuestions) == 0) stopWhenAsked(progress);
      if (!isNode[tokens[i]]) continue;
      // The window is clipped to the text, so no pair joins tokens of two texts. If the text
      // starts at 10, a node at 11 with 5 tokens to the left begins its window at 10.
      const std::size_t from = i - std::min<std::size_t>(i - first, options.left);
      const std::size_t to = i + 1 + std::min<std::size_t>(end - i - 1, options.right);
      for (std::size_t j = from; j < to; ++j) {
        // The node is not its own collocate, but another token of the same form in the window is.
        if (j != i && classes.classOf[tokens[j]] == *wanted) {
          // Charged before the vector grows, so that the limit stops the growth instead of being
          // noticed after it.
          reserveCharged(pairs, 1);
          pairs.push_back({i, j});
        }
      }
    }
  }
  return pairs;
}

std::vector<ConcLine> Korpus::getCollocateConc(const TokenIndex& index,
                                               const CollocateOptions& options,
                                               std::string_view collocate,
                                               const ConcordanceLayout& layout) {
  Database& database = connection();
  const std::int64_t widthL = layout.widthL, widthR = layout.widthR;
  // The pairs count against the limit while they are gathered; the lines, once their number is
  // known, against the concordance's estimate.
  const std::string analysis = "The concordance";
  MemoryAccount account(memoryLimit, analysis);
  const MemoryAccount::Scope scope(&account);
  try {
    std::vector<ConcLine> lines;
    const std::vector<CollocatePair> pairs = collocatePairs(index, options, collocate, master);
    const std::vector<std::size_t>& starts = index.textStarts();
    if (master) master->setMaximum(static_cast<std::int64_t>(index.textCount()));
    ConcordanceMemory memory(widthL, widthR, memoryLimit);
    memory.expectLines(pairs.size());
    ConcLineArena arena;
    Query texts(database.statement("SELECT pfad, txt FROM texte WHERE id=?"));
    std::size_t next = 0;  // the first pair of the text at hand
    for (std::size_t text = 0; text < index.textCount() && next < pairs.size(); ++text) {
      stopWhenAsked(master);
      if (master) master->step();
      // The pairs ascend by node and stay within their text, so those of one text lie side by side
      // and end at the first node of a later text.
      std::size_t end = next;
      while (end < pairs.size() && pairs[end].node < starts[text + 1]) ++end;
      // Texts without a pair are neither read from the database nor tokenised.
      if (end == next) continue;
      texts->reset();
      texts->bind(1, index.textIds()[text]);
      if (!texts->step() || texts->isNull(1))
        throw Error("A text of the collocate's lines is no longer in the corpus.");
      // Both are views of the current row, to be used up before the statement is reset for the
      // next text.
      const std::string_view pfad = texts->columnText(0), body = texts->columnText(1);
      const std::vector<Span> hits =
          pairHits(body, pfad, pairs.data() + next, end - next, index, starts[text]);
      memory.addText(body.size(), hits.data(), hits.size());
      arena.startText(pfad, index.textIds()[text]);
      for (std::size_t h = 0; h < hits.size(); ++h) {
        // Asks at the end of each batch of 4096 lines, not at its start, since the question was
        // already put when the text began.
        if (h % kWorkBetweenStopQuestions == kWorkBetweenStopQuestions - 1) stopWhenAsked(master);
        const auto [s, e] = hits[h];
        const auto [from, to] = linePassage(body, s, e, widthL, widthR);
        // The three lengths are left context, hit and right context. For a passage from 80 to 130
        // with the hit at [100, 112) they are 20, 12 and 18.
        lines.push_back(arena.line(body, from, s - from, e - s, to - e));
      }
      next = end;
    }
    // Ends the progress over the texts before the sort, which is handed the same progress object.
    if (master) master->reset();
    sortConcordance(lines, layout.order, *collator_, master);
    return lines;
  } catch (const std::bad_alloc&) {
    if (master) master->reset();
    throw memoryExhaustedError(analysis);
  } catch (...) {
    // Stops and errors also leave the progress reset before they travel on unchanged.
    if (master) master->reset();
    throw;
  }
}

}  // namespace quillory
