#include "corpus/index/IndexUpdate.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/CorpusState.h"
#include "corpus/index/FolderLock.h"
#include "corpus/index/IndexBuild.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/Manifest.h"
#include "corpus/index/SegmentContent.h"
#include "corpus/store/Database.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

constexpr const char* kTheIndex = "The corpus index";
constexpr std::size_t kRowsPerStep = TokenRowBatch::kRows;

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  }
  return {raw, sqlite3_finalize};
}

// Steps statement; false at its end. Throws DatabaseError when the read fails.
bool step(sqlite3* db, sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  return false;
}

std::optional<std::string_view> formOf(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (!text) return std::nullopt;
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

struct FormHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view form) const {
    return std::hash<std::string_view>{}(form);
  }
};

// Distinct forms, numbered in the order met; then, for those a new segment brings, in the order
// of their bytes (the NULL form first) from the first id free in the layer.
class NewForms {
 public:
  std::uint32_t localOf(std::optional<std::string_view> form) {
    if (!form) {
      if (!null_) {
        null_ = static_cast<std::uint32_t>(forms_.size());
        forms_.push_back(nullptr);
      }
      return *null_;
    }
    if (const auto found = locals_.find(*form); found != locals_.end()) return found->second;
    TokenRowRules::checkForm(*form);
    const auto place =
        locals_.emplace(std::string(*form), static_cast<std::uint32_t>(forms_.size())).first;
    forms_.push_back(&place->first);
    return place->second;
  }
  // Orders the forms into lexicon (counts 0) and returns the id of each local one.
  std::vector<std::uint32_t> order(std::uint64_t firstId, LayerLexicon& lexicon) const {
    std::vector<std::uint32_t> byBytes(forms_.size());
    std::iota(byBytes.begin(), byBytes.end(), 0u);
    std::sort(byBytes.begin(), byBytes.end(), [this](std::uint32_t a, std::uint32_t b) {
      if (!forms_[a] || !forms_[b]) return !forms_[a] && forms_[b];
      return *forms_[a] < *forms_[b];
    });
    std::vector<std::uint32_t> idOf(forms_.size());
    lexicon.hasNull = null_.has_value();
    for (std::size_t rank = 0; rank < byBytes.size(); ++rank) {
      idOf[byBytes[rank]] = static_cast<std::uint32_t>(firstId + rank);
      lexicon.forms.push_back(forms_[byBytes[rank]] ? *forms_[byBytes[rank]] : std::string());
    }
    lexicon.counts.assign(forms_.size(), 0);
    return idOf;
  }
  std::size_t size() const { return forms_.size(); }
  const std::string* form(std::uint32_t local) const { return forms_[local]; }

 private:
  std::unordered_map<std::string, std::uint32_t, FormHash, std::equal_to<>> locals_;
  std::vector<const std::string*> forms_;
  std::optional<std::uint32_t> null_;
};

// The id in layer of each form of met (by its number there); none for a form the index lacks.
std::vector<std::optional<std::size_t>> idsIn(const CorpusIndex& index, Layer layer,
                                              const NewForms& met) {
  std::vector<std::uint32_t> named;
  std::vector<std::optional<std::size_t>> ids(met.size());
  for (std::uint32_t local = 0; local < met.size(); ++local) {
    if (met.form(local))
      named.push_back(local);
    else
      ids[local] = index.findForm(layer, std::nullopt);
  }
  std::sort(named.begin(), named.end(),
            [&met](std::uint32_t a, std::uint32_t b) { return *met.form(a) < *met.form(b); });
  std::vector<std::string_view> sorted;
  sorted.reserve(named.size());
  for (const std::uint32_t local : named) sorted.emplace_back(*met.form(local));
  const std::vector<std::optional<std::size_t>> found = index.findForms(layer, sorted);
  for (std::size_t i = 0; i < named.size(); ++i) ids[named[i]] = found[i];
  return ids;
}

std::optional<std::string_view> formOf(const NewForms& forms, std::uint32_t local) {
  const std::string* form = forms.form(local);
  if (!form) return std::nullopt;
  return std::string_view(*form);
}

// Counts a segment's tokens of each form of a layer: older ones apart from new ones.
void countForms(const std::vector<std::uint32_t>& ids, std::uint64_t firstNew, LayerLexicon& fresh,
                OlderForms& older) {
  std::vector<std::uint32_t> olderIds;
  for (const std::uint32_t id : ids) {
    if (id >= firstNew)
      ++fresh.counts[id - firstNew];
    else
      olderIds.push_back(id);
  }
  std::sort(olderIds.begin(), olderIds.end());
  for (std::size_t i = 0; i < olderIds.size(); ++i) {
    if (i == 0 || olderIds[i] != olderIds[i - 1]) {
      older.ids.push_back(olderIds[i]);
      older.counts.push_back(0);
    }
    ++older.counts.back();
  }
}

// What an update does: the texts removed since, the segment of the rows added since.
struct CatchUp {
  std::vector<RemovedRun> removed;  // newly, in token order
  std::optional<SegmentContent> appended;
};

// Whether the rows of run of text in db are exactly those the index holds for it.
bool sameRows(sqlite3* db, const CorpusIndex& index, const CorpusIndex::RunRows& rows) {
  const std::optional<std::span<const std::uint32_t>> ids = index.uncheckedRunIds(rows.run);
  if (!ids) return false;
  const Statement read =
      prepare(db, "SELECT wort, txt_id, id FROM wortliste WHERE id >= ? AND id <= ? ORDER BY id");
  sqlite3_bind_int64(read.get(), 1, rows.firstRow);
  sqlite3_bind_int64(read.get(), 2, rows.lastRow);
  NewForms met;
  std::vector<std::uint32_t> tokens;
  std::int64_t lastRow = 0;
  while (step(db, read.get())) {
    if (tokens.size() >= ids->size() || sqlite3_column_int64(read.get(), 1) != rows.run.text)
      return false;
    tokens.push_back(met.localOf(formOf(read.get(), 0)));
    lastRow = sqlite3_column_int64(read.get(), 2);
  }
  if (tokens.size() != ids->size() || lastRow != rows.lastRow) return false;
  const std::vector<std::optional<std::size_t>> known = idsIn(index, Layer::kWordForm, met);
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    if (known[tokens[t]] != (*ids)[t]) return false;
  }
  return true;
}

// The ids of the texts, read from SQLite's index of pfad where there is one: a read of the table
// itself reads a page for every text.
Statement textIds(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id FROM texte INDEXED BY sqlite_autoindex_texte_1", -1, &raw,
                         nullptr) == SQLITE_OK)
    return {raw, sqlite3_finalize};
  sqlite3_finalize(raw);
  return prepare(db, "SELECT id FROM texte");
}

bool anyRowIn(sqlite3* db, std::int64_t first, std::int64_t last) {
  const Statement read = prepare(db, "SELECT 1 FROM wortliste WHERE id >= ? AND id <= ? LIMIT 1");
  sqlite3_bind_int64(read.get(), 1, first);
  sqlite3_bind_int64(read.get(), 2, last);
  return step(db, read.get());
}

// Reads the rows after lastRow into appended, a new segment after the index's tokens and forms
// (none when there are no such rows); false when a row belongs to a text that isNew refuses (one
// the index holds, or none: a damaged corpus, which a build reports).
bool readAppended(sqlite3* db, const CorpusIndex& index,
                  const std::function<bool(std::int64_t)>& isNew, std::int64_t lastRow,
                  Progress* progress, std::optional<SegmentContent>& appended) {
  const SegmentPlace& last = index.place(index.segmentCount() - 1);
  SegmentContent& content = appended.emplace();
  SegmentPlace& place = content.place;
  place.firstToken = last.firstToken + last.tokens;
  place.firstForm[0] = index.formCount(Layer::kWordForm);
  place.firstForm[1] = index.formCount(Layer::kLowerCase);

  // The rows, with their forms numbered as met.
  NewForms met;
  std::vector<std::uint32_t> tokens;
  const Statement read =
      prepare(db, "SELECT wort, txt_id, id FROM wortliste WHERE id > ? ORDER BY id");
  sqlite3_bind_int64(read.get(), 1, lastRow);
  while (step(db, read.get())) {
    const std::int64_t text = sqlite3_column_int64(read.get(), 1);
    const std::int64_t row = sqlite3_column_int64(read.get(), 2);
    if (!isNew(text)) return false;
    tokens.push_back(met.localOf(formOf(read.get(), 0)));
    if (place.firstToken + tokens.size() > UINT32_MAX)
      throw Error("The corpus has too many tokens to index (4,294,967,295 at most).");
    std::vector<TextRun>& runs = content.texts;
    if (runs.empty() || runs.back().text != text)
      runs.push_back({text, place.firstToken + tokens.size() - 1, 0, row, row});
    ++runs.back().tokens;
    runs.back().lastRow = row;
    if (tokens.size() % kRowsPerStep == 0) throwIfStopRequested(progress, kTheIndex);
  }
  if (tokens.empty()) {
    appended.reset();
    return true;
  }
  place.tokens = tokens.size();

  // The word forms: those of the index by its ids, new ones numbered by their bytes after them
  // (kNew marks the number of a new one among the new ones).
  constexpr std::uint32_t kNew = 0x80000000u;
  const std::vector<std::optional<std::size_t>> known = idsIn(index, Layer::kWordForm, met);
  NewForms fresh;
  std::vector<std::uint32_t> idOfMet(met.size());
  for (std::uint32_t local = 0; local < met.size(); ++local) {
    idOfMet[local] = known[local] ? static_cast<std::uint32_t>(*known[local])
                                  : kNew | fresh.localOf(formOf(met, local));
  }
  const std::vector<std::uint32_t> newId = fresh.order(place.firstForm[0], content.newForms[0]);
  place.newForms[0] = fresh.size();
  content.ids.reserve(tokens.size());
  for (const std::uint32_t token : tokens) {
    const std::uint32_t id = idOfMet[token];
    content.ids.push_back(id & kNew ? newId[id & ~kNew] : id);
  }
  countForms(content.ids, place.firstForm[0], content.newForms[0], content.olderForms[0]);

  // Their lower case: a form of the index's lower-case layer, or a new one.
  NewForms lowered;
  std::vector<std::uint32_t> loweredOfNew(fresh.size());
  std::string lower;
  for (std::uint32_t local = 0; local < fresh.size(); ++local) {
    const std::string* form = fresh.form(local);
    if (form) lowerCase(*form, lower);
    loweredOfNew[local] =
        lowered.localOf(form ? std::optional<std::string_view>(lower) : std::nullopt);
  }
  const std::vector<std::optional<std::size_t>> knownLower =
      idsIn(index, Layer::kLowerCase, lowered);
  NewForms freshLower;
  std::vector<std::uint32_t> lowerOfNew(fresh.size());
  for (std::uint32_t local = 0; local < fresh.size(); ++local) {
    const std::uint32_t inLowered = loweredOfNew[local];
    lowerOfNew[newId[local] - place.firstForm[0]] =
        knownLower[inLowered] ? static_cast<std::uint32_t>(*knownLower[inLowered])
                              : kNew | freshLower.localOf(formOf(lowered, inLowered));
  }
  const std::vector<std::uint32_t> newLowerId =
      freshLower.order(place.firstForm[1], content.newForms[1]);
  place.newForms[1] = freshLower.size();
  for (std::uint32_t& id : lowerOfNew) id = id & kNew ? newLowerId[id & ~kNew] : id;
  content.lowerCaseOf = lowerOfNew;
  std::vector<std::uint32_t> lowerIds;
  lowerIds.reserve(content.ids.size());
  for (const std::uint32_t id : content.ids) {
    if (id >= place.firstForm[0]) {
      lowerIds.push_back(lowerOfNew[id - place.firstForm[0]]);
      continue;
    }
    const std::optional<std::uint32_t> lower = index.inLayer(Layer::kLowerCase, id);
    if (!lower || *lower >= place.firstForm[1]) return false;
    lowerIds.push_back(*lower);
  }
  countForms(lowerIds, place.firstForm[1], content.newForms[1], content.olderForms[1]);
  return true;
}

std::int64_t numberOf(sqlite3* db, const char* sql, std::int64_t parameter) {
  const Statement read = prepare(db, sql);
  sqlite3_bind_int64(read.get(), 1, parameter);
  return step(db, read.get()) ? sqlite3_column_int64(read.get(), 0) : 0;
}

// The runs of the index that are not removed, of the segments from the last back to the first
// until found says that those seen are enough.
void heldRunsBackwards(const CorpusIndex& index, const Manifest& manifest,
                       const std::function<bool(const CorpusIndex::RunRows&)>& found,
                       bool& damaged) {
  for (std::size_t s = index.segmentCount(); s-- > 0;) {
    const std::optional<std::vector<CorpusIndex::RunRows>> runs = index.runRows(s);
    if (!runs) {
      damaged = true;
      return;
    }
    for (auto run = runs->rbegin(); run != runs->rend(); ++run) {
      const bool removed = std::binary_search(
          manifest.removed.begin(), manifest.removed.end(), run->run.first,
          [](const auto& x, const auto& y) {
            const auto firstOf = [](const auto& value) {
              if constexpr (std::is_same_v<std::decay_t<decltype(value)>, RemovedRun>)
                return value.first;
              else
                return value;
            };
            return firstOf(x) < firstOf(y);
          });
      if (!removed && found(*run)) return;
    }
  }
}

// What catching up the index means, read in one read transaction of db with the state it brings
// the index to; none when it cannot be caught up exactly. The texts the index holds that are
// still there must have the rows it has for them; the last one by rows and the one of the
// highest id (which an id used again would be) are compared with the rows. The rows after the
// last row of the texts held are new, and must be of texts the index does not hold.
// Without mayReadEnds, every text the index holds is looked at (for an index that is not of the
// state its manifest records, such as the first segment alone).
std::optional<CatchUp> planCatchUp(sqlite3* db, const CorpusIndex& index, const Manifest& manifest,
                                   const CorpusState& state, Progress* progress,
                                   bool mayReadEnds = true) {
  const CorpusState& before = manifest.state;
  CatchUp plan;
  bool damaged = false;
  // The texts of ids above the largest one before are new; when they make up the count, no text
  // of before was removed, and only the ends of the index are read.
  std::unordered_set<std::int64_t> added;
  if (mayReadEnds) {
    const Statement read = prepare(db, "SELECT id FROM texte WHERE id > ?");
    sqlite3_bind_int64(read.get(), 1, before.largestText);
    while (step(db, read.get())) added.insert(sqlite3_column_int64(read.get(), 0));
  }
  if (mayReadEnds && state.texts == before.texts + static_cast<std::int64_t>(added.size())) {
    std::optional<CorpusIndex::RunRows> lastRun;
    heldRunsBackwards(
        index, manifest,
        [&lastRun](const CorpusIndex::RunRows& rows) {
          lastRun = rows;
          return true;
        },
        damaged);
    const std::int64_t highest =
        numberOf(db, "SELECT max(id) FROM texte WHERE id <= ?", before.largestText);
    bool sound = !lastRun || sameRows(db, index, *lastRun);
    bool seen = false;
    heldRunsBackwards(
        index, manifest,
        [&](const CorpusIndex::RunRows& rows) {
          if (rows.run.text != highest) return seen;  // a text's runs lie in one segment, together
          seen = true;
          if (!lastRun || rows.run.first != lastRun->run.first)
            sound = sound && sameRows(db, index, rows);
          return false;
        },
        damaged);
    if (damaged || !sound) return std::nullopt;
    if (!readAppended(
            db, index, [&added](std::int64_t text) { return added.count(text) > 0; },
            lastRun ? lastRun->lastRow : 0, progress, plan.appended))
      return std::nullopt;
    return plan;
  }

  std::unordered_set<std::int64_t> texts;
  for (const Statement read = textIds(db); step(db, read.get());)
    texts.insert(sqlite3_column_int64(read.get(), 0));
  std::unordered_set<std::int64_t> held;       // texts the index holds that are still there
  std::vector<CorpusIndex::RunRows> heldRuns;  // their runs
  std::size_t r = 0;
  for (std::size_t s = 0; s < index.segmentCount(); ++s) {
    const std::optional<std::vector<CorpusIndex::RunRows>> runs = index.runRows(s);
    if (!runs) return std::nullopt;
    for (const CorpusIndex::RunRows& rows : *runs) {
      if (r < manifest.removed.size() && manifest.removed[r].first == rows.run.first) {
        ++r;
        continue;
      }
      if (texts.count(rows.run.text) > 0) {
        held.insert(rows.run.text);
        heldRuns.push_back(rows);
        continue;
      }
      // Removed: none of its rows may be left.
      if (anyRowIn(db, rows.firstRow, rows.lastRow)) return std::nullopt;
      plan.removed.push_back({rows.run.text, rows.run.first, rows.run.tokens});
    }
  }
  std::int64_t lastRow = 0;
  const CorpusIndex::RunRows* lastRun = nullptr;
  std::int64_t highestText = 0;
  for (const CorpusIndex::RunRows& rows : heldRuns) {
    if (!lastRun || rows.lastRow > lastRow) {
      lastRow = rows.lastRow;
      lastRun = &rows;
    }
    highestText = std::max(highestText, rows.run.text);
  }
  for (const CorpusIndex::RunRows& rows : heldRuns) {
    if ((&rows == lastRun || rows.run.text == highestText) && !sameRows(db, index, rows))
      return std::nullopt;
  }
  const auto isNew = [&texts, &held](std::int64_t text) {
    return texts.count(text) > 0 && held.count(text) == 0;
  };
  if (!readAppended(db, index, isNew, lastRow, progress, plan.appended)) return std::nullopt;
  return plan;
}

// The tokens of the segments after the first and of the removed runs, together.
std::uint64_t tokensSinceBuild(const CorpusIndex& index, const std::vector<RemovedRun>& removed,
                               const std::optional<SegmentContent>& appended) {
  std::uint64_t tokens = appended ? appended->place.tokens : 0;
  for (std::size_t s = 1; s < index.segmentCount(); ++s) tokens += index.place(s).tokens;
  for (const RemovedRun& run : removed) tokens += run.tokens;
  return tokens;
}

// Calls plan with the corpus's present state inside one read transaction of db, so that what it
// reads is of that state; returns what plan returns.
template <typename Plan>
auto inReadTransaction(sqlite3* db, const Plan& plan) {
  const ReadTransaction transaction(db);
  if (!transaction.begun()) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  const std::optional<CorpusState> now = readCorpusState(db);
  if (!now) refuseWalMode();
  return plan(*now);
}

// Writes the manifest of state with segments and removed (in any order), the segment of
// appended (when there is one) after them; removes the segments no longer named.
void writeUpdate(const std::filesystem::path& folder, const CorpusState& state,
                 std::vector<SegmentEntry> segments, std::vector<RemovedRun> removed,
                 const std::optional<SegmentContent>& appended, Progress* progress) {
  std::sort(removed.begin(), removed.end(),
            [](const RemovedRun& a, const RemovedRun& b) { return a.first < b.first; });
  Manifest updated{state, std::move(segments), std::move(removed)};
  if (appended) updated.segments.push_back(writeSegment(folder, *appended, progress));
  writeManifest(folder, updated);
  removeUnreferencedSegments(folder, updated);
}

// Puts the texts of the segments after the first into one segment, read anew from the rows
// after those of the first segment's texts: the index of too many small segments, without a
// build of the whole. False when it must be built anew.
bool mergeSegmentsAfterTheFirst(sqlite3* db, const std::filesystem::path& folder,
                                const Manifest& manifest, const CorpusIndex& index,
                                Progress* progress) {
  const SegmentPlace& first = index.place(0);
  Manifest base{manifest.state, {manifest.segments.front()}, {}};
  for (const RemovedRun& run : manifest.removed) {
    if (run.first < first.firstToken + first.tokens) base.removed.push_back(run);
  }
  const std::unique_ptr<CorpusIndex> firstOnly = CorpusIndex::ofManifest(folder, base);
  if (!firstOnly) return false;
  CorpusState state;
  const std::optional<CatchUp> plan = inReadTransaction(db, [&](const CorpusState& now) {
    state = now;
    return planCatchUp(db, *firstOnly, base, state, progress, false);
  });
  if (!plan) return false;
  std::vector<RemovedRun> removed = base.removed;
  removed.insert(removed.end(), plan->removed.begin(), plan->removed.end());
  writeUpdate(folder, state, base.segments, std::move(removed), plan->appended, progress);
  return true;
}

// Catches up the index of folder, whose lock the caller holds; false when it must be built anew.
bool catchUp(sqlite3* db, const std::filesystem::path& folder, Progress* progress) {
  Manifest manifest;
  if (readManifest(folder, manifest) != ManifestRead::kRead) return false;
  const std::unique_ptr<CorpusIndex> index = CorpusIndex::ofManifest(folder, manifest);
  if (!index) return false;
  CorpusState state;
  bool unchanged = false;
  const std::optional<CatchUp> plan =
      inReadTransaction(db, [&](const CorpusState& now) -> std::optional<CatchUp> {
        state = now;
        unchanged = state == manifest.state;
        if (unchanged) return std::nullopt;
        return planCatchUp(db, *index, manifest, state, progress);
      });
  if (unchanged) return true;
  if (!plan) return false;
  std::vector<RemovedRun> removed = manifest.removed;
  removed.insert(removed.end(), plan->removed.begin(), plan->removed.end());
  const SegmentPlace& last = index->place(index->segmentCount() - 1);
  const std::uint64_t tokens =
      last.firstToken + last.tokens + (plan->appended ? plan->appended->place.tokens : 0);
  if (tokensSinceBuild(*index, removed, plan->appended) * kCompactionShare > tokens) return false;
  if (index->segmentCount() + (plan->appended ? 1 : 0) > kMaxSegments)
    return mergeSegmentsAfterTheFirst(db, folder, manifest, *index, progress);
  writeUpdate(folder, state, manifest.segments, std::move(removed), plan->appended, progress);
  return true;
}

}  // namespace

std::filesystem::path updateCorpusIndex(sqlite3* db, Progress* progress,
                                        std::uint64_t memoryLimit) {
  refuseUnindexable(db);
  const char* path = sqlite3_db_filename(db, "main");
  for (const std::filesystem::path& folder : indexFolders(path)) {
    std::error_code error;
    if (!std::filesystem::exists(folder / "manifest", error)) continue;
    try {
      MemoryAccount account(memoryLimit, kTheIndex);
      const MemoryAccount::Scope scope(&account);
      const FolderLock lock(folder);
      if (catchUp(db, folder, progress)) return folder;
    } catch (const std::bad_alloc&) {
      throw memoryExhaustedError(kTheIndex);
    }
    break;
  }
  return buildCorpusIndex(db, progress, memoryLimit);
}

}  // namespace quillory
