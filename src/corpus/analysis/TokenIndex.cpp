#include "corpus/analysis/TokenIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "base/Error.h"
#include "base/LargePages.h"
#include "base/MemoryLimit.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/search/SearchPattern.h"
#include "corpus/store/Database.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

// What a copy of a form costs in a vector of strings: the string, and its bytes when they do not
// fit in it.
std::uint64_t bytesOfCopy(std::string_view form) {
  return sizeof(std::string) + (form.size() < 16 ? 0 : form.size() + 1);
}

// What one lower-cased form costs in the map of folded forms beside its copy: its node and bucket.
constexpr std::uint64_t kBytesPerFoldedForm = 48;

std::uint64_t hashOf(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

}  // namespace

// Fills a TokenIndex on the worker thread of a BatchPipeline: gives each new form the next id
// (an open-addressing table of ids over the forms' bytes) and notes where each text starts.
class TokenIndexBuilder {
 public:
  // rows: about as many token rows as are expected; more or fewer are no error.
  TokenIndexBuilder(TokenIndex& index, std::int64_t rows) : index_(index) {
    if (rows > 0 && rows < UINT32_MAX) {
      index_.ownTokens_.reserve(static_cast<std::size_t>(rows));
      adviseLargePages(index_.ownTokens_.data(),
                       index_.ownTokens_.capacity() * sizeof(std::uint32_t));
    }
    slots_.assign(1 << 16, 0);
    index_.formStarts_.assign(1, 0);
  }

  void addBatch(const TokenRowBatch& batch) {
    // Most lookups of a large corpus miss the cache; the slots of a few forms are fetched
    // together before they are looked up.
    constexpr std::size_t kAhead = 32;
    std::string_view forms[kAhead];
    std::uint64_t hashes[kAhead];
    std::size_t start = 0;
    for (std::size_t first = 0; first < batch.rows; first += kAhead) {
      const std::size_t n = std::min(kAhead, batch.rows - first);
      if ((index_.formCount() + n) * 2 > slots_.size()) grow();
      for (std::size_t k = 0; k < n; ++k) {
        forms[k] = std::string_view(batch.bytes.data() + start, batch.ends[first + k] - start);
        start = batch.ends[first + k];
        hashes[k] = hashOf(forms[k]);
        __builtin_prefetch(&slots_[hashes[k] & (slots_.size() - 1)]);
      }
      for (std::size_t k = 0; k < n; ++k) {
        const std::int64_t text = batch.texts[first + k];
        if (!anyText_ || text != currentText_) startText(text);
        if (index_.ownTokens_.size() >= UINT32_MAX) throw Error("The corpus has too many tokens.");
        index_.ownTokens_.push_back(idOf(forms[k], hashes[k]));
      }
    }
  }

  // Whether a text's rows came in more than one run (the reader must then order them by text).
  bool interleaved() const { return interleaved_; }

  // Appends what `later` built from the rows that follow this builder's (by id) into its own
  // index: its forms get this index's ids, and a text whose rows run on across the seam stays
  // one text. Returns false, with nothing appended, when a text came in pieces; then finish()
  // follows no more.
  bool absorb(const TokenIndexBuilder& later) {
    if (later.interleaved_) return false;
    const bool runsOn = anyText_ && later.anyText_ && later.firstText_ == currentText_;
    const auto seenHere = [this](std::int64_t text) {
      return (anyText_ && text == currentText_) || seenTexts_.count(text) != 0;
    };
    for (const std::int64_t text : later.seenTexts_) {
      if (seenHere(text) && !(runsOn && text == later.firstText_)) return false;
    }
    if (later.anyText_ && seenHere(later.currentText_) &&
        !(runsOn && later.currentText_ == later.firstText_))
      return false;
    const TokenIndex& part = later.index_;
    std::vector<std::uint32_t> idHere(part.formCount());
    for (std::uint32_t id = 0; id < part.formCount(); ++id) {
      if ((index_.formCount() + 1) * 2 > slots_.size()) grow();
      idHere[id] = idOf(part.form(id), hashOf(part.form(id)));
    }
    const std::size_t offset = index_.ownTokens_.size();
    for (std::size_t t = runsOn ? 1 : 0; t < part.textStarts_.size(); ++t) {
      index_.textStarts_.push_back(offset + part.textStarts_[t]);
      index_.textIds_.push_back(part.textIds_[t]);
    }
    if (offset + part.ownTokens_.size() >= UINT32_MAX)
      throw Error("The corpus has too many tokens.");
    for (const std::uint32_t id : part.ownTokens_) index_.ownTokens_.push_back(idHere[id]);
    return true;
  }

  void finish() {
    index_.textStarts_.push_back(index_.ownTokens_.size());
    index_.formCounts_.assign(index_.formCount(), 0);
    for (const std::uint32_t id : index_.ownTokens_) ++index_.formCounts_[id];
    index_.tokens_ = index_.ownTokens_;
  }

 private:
  std::string_view formAt(std::uint32_t id) const { return index_.form(id); }

  void startText(std::int64_t text) {
    if (!anyText_) firstText_ = text;
    if (anyText_) seenTexts_.insert(currentText_);
    if (seenTexts_.count(text) != 0) interleaved_ = true;
    currentText_ = text;
    anyText_ = true;
    index_.textStarts_.push_back(index_.ownTokens_.size());
    index_.textIds_.push_back(text);
  }

  // A slot holds the high half of a form's hash and its id + 1 (0 for an empty slot).
  static std::uint64_t slotOf(std::uint64_t hash, std::uint32_t id) {
    return (hash & 0xFFFFFFFF00000000ULL) | (id + 1ULL);
  }

  std::uint32_t idOf(std::string_view form, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i] != 0) {
      if ((slots_[i] >> 32) == (hash >> 32)) {
        const auto id = static_cast<std::uint32_t>(slots_[i] - 1);
        if (formAt(id) == form) return id;
      }
      i = (i + 1) & mask;
    }
    if (index_.formCount() >= UINT32_MAX - 1) throw Error("The corpus has too many word forms.");
    TokenRowRules::checkForm(form);  // once for each distinct form of the rows
    const auto id = static_cast<std::uint32_t>(index_.formCount());
    index_.formBytes_.append(form);
    index_.formStarts_.push_back(index_.formBytes_.size());
    slots_[i] = slotOf(hash, id);
    return id;
  }

  void grow() {
    slots_.assign(slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t id = 0; id < index_.formCount(); ++id) {
      const std::uint64_t hash = hashOf(formAt(id));
      std::size_t i = hash & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = slotOf(hash, id);
    }
  }

  TokenIndex& index_;
  std::vector<std::uint64_t> slots_;
  std::unordered_set<std::int64_t> seenTexts_;
  std::int64_t firstText_ = 0;
  std::int64_t currentText_ = 0;
  bool anyText_ = false;
  bool interleaved_ = false;
};

namespace {

// Reads the rows (wort, txt_id) that query gives into builder; returns whether a text came in
// pieces.
bool readRows(sqlite3* db, sqlite3_stmt* query, TokenIndexBuilder& builder, ReadSteps& steps,
              bool reporting) {
  readRowBatches(db, query, steps, reporting,
                 [&builder](const TokenRowBatch& batch) { builder.addBatch(batch); });
  return builder.interleaved();
}

}  // namespace

TokenIndex::TokenIndex() = default;
TokenIndex::~TokenIndex() = default;

std::size_t TokenIndex::formCount() const {
  return lexicon_ ? lexicon_->size() : formStarts_.size() - 1;
}

std::string_view TokenIndex::form(std::uint32_t id) const {
  if (lexicon_) return lexicon_->form(id);
  return std::string_view(formBytes_)
      .substr(formStarts_[id], formStarts_[id + 1] - formStarts_[id]);
}

std::unique_ptr<TokenIndex> TokenIndex::read(Korpus& korpus, Progress* progress) {
  try {
    if (!korpus.db) throw Error("No corpus is open.");
    std::unique_ptr<TokenIndex> index = fromCorpusIndex(korpus);
    if (!index) index = readTokenIndex(korpus, progress);
    index->memoryLimit_ = korpus.memoryLimit;
    return index;
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError("The token index");
  }
}

std::unique_ptr<TokenIndex> TokenIndex::readTokenIndex(Korpus& korpus, Progress* progress) {
  if (!korpus.db) throw Error("No corpus is open.");
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};
  TokenRowScan scan(korpus.db, "wort, txt_id", progress);
  const std::int64_t rows = scan.largestRowId();
  // A token of 4 bytes, twice while the halves of a large corpus are joined; its share of the
  // forms and of the tables that find them.
  constexpr std::uint64_t kBytesPerRow = 16;
  if (static_cast<std::uint64_t>(std::max<std::int64_t>(rows, 0)) >
      korpus.memoryLimit / kBytesPerRow) {
    throw memoryLimitError("The token index", korpus.memoryLimit);
  }
  if (progress) progress->setMaximum(rows / TokenRowBatch::kRows + 1);
  const auto readInto = [&scan](TokenIndexBuilder& builder, bool& inPieces) {
    return [&scan, &builder, &inPieces](sqlite3* db, sqlite3_stmt* query, bool reporting) {
      inPieces = readRows(db, query, builder, scan.steps(), reporting);
    };
  };
  // The store writes the rows of a text together, so a scan in id order gives each text's tokens
  // as one run; a file written otherwise is read again ordered by text.
  auto index = std::make_unique<TokenIndex>();
  {
    TokenIndexBuilder builder(*index, rows);
    bool inPieces = false;
    if (scan.splits()) {
      TokenIndex laterIndex;
      TokenIndexBuilder later(laterIndex, rows - rows / 2);
      bool laterInPieces = false;
      scan.readInHalves(readInto(builder, inPieces), readInto(later, laterInPieces));
      inPieces = inPieces || !builder.absorb(later);
    } else {
      scan.readAll(readInto(builder, inPieces));
    }
    if (!inPieces) {
      builder.finish();
      return index;
    }
  }
  index = std::make_unique<TokenIndex>();
  TokenIndexBuilder builder(*index, rows);
  bool inPieces = false;
  scan.readAll(readInto(builder, inPieces), true);
  builder.finish();
  return index;
}

const FormClasses& TokenIndex::classes(bool fold) const {
  std::unique_ptr<FormClasses>& slot = classes_[fold ? 1 : 0];
  if (slot) return *slot;
  auto built = std::make_unique<FormClasses>();
  chargeAnalysisMemory(formCount() * sizeof(std::uint32_t));
  built->classOf.resize(formCount());
  if (!fold) {
    std::uint64_t bytes = formCount() * sizeof(std::int64_t);  // the counts
    for (std::uint32_t id = 0; id < formCount(); ++id) bytes += bytesOfCopy(form(id));
    chargeAnalysisMemory(bytes);
    built->forms.reserve(formCount());
    for (std::uint32_t id = 0; id < formCount(); ++id) {
      built->classOf[id] = id;
      built->forms.emplace_back(form(id));
    }
    built->counts = formCounts_;
  } else {
    std::unordered_map<std::string, std::uint32_t> classOfLowered;
    std::string lowered;
    for (std::uint32_t id = 0; id < formCount(); ++id) {
      lowerCase(form(id), lowered);
      auto at = classOfLowered.find(lowered);
      if (at == classOfLowered.end()) {
        // The key of the map and the class's form: two copies.
        chargeAnalysisMemory(kBytesPerFoldedForm + 2 * bytesOfCopy(lowered));
        reserveCharged(built->forms, 1);
        reserveCharged(built->counts, 1);
        at = classOfLowered.emplace(lowered, static_cast<std::uint32_t>(built->forms.size())).first;
        built->forms.push_back(lowered);
        built->counts.push_back(0);
      }
      built->classOf[id] = at->second;
      built->counts[at->second] += formCounts_[id];
    }
  }
  slot = std::move(built);
  return *slot;
}

std::vector<bool> TokenIndex::formsMatching(const std::string& expression, bool ignoreCase) const {
  const CompiledPattern code = compileSearchPattern(
      expression, PCRE2_ANCHORED | PCRE2_ENDANCHORED | (ignoreCase ? PCRE2_CASELESS : 0));
  PatternSearcher searcher(code.get());
  chargeAnalysisMemory(formCount() / 8 + 1);
  std::vector<bool> matching(formCount());
  for (std::uint32_t id = 0; id < formCount(); ++id) {
    try {
      matching[id] = searcher.find(form(id), 0, false).has_value();
    } catch (const Error& error) {
      std::size_t shownBytes = std::min<std::size_t>(form(id).size(), 40);
      while (shownBytes > 0 && shownBytes < form(id).size() &&
             (static_cast<unsigned char>(form(id)[shownBytes]) & 0xC0) == 0x80) {
        --shownBytes;  // never half a character
      }
      const std::string_view shown = form(id).substr(0, shownBytes);
      throw searchErrorIn("the word form \"" + std::string(shown) +
                              (shown.size() < form(id).size() ? "...\"" : "\""),
                          error);
    }
  }
  return matching;
}

const TokenIndex& TokenIndexCache::of(Korpus& korpus, Progress* progress) {
  if (!korpus.db) throw Error("No corpus is open.");
  const Korpus::ContentStamp now = korpus.contentStamp();
  if (index_ && now == stamp_) {
    index_->memoryLimit_ = korpus.memoryLimit;
    return *index_;
  }
  index_.reset();
  index_ = TokenIndex::read(korpus, progress);
  stamp_ = now;
  return *index_;
}

void TokenIndexCache::clear() { index_.reset(); }

}  // namespace quillory
