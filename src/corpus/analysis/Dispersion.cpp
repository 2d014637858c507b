#include "corpus/analysis/Dispersion.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <new>
#include <numeric>
#include <vector>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/DispersionSums.h"
#include "corpus/analysis/FormTable.h"
#include "corpus/store/Database.h"
#include "corpus/store/Locale.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

// What one entry of a map from a text's id to its place costs: its node and its bucket.
constexpr std::uint64_t kBytesPerPosition = 48;

struct Pair {
  std::uint32_t form;
  std::uint32_t count;
};

// A run of token rows of one text, as the token table delivers them; a text whose rows do not lie
// together has several.
struct Segment {
  std::uint32_t text;  // position in the corpus list
  std::int64_t textId;
  std::int64_t rows = 0;
  std::size_t pairsBegin = 0;
  std::size_t pairsEnd = 0;
};

// What the counting thread builds: every form once, and per segment the count of each form in it.
class SegmentCounter {
 public:
  // positions: the place of each text in the corpus list, by id; a text not in it gets the next
  // place when its first row comes.
  explicit SegmentCounter(std::unordered_map<std::int64_t, std::uint32_t> positions)
      : positions_(std::move(positions)) {}

  void count(const TokenRowBatch& batch) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < batch.rows; ++i) {
      const std::string_view form(batch.bytes.data() + start, batch.ends[i] - start);
      start = batch.ends[i];
      if (!open_ || batch.texts[i] != currentId_) startSegment(batch.texts[i]);
      ++segments.back().rows;
      const std::uint32_t id = formId(form);
      if (inSegment_[id]++ == 0) {
        reserveCharged(touched_, 1);
        touched_.push_back(id);
      }
    }
  }

  void finish() {
    if (open_) closeSegment();
  }

  // Takes over what `later`, finished, counted of the rows after this counter's: its forms get
  // this counter's ids, and a text that is not in the corpus list gets its place here, after those
  // this counter placed. A text whose rows run on across the seam has a segment in each.
  void absorb(const SegmentCounter& later) {
    if (open_) closeSegment();
    std::vector<std::uint32_t> idHere;
    reserveCharged(idHere, later.ids_.size());
    for (std::uint32_t id = 0; id < later.ids_.size(); ++id)
      idHere.push_back(formId(later.ids_.form(id)));
    const std::size_t pairsBefore = pairs.size();
    reserveCharged(pairs, later.pairs.size());
    for (const Pair& pair : later.pairs) pairs.push_back({idHere[pair.form], pair.count});
    reserveCharged(segments, later.segments.size());
    for (Segment segment : later.segments) {
      segment.text = placeOf(segment.textId);
      segment.pairsBegin += pairsBefore;
      segment.pairsEnd += pairsBefore;
      segments.push_back(segment);
    }
  }

  const FormTable& forms() const { return ids_; }
  FormTable takeForms() { return std::move(ids_); }
  std::vector<Segment> segments;
  std::vector<Pair> pairs;

 private:
  std::uint32_t formId(std::string_view form) {
    const std::uint32_t id = ids_.idOf(form);
    if (id == inSegment_.size()) {
      reserveCharged(inSegment_, 1);
      inSegment_.push_back(0);
    }
    return id;
  }

  // The place of a text in the corpus list; the next one for a text that is not in it.
  std::uint32_t placeOf(std::int64_t textId) {
    if (const auto found = positions_.find(textId); found != positions_.end()) return found->second;
    chargeAnalysisMemory(kBytesPerPosition);
    const auto place = static_cast<std::uint32_t>(positions_.size());
    positions_.emplace(textId, place);
    return place;
  }

  void startSegment(std::int64_t textId) {
    if (open_) closeSegment();
    const std::uint32_t place = placeOf(textId);
    reserveCharged(segments, 1);
    segments.push_back({place, textId, 0, pairs.size(), pairs.size()});
    currentId_ = textId;
    open_ = true;
  }

  void closeSegment() {
    reserveCharged(pairs, touched_.size());
    for (const std::uint32_t id : touched_) {
      pairs.push_back({id, inSegment_[id]});
      inSegment_[id] = 0;
    }
    touched_.clear();
    segments.back().pairsEnd = pairs.size();
  }

  std::unordered_map<std::int64_t, std::uint32_t> positions_;
  FormTable ids_;
  std::vector<std::uint32_t> inSegment_;
  std::vector<std::uint32_t> touched_;
  std::int64_t currentId_ = 0;
  bool open_ = false;
};

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using RawStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

RawStatement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
    throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  return RawStatement(raw);
}

// Counts the rows (wort, txt_id) of `rows`, a statement of db, in counter, finished then.
void readRows(sqlite3* db, sqlite3_stmt* rows, SegmentCounter& counter, ReadSteps& steps,
              bool reporting) {
  readRowBatches(db, rows, steps, reporting,
                 [&counter](const TokenRowBatch& batch) { counter.count(batch); });
  counter.finish();
}

}  // namespace

std::unordered_map<std::int64_t, std::uint32_t> listPositions(sqlite3* db) {
  std::unordered_map<std::int64_t, std::uint32_t> positions;
  const RawStatement texts = prepare(db, "SELECT id FROM texte ORDER BY pfad");
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(texts.get())) == SQLITE_ROW) {
    chargeAnalysisMemory(kBytesPerPosition);
    positions.emplace(sqlite3_column_int64(texts.get(), 0),
                      static_cast<std::uint32_t>(positions.size()));
  }
  if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  return positions;
}

const DispersionMeasures* DispersionTable::find(std::string_view form) const {
  const std::optional<std::uint32_t> id = forms_.find(form);
  return id ? &measures_[*id] : nullptr;
}

DispersionTable DispersionTable::measured(Korpus& korpus, const DispersionOptions& options,
                                          Progress* progress) {
  sqlite3* db = korpus.db;
  TokenRowScan scan(db, "wort, txt_id", progress);
  std::unordered_map<std::int64_t, std::uint32_t> positions = listPositions(db);
  if (progress) progress->setMaximum(scan.largestRowId() / TokenRowBatch::kRows + 1);
  const auto readInto = [&scan](SegmentCounter& counter) {
    return [&scan, &counter](sqlite3* db, sqlite3_stmt* rows, bool reporting) {
      readRows(db, rows, counter, scan.steps(), reporting);
    };
  };
  chargeAnalysisMemory(positions.size() * kBytesPerPosition);  // the copy for the first half
  SegmentCounter counter(positions);
  if (scan.splits()) {
    SegmentCounter later(std::move(positions));
    scan.readInHalves(readInto(counter), readInto(later));
    counter.absorb(later);
  } else {
    scan.readAll(readInto(counter));
  }
  for (std::uint32_t id = 0; id < counter.forms().size(); ++id)
    TokenRowRules::checkForm(counter.forms().form(id));

  // Forms as measured: each stored form's folded form, or itself.
  const bool folding = options.formCase == FormCase::kFolded;
  const FormTable& stored = counter.forms();
  chargeAnalysisMemory(stored.size() * sizeof(std::uint32_t));
  std::vector<std::uint32_t> measuredAs(stored.size());
  FormTable folded;
  if (folding) {
    std::string lowered;
    for (std::uint32_t i = 0; i < stored.size(); ++i) {
      lowerCase(stored.form(i), lowered);
      measuredAs[i] = folded.idOf(lowered);
    }
  } else {
    std::iota(measuredAs.begin(), measuredAs.end(), 0u);
  }
  const std::size_t formCount = folding ? folded.size() : stored.size();
  // The sums by form, and the segments' copy in the sort.
  chargeAnalysisMemory(formCount * DispersionSums::kBytesPerForm +
                       counter.segments.size() * sizeof(Segment));
  std::vector<std::int64_t> frequency(formCount, 0);
  for (const Pair& pair : counter.pairs) frequency[measuredAs[pair.form]] += pair.count;

  // The segments of each text together, texts in the order of the corpus list.
  std::vector<Segment>& segments = counter.segments;
  std::stable_sort(segments.begin(), segments.end(),
                   [](const Segment& x, const Segment& y) { return x.text < y.text; });
  DispersionTable table;
  table.formCase_ = options.formCase;
  for (const Segment& segment : segments) table.tokens_ += segment.rows;
  DispersionSums sums(std::move(frequency), table.tokens_);
  for (std::size_t s = 0; s < segments.size();) {
    std::int64_t rows = 0;
    std::size_t e = s;
    for (; e < segments.size() && segments[e].text == segments[s].text; ++e) {
      rows += segments[e].rows;
      for (std::size_t p = segments[e].pairsBegin; p < segments[e].pairsEnd; ++p)
        sums.count(measuredAs[counter.pairs[p].form], counter.pairs[p].count);
    }
    sums.endText(rows);
    s = e;
  }
  table.texts_ = sums.texts();
  table.measures_ = sums.measures();
  table.forms_ = folding ? std::move(folded) : counter.takeForms();
  if (progress) progress->reset();
  return table;
}

DispersionTable computeDispersion(Korpus& korpus, const DispersionOptions& options,
                                  Progress* progress) {
  if (!korpus.db) throw Error("No corpus is open.");
  const std::string analysis = "The dispersion measures";
  MemoryAccount account(korpus.memoryLimit, analysis);
  const MemoryAccount::Scope scope(&account);
  try {
    std::optional<DispersionTable> indexed = DispersionTable::fromIndex(korpus, options, progress);
    DispersionTable table =
        indexed ? std::move(*indexed) : DispersionTable::measured(korpus, options, progress);
    table.memoryLimit_ = korpus.memoryLimit;
    return table;
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(analysis);
  }
}

std::vector<FreqEntry> frequencyListOf(const DispersionTable& table, FreqOrder order,
                                       const std::string& filter, std::int64_t min,
                                       std::int64_t max) {
  const std::string analysis = "The frequency list";
  MemoryAccount account(table.memoryLimit(), analysis);
  const MemoryAccount::Scope scope(&account);
  try {
    WordCounts counts(collationLocaleFromEnvironment());
    table.forEach([&counts](std::string_view form, const DispersionMeasures& measures) {
      counts.add(form, measures.frequency);
    });
    std::string foldedFilter = filter;
    if (table.formCase() == FormCase::kFolded) lowerCase(filter, foldedFilter);
    // The forms are folded already when they should be: listed as they are.
    return counts.list(order, false, foldedFilter, min, max);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(analysis);
  }
}

}  // namespace quillory
