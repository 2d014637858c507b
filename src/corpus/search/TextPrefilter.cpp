#include "corpus/search/TextPrefilter.h"

#include <algorithm>
#include <numeric>
#include <span>
#include <string>

#include "corpus/index/CorpusIndex.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

// The forms of one entry of the runs, and how many tokens they have together.
struct EntryForms {
  std::vector<std::size_t> ids;
  std::uint64_t tokens = 0;
};

bool holdsAny(std::string_view form, const std::vector<std::string>& anyOf) {
  return std::any_of(anyOf.begin(), anyOf.end(),
                     [form](const std::string& run) { return form.find(run) != form.npos; });
}

// The texts, ascending, of the tokens of the forms, or none when a section is missing.
std::optional<std::vector<std::int64_t>> textsOf(const CorpusIndex& index,
                                                 std::span<const IndexTextRun> runs,
                                                 const EntryForms& forms) {
  std::vector<std::int64_t> texts;
  for (const std::size_t id : forms.ids) {
    const std::optional<std::vector<std::uint32_t>> positions =
        index.positions(Layer::kWordForm, id);
    if (!positions) return std::nullopt;
    std::size_t run = runs.size();  // the run of the last position, none yet
    for (const std::uint32_t position : *positions) {
      if (run < runs.size() && position >= runs[run].first &&
          position - runs[run].first < runs[run].tokens)
        continue;
      const auto after =
          std::upper_bound(runs.begin(), runs.end(), position,
                           [](std::uint64_t p, const IndexTextRun& r) { return p < r.first; });
      if (after == runs.begin()) return std::nullopt;
      run = static_cast<std::size_t>(after - runs.begin()) - 1;
      if (position - runs[run].first >= runs[run].tokens) return std::nullopt;
      texts.push_back(runs[run].text);
    }
  }
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

// Entries whose forms have more tokens than this share of the corpus are not looked up: their
// texts are about every text.
constexpr std::uint64_t kCommonShare = 2;
// At most this many entries are looked up, those with the fewest tokens.
constexpr std::size_t kEntriesLookedUp = 3;

}  // namespace

std::optional<std::vector<std::int64_t>> candidateTexts(const CorpusIndex& index,
                                                        const RequiredRuns& runs) {
  const std::optional<LexiconView> lexicon = index.lexicon(Layer::kWordForm);
  const std::optional<std::span<const IndexTextRun>> textRuns = index.textRuns();
  if (!lexicon || !textRuns || runs.allOf.empty()) return std::nullopt;
  // The runs of removed texts are left out, so the tokens are those of the runs.
  std::uint64_t tokens = 0;
  for (const IndexTextRun& run : *textRuns) tokens += run.tokens;
  std::vector<EntryForms> entries(runs.allOf.size());
  std::string folded;
  for (std::size_t id = 0; id < lexicon->size(); ++id) {
    if (lexicon->isNull(id)) continue;
    std::string_view form = lexicon->form(id);
    if (runs.caseless) {
      folded.clear();
      appendFolded(form, folded);
      form = folded;
    }
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (!holdsAny(form, runs.allOf[e])) continue;
      entries[e].ids.push_back(id);
      entries[e].tokens += static_cast<std::uint64_t>(lexicon->count(id));
    }
  }
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&entries](std::size_t x, std::size_t y) {
    return entries[x].tokens < entries[y].tokens;
  });
  if (entries[order.front()].tokens == 0) return std::vector<std::int64_t>{};
  std::optional<std::vector<std::int64_t>> candidates;
  for (std::size_t k = 0; k < std::min(order.size(), kEntriesLookedUp); ++k) {
    const EntryForms& entry = entries[order[k]];
    if (entry.tokens > tokens / kCommonShare) break;
    std::optional<std::vector<std::int64_t>> texts = textsOf(index, *textRuns, entry);
    if (!texts) return std::nullopt;
    if (!candidates) {
      candidates = std::move(texts);
    } else {
      std::vector<std::int64_t> both;
      std::set_intersection(candidates->begin(), candidates->end(), texts->begin(), texts->end(),
                            std::back_inserter(both));
      candidates = std::move(both);
    }
    if (candidates->empty()) break;
  }
  return candidates;
}

namespace {

StoredText rowOf(const Statement& row) {
  StoredText text;
  text.id = row.columnInt64(0);
  text.path = row.columnText(1);
  if (!row.isNull(2)) text.text = row.columnText(2);
  text.tokens = row.isNull(3) ? 0 : row.columnInt64(3);
  return text;
}

}  // namespace

void forEachSearchedText(sqlite3* db, bool useIndex, std::string_view expression, bool ignoreCase,
                         const std::function<void(const StoredText&)>& visit,
                         const std::function<void(std::int64_t texts)>& onCorpusTexts) {
  const std::optional<RequiredRuns> runs =
      useIndex ? requiredRuns(expression, ignoreCase) : std::nullopt;
  bool read = false;
  if (runs) {
    CorpusIndex::openReading(db, [&](const CorpusIndex& index) {
      const std::optional<std::vector<std::int64_t>> candidates = candidateTexts(index, *runs);
      if (!candidates) return;
      read = true;
      // The index's state is the corpus's in this transaction: its texts need no count.
      if (onCorpusTexts) onCorpusTexts(index.recordedState().texts);
      Statement text(db, "SELECT id, pfad, txt, anz_tokens FROM texte WHERE id=?");
      for (const std::int64_t id : *candidates) {
        text.reset();
        text.bind(1, id);
        if (text.step()) visit(rowOf(text));
      }
    });
  }
  if (read) return;
  if (onCorpusTexts) {
    Statement count(db, "SELECT count(*) FROM texte");
    count.step();
    onCorpusTexts(count.columnInt64(0));
  }
  Statement texts(db, "SELECT id, pfad, txt, anz_tokens FROM texte ORDER BY id");
  while (texts.step()) visit(rowOf(texts));
}

}  // namespace quillory
