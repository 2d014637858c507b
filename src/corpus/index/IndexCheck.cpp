/*
 * Compares an opened index with content derived afresh from the token rows, part by part. The two
 * sides may number their forms differently, so for each layer a table from index id to row id is
 * made first; the comparisons of the lexicons, the id stream and the lower-case map go through it.
 * The positions are instead checked against the index's own id stream and counts. A part that
 * fails adds its sentence to the report and the next one is still checked, so each comparison
 * guards its own bounds and does not rely on an earlier one having passed.
 */
#include "corpus/index/IndexCheck.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "base/MemoryLimit.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/IndexContent.h"
#include "corpus/index/Postings.h"

namespace quillory {
namespace {

std::string layerName(Layer layer) {
  return layer == Layer::kWordForm ? "the word forms" : "the lower-case forms";
}

// The id in lexicon (of the rows) of each form of the index's view of a layer; kNone for a form
// of count 0 (of removed texts only) and for one the rows do not have.
constexpr std::uint32_t kNone = UINT32_MAX;

std::vector<std::uint32_t> idsInRows(const LexiconView& view, const LayerLexicon& lexicon) {
  std::vector<std::uint32_t> inRows(view.size(), kNone);
  // The search starts past the NULL form, which is held as "" and would otherwise match the empty
  // form. With the forms NULL, "" and "a", the empty form gets id 1 and "a" gets 2, as ids count
  // from the start of the vector.
  const auto begin = lexicon.forms.begin() + (lexicon.hasNull ? 1 : 0);
  for (std::size_t id = 0; id < view.size(); ++id) {
    if (view.count(id) == 0) continue;
    if (view.isNull(id)) {
      if (lexicon.hasNull) inRows[id] = 0;
      continue;
    }
    const auto found = std::lower_bound(begin, lexicon.forms.end(), view.form(id));
    if (found != lexicon.forms.end() && *found == view.form(id))
      inRows[id] = static_cast<std::uint32_t>(found - lexicon.forms.begin());
  }
  return inRows;
}

// Whether the index's forms of a layer with a count are exactly the rows' forms, each once, with
// the same count.
bool sameLexicon(const LexiconView& view, const LayerLexicon& lexicon,
                 const std::vector<std::uint32_t>& inRows) {
  std::vector<bool> met(lexicon.forms.size(), false);
  std::size_t counted = 0;
  for (std::size_t id = 0; id < view.size(); ++id) {
    if (view.count(id) < 0) return false;
    if (view.count(id) == 0) continue;
    const std::uint32_t other = inRows[id];
    // Two index ids with the same bytes would reach the same form of the rows; the second finds it
    // met and fails. kNone is tested first because it is no index into met.
    if (other == kNone || met[other] || view.count(id) != lexicon.counts[other]) return false;
    met[other] = true;
    ++counted;
  }
  // Each id counted has marked a different form, so equal numbers mean that no form of the rows is
  // missing: 2 matched of 3 fails.
  return counted == lexicon.forms.size();
}

// Whether the runs of the texts the index holds and their ids are those of the rows, run by run.
bool sameTexts(const CorpusIndex& index, const std::span<const IndexTextRun>& runs,
               const IndexContent& content) {
  if (runs.size() != content.texts.size()) return false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The first token of a run is not compared: the index keeps the token numbers of removed texts
    // and the rows do not, so the two may rightly differ.
    if (runs[i].text != content.texts[i].text || runs[i].tokens != content.texts[i].tokens)
      return false;
  }
  // The rows' ends recorded for each run.
  std::size_t i = 0;
  // Walks the removed runs beside the runs of all segments, both in token order. With runs
  // starting at 0, 5 and 9 and a removed one at 5, the run at 9 is compared with the second text
  // of the rows.
  std::size_t r = 0;
  const std::span<const IndexTextRun> removed = index.removedRuns();
  for (std::size_t s = 0; s < index.segmentCount(); ++s) {
    const auto rows = index.runRows(s);
    if (!rows) return false;
    for (const CorpusIndex::RunRows& run : *rows) {
      if (r < removed.size() && removed[r].first == run.run.first) {
        ++r;
        continue;
      }
      if (i >= content.texts.size() || run.firstRow != content.texts[i].firstRow ||
          run.lastRow != content.texts[i].lastRow)
        return false;
      ++i;
    }
  }
  // Texts of the rows left over here are missing from the segments.
  return i == content.texts.size();
}

// Translates each index id to the rows' id before comparing: where inRows[7] is 3, a token with id
// 7 passes only if the rows have form 3 there. A form the rows lack gives kNone, which no token of
// the rows has.
bool sameIds(const CorpusIndex& index, const std::span<const IndexTextRun>& runs,
             const IndexContent& content, const std::vector<std::uint32_t>& inRows) {
  // Tested here too, since this runs even when the tables of texts differ, and the loop uses i for
  // both.
  if (runs.size() != content.texts.size()) return false;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto ids = index.runIds(runs[i]);
    if (!ids || ids->size() != content.texts[i].tokens) return false;
    const std::uint32_t* expected = content.ids.data() + content.texts[i].first;
    for (std::size_t t = 0; t < ids->size(); ++t) {
      if ((*ids)[t] >= inRows.size() || inRows[(*ids)[t]] != expected[t]) return false;
    }
  }
  return true;
}

// Whether each segment's positions of the word forms are readable, and all of a form's together
// as many as its count, increasing, each a token of that form in a text the index holds. As the
// counts add up to the tokens, no position can then be missing.
bool soundPostings(const CorpusIndex& index, const LexiconView& view,
                   const std::span<const IndexTextRun>& runs) {
  // The segments' streams joined in order, so that a place in the vector is the token's number
  // across the whole index, as the positions give it.
  std::vector<std::uint32_t> idAt;
  for (std::size_t s = 0; s < index.segmentCount(); ++s) {
    const auto ids = index.ids(SectionKind::kIdStream, Layer::kWordForm, s);
    if (!ids) return false;
    idAt.insert(idAt.end(), ids->begin(), ids->end());
  }
  std::vector<bool> held(idAt.size(), false);
  for (const IndexTextRun& run : runs) {
    // The second bound keeps a run that reaches past the stream from marking outside held.
    for (std::uint64_t t = run.first; t < run.first + run.tokens && t < held.size(); ++t)
      held[t] = true;
  }
  for (std::size_t id = 0; id < view.size(); ++id) {
    const std::optional<std::vector<std::uint32_t>> positions =
        index.positions(Layer::kWordForm, id);
    if (!positions || static_cast<std::int64_t>(positions->size()) != view.count(id)) return false;
    for (std::size_t i = 0; i < positions->size(); ++i) {
      const std::uint32_t position = (*positions)[i];
      // The range test must come first, as the position then indexes idAt and held. The last test
      // wants a strict increase, so a repeated position fails too: 4, 9, 9 stops at the second 9.
      if (position >= idAt.size() || idAt[position] != id || !held[position] ||
          (i > 0 && position <= (*positions)[i - 1]))
        return false;
    }
  }
  return true;
}

// Reaches the rows' lower-case id by two ways that must agree: if word form 5 is form 2 of the
// rows and maps to lower-case form 4, lowerInRows[4] must equal lowerCaseOf[2].
bool sameLayerMap(const CorpusIndex& index, const LexiconView& wordForms,
                  const std::vector<std::uint32_t>& wordInRows,
                  const std::vector<std::uint32_t>& lowerInRows, const IndexContent& content) {
  const auto map = index.layerMap(Layer::kLowerCase);
  if (!map || map->size() != wordForms.size()) return false;
  for (std::size_t id = 0; id < map->size(); ++id) {
    // A form without a match has nothing to be compared with; if it has a count, sameLexicon
    // already fails on it.
    if (wordInRows[id] == kNone) continue;
    if ((*map)[id] >= lowerInRows.size() ||
        lowerInRows[(*map)[id]] != content.lowerCaseOf[wordInRows[id]])
      return false;
  }
  return true;
}

}  // namespace

IndexCheckReport checkCorpusIndex(sqlite3* db, Progress* progress, std::uint64_t memoryLimit) {
  IndexCheckReport report;
  CorpusIndex::Opened opened = CorpusIndex::open(db);
  report.folder = opened.folder.string();
  switch (opened.status) {
    case IndexStatus::kNone:
    // The verdict stays kNone: a stale index describes another state, so differences from the
    // present rows would prove nothing.
    case IndexStatus::kStale:
      return report;
    case IndexStatus::kUnreliable:
      // Without a folder there is no index to report on, and the verdict stays kNone.
      if (!opened.folder.empty()) report.verdict = IndexCheckReport::Verdict::kUnreliable;
      return report;
    case IndexStatus::kDamaged:
      report.verdict = IndexCheckReport::Verdict::kDamaged;
      report.problems.push_back("Its files are damaged, incomplete or of another format.");
      return report;
    case IndexStatus::kValid:
      break;
  }
  MemoryAccount account(memoryLimit, "The check of the corpus index");
  // Set before the read, so that the read's charge goes to this account.
  const MemoryAccount::Scope scope(&account);
  const IndexContent content = readIndexContent(db, progress);
  // Another program's commit since the index was found makes it one of another state.
  if (content.state != opened.state) return {IndexCheckReport::Verdict::kNone, report.folder, {}};
  const CorpusIndex& index = *opened.index;
  std::vector<std::string>& problems = report.problems;
  if (!index.everyBlockSound()) problems.push_back("Some of its bytes fail their checksums.");
  const std::optional<std::span<const IndexTextRun>> runs = index.textRuns();
  if (!runs || !sameTexts(index, *runs, content))
    problems.push_back("Its table of texts differs from the token rows.");
  // One table per layer, at the layer's number: 0 for the word forms, 1 for the lower case. A
  // table stays empty when its lexicon cannot be read; the tests below then stop at the missing
  // view.
  std::vector<std::uint32_t> inRows[2];
  const std::optional<LexiconView> wordForms = index.lexicon(Layer::kWordForm);
  const std::optional<LexiconView> lowerForms = index.lexicon(Layer::kLowerCase);
  for (const auto& [layer, view, lexicon] :
       {std::tuple{Layer::kWordForm, &wordForms, &content.wordForms},
        std::tuple{Layer::kLowerCase, &lowerForms, &content.lowerCase}}) {
    std::vector<std::uint32_t>& ids = inRows[static_cast<std::size_t>(layer)];
    if (*view) ids = idsInRows(**view, *lexicon);
    if (!*view || !sameLexicon(**view, *lexicon, ids))
      problems.push_back("Its lexicon of " + layerName(layer) + " differs from the token rows.");
  }
  if (!runs || !wordForms || !sameIds(index, *runs, content, inRows[0]))
    problems.push_back("Its stream of form ids differs from the token rows.");
  if (!runs || !wordForms || !soundPostings(index, *wordForms, *runs))
    problems.push_back("Its positions of the word forms are damaged.");
  if (!wordForms || !lowerForms || !sameLayerMap(index, *wordForms, inRows[0], inRows[1], content))
    problems.push_back("Its map of the lower-case forms differs from the token rows.");
  report.verdict =
      problems.empty() ? IndexCheckReport::Verdict::kSound : IndexCheckReport::Verdict::kDamaged;
  return report;
}

}  // namespace quillory
