// The dispersion measures from a valid corpus index: the texts' runs of tokens and the id stream,
// one linear pass over the mapped ids, counted as the read of the token rows counts them.
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/analysis/DispersionSums.h"
#include "corpus/analysis/FormTable.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

constexpr std::uint32_t kNoForm = std::numeric_limits<std::uint32_t>::max();

// The tokens between two reports of progress (as many as a batch of token rows).
constexpr std::uint64_t kTokensPerStep = TokenRowBatch::kRows;

// The measured form of each word form of the index: the form as stored or its lower case, the
// NULL form measured as the empty one (as a read of the rows counts it).
struct MeasuredForms {
  FormTable forms;
  std::vector<std::uint32_t> of;  // by word-form id; kNoForm for one of count 0

  // Fills `of` from the layer's lexicon and, for the lower-case layer, the map to it; false when
  // they do not fit together.
  bool fill(const LexiconView& wordForms, const LexiconView& layer,
            const std::span<const std::uint32_t>* layerOf) {
    if (layerOf && layerOf->size() != wordForms.size()) return false;
    for (std::size_t id = 0; id < wordForms.size(); ++id)
      TokenRowRules::checkForm(wordForms.form(id));
    chargeAnalysisMemory((wordForms.size() + layer.size()) * sizeof(std::uint32_t));
    std::vector<std::uint32_t> inTable(layer.size(), kNoForm);
    of.resize(wordForms.size());
    for (std::size_t id = 0; id < wordForms.size(); ++id) {
      if (wordForms.count(id) == 0) {  // a form only of removed texts
        of[id] = kNoForm;
        continue;
      }
      const std::uint32_t inLayer = layerOf ? (*layerOf)[id] : static_cast<std::uint32_t>(id);
      if (inLayer >= layer.size()) return false;
      if (inTable[inLayer] == kNoForm) inTable[inLayer] = forms.idOf(layer.form(inLayer));
      of[id] = inTable[inLayer];
    }
    return true;
  }
};

}  // namespace

std::optional<DispersionTable> DispersionTable::fromIndex(Korpus& korpus,
                                                          const DispersionOptions& options,
                                                          Progress* progress) {
  if (!korpus.indexUsable()) return std::nullopt;
  sqlite3* db = korpus.db;
  std::unordered_map<std::int64_t, std::uint32_t> positions;
  const CorpusIndex::Opened opened =
      CorpusIndex::open(db, [&positions, db] { positions = listPositions(db); });
  if (!opened.index) return std::nullopt;
  const CorpusIndex& index = *opened.index;
  const std::optional<std::span<const IndexTextRun>> runs = index.textRuns();
  const std::optional<LexiconView> wordForms = index.lexicon(Layer::kWordForm);
  if (!runs || !wordForms) return std::nullopt;
  std::uint64_t tokens = 0;
  for (const IndexTextRun& run : *runs) tokens += run.tokens;

  const bool folding = options.formCase == FormCase::kFolded;
  MeasuredForms measured;
  if (folding) {
    const std::optional<LexiconView> lowerCase = index.lexicon(Layer::kLowerCase);
    const std::optional<std::span<const std::uint32_t>> lowerCaseOf =
        index.layerMap(Layer::kLowerCase);
    if (!lowerCase || !lowerCaseOf || !measured.fill(*wordForms, *lowerCase, &*lowerCaseOf))
      return std::nullopt;
  } else if (!measured.fill(*wordForms, *wordForms, nullptr)) {
    return std::nullopt;
  }
  const std::size_t formCount = measured.forms.size();

  // The runs of each text together, texts in the order of the corpus list; a run of a text that
  // is not in it means an index that does not fit the texts, and the rows are read instead.
  chargeAnalysisMemory(formCount * DispersionSums::kBytesPerForm +
                       runs->size() * 2 * sizeof(std::uint32_t));
  std::vector<std::uint32_t> placeOfRun(runs->size());
  for (std::size_t r = 0; r < runs->size(); ++r) {
    const auto found = positions.find((*runs)[r].text);
    if (found == positions.end()) return std::nullopt;
    placeOfRun[r] = found->second;
  }
  std::vector<std::uint32_t> order(runs->size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&placeOfRun](std::uint32_t x, std::uint32_t y) {
    return placeOfRun[x] < placeOfRun[y];
  });

  std::vector<std::int64_t> frequency(formCount, 0);
  for (std::size_t id = 0; id < wordForms->size(); ++id) {
    if (measured.of[id] != kNoForm) frequency[measured.of[id]] += wordForms->count(id);
  }
  DispersionTable table;
  table.formCase_ = options.formCase;
  table.tokens_ = static_cast<std::int64_t>(tokens);
  DispersionSums sums(std::move(frequency), table.tokens_);
  if (progress) progress->setMaximum(static_cast<std::int64_t>(tokens / kTokensPerStep + 1));
  const std::size_t lexiconSize = wordForms->size();
  std::uint64_t sinceStep = 0;
  for (std::size_t o = 0; o < order.size();) {
    const std::uint32_t place = placeOfRun[order[o]];
    std::int64_t rows = 0;
    for (; o < order.size() && placeOfRun[order[o]] == place; ++o) {
      const IndexTextRun& run = (*runs)[order[o]];
      const std::optional<std::span<const std::uint32_t>> runIds = index.runIds(run);
      if (!runIds) return std::nullopt;
      const std::uint32_t* stream = runIds->data();
      rows += static_cast<std::int64_t>(run.tokens);
      // In stretches of kTokensPerStep tokens, each followed by a look at Stop and a step, so
      // that a long text stops as soon as one read of its rows would.
      for (std::uint64_t t = run.first, end = run.first + run.tokens; t < end;) {
        const std::uint64_t stretchEnd = std::min(end, t + (kTokensPerStep - sinceStep));
        sinceStep += stretchEnd - t;
        for (; t < stretchEnd; ++t) {
          if (stream[t - run.first] >= lexiconSize || measured.of[stream[t - run.first]] == kNoForm)
            return std::nullopt;
          sums.count(measured.of[stream[t - run.first]], 1);
        }
        if (sinceStep == kTokensPerStep) {
          throwIfStopRequested(progress, "The analysis");
          if (progress) progress->step();
          sinceStep = 0;
        }
      }
    }
    sums.endText(rows);
  }
  throwIfStopRequested(progress, "The analysis");  // a stop during the last stretch
  table.texts_ = sums.texts();
  table.measures_ = sums.measures();
  table.forms_ = std::move(measured.forms);
  if (progress) progress->reset();
  return table;
}

}  // namespace quillory
