#include "corpus/index/IndexCheck.h"

#include <cstring>
#include <optional>

#include "base/MemoryLimit.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/IndexContent.h"
#include "corpus/index/Postings.h"

namespace quillory {
namespace {

std::uint64_t numberAt(const char* at) {
  std::uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::string layerName(Layer layer) {
  return layer == Layer::kWordForm ? "the word forms" : "the lower-case forms";
}

// Whether view holds exactly the forms and counts of lexicon.
bool sameLexicon(const LexiconView& view, const LayerLexicon& lexicon) {
  if (view.size() != lexicon.forms.size() || (view.size() > 0 && view.isNull(0) != lexicon.hasNull))
    return false;
  for (std::size_t id = 0; id < view.size(); ++id) {
    if (view.form(id) != lexicon.forms[id] || view.count(id) != lexicon.counts[id]) return false;
  }
  return true;
}

bool sameTexts(std::optional<std::string_view> bytes, const std::vector<TextRun>& texts) {
  if (!bytes || bytes->size() != 8 + 24 * texts.size() || numberAt(bytes->data()) != texts.size())
    return false;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const char* at = bytes->data() + 8 + 24 * i;
    const TextRun run{static_cast<std::int64_t>(numberAt(at)), numberAt(at + 8), numberAt(at + 16)};
    if (!(run == texts[i])) return false;
  }
  return true;
}

bool sameIds(std::optional<std::span<const std::uint32_t>> ids,
             const std::vector<std::uint32_t>& expected) {
  return ids && ids->size() == expected.size() &&
         std::equal(ids->begin(), ids->end(), expected.begin());
}

// Whether the postings hold for every word form exactly the positions of its tokens in ids (the
// id stream, already found equal to the rows'): its count of distinct increasing positions
// (Postings.h), each a token of that form. As the counts add up to the tokens, no position can
// then be missing.
bool soundPostings(const CorpusIndex& index, const LayerLexicon& lexicon,
                   const std::vector<std::uint32_t>& ids) {
  const auto bytes = index.section(SectionKind::kPostings, Layer::kWordForm);
  const std::optional<PostingsView> postings =
      bytes ? PostingsView::of(*bytes) : std::optional<PostingsView>();
  if (!postings || postings->size() != lexicon.forms.size()) return false;
  std::vector<std::uint32_t> positions;
  for (std::size_t id = 0; id < lexicon.forms.size(); ++id) {
    positions.clear();
    if (!postings->appendPositions(id, static_cast<std::uint64_t>(lexicon.counts[id]), positions))
      return false;
    for (const std::uint32_t position : positions) {
      if (position >= ids.size() || ids[position] != id) return false;
    }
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
    case IndexStatus::kStale:
      return report;
    case IndexStatus::kUnreliable:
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
  const MemoryAccount::Scope scope(&account);
  const IndexContent content = readIndexContent(db, progress);
  // Another program's commit since the index was found makes it one of another state.
  if (content.state != opened.state) return {IndexCheckReport::Verdict::kNone, report.folder, {}};
  const CorpusIndex& index = *opened.index;
  std::vector<std::string>& problems = report.problems;
  if (!sameTexts(index.section(SectionKind::kTexts, Layer::kWordForm), content.texts))
    problems.push_back("Its table of texts differs from the token rows.");
  for (const auto& [layer, lexicon] : {std::pair{Layer::kWordForm, &content.wordForms},
                                       std::pair{Layer::kLowerCase, &content.lowerCase}}) {
    const std::optional<LexiconView> view = index.lexicon(layer);
    if (!view || !sameLexicon(*view, *lexicon))
      problems.push_back("Its lexicon of " + layerName(layer) + " differs from the token rows.");
  }
  if (!sameIds(index.ids(SectionKind::kIdStream, Layer::kWordForm), content.ids))
    problems.push_back("Its stream of form ids differs from the token rows.");
  if (!soundPostings(index, content.wordForms, content.ids))
    problems.push_back("Its positions of the word forms are damaged.");
  if (!sameIds(index.ids(SectionKind::kLayerMap, Layer::kLowerCase), content.lowerCaseOf))
    problems.push_back("Its map of the lower-case forms differs from the token rows.");
  report.verdict =
      problems.empty() ? IndexCheckReport::Verdict::kSound : IndexCheckReport::Verdict::kDamaged;
  return report;
}

}  // namespace quillory
