// The token index from a valid corpus index: the texts are its runs of tokens, the forms its
// lexicon of word forms, and the tokens its id stream where it is mapped, so that nothing grows
// with the corpus but what the texts and forms take. The tokens are copied only where the mapped
// ids do not give a read of the rows exactly: a text in several runs (a read of the rows orders
// those by text), runs that do not lie back to back in memory, or a corpus with both a NULL form
// and the empty form (which a read of the rows takes as one).
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/analysis/TokenIndex.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/store/Database.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

// The ids of every text, ascending.
std::vector<std::int64_t> textIdsOf(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id FROM texte ORDER BY id", -1, &raw, nullptr) != SQLITE_OK)
    throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> texts(raw, sqlite3_finalize);
  std::vector<std::int64_t> ids;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(texts.get())) == SQLITE_ROW)
    ids.push_back(sqlite3_column_int64(texts.get(), 0));
  if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  return ids;
}

// Drops the whole pages inside [begin, end) of a read-only file mapping from this process.
void releaseMappedPages(const std::uint32_t* begin, const std::uint32_t* end) {
  static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from =
      (reinterpret_cast<std::uintptr_t>(begin) + pageSize - 1) / pageSize * pageSize;
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) / pageSize * pageSize;
  // Advice only: when the system declines, the pages stay, which changes nothing but memory use.
  if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Gives back the pages of mapped ids behind a pass over them, piece after piece, a few megabytes
// at a time: a page that two pieces share, back to back, is given back too once both are passed.
class PassedIds {
 public:
  void passed(std::span<const std::uint32_t> ids) {
    constexpr std::size_t kIdsAtOnce = std::size_t{1} << 22;  // 16 MiB
    if (ids.data() != end_) {
      release();
      from_ = ids.data();
    }
    end_ = ids.data() + ids.size();
    if (static_cast<std::size_t>(end_ - from_) >= kIdsAtOnce) release();
  }
  // Gives back what is passed so far.
  void release() {
    if (from_) releaseMappedPages(from_, end_);
    from_ = end_;
  }

 private:
  const std::uint32_t* from_ = nullptr;
  const std::uint32_t* end_ = nullptr;
};

// Whether a text has more than one run.
bool anyTextInPieces(std::span<const IndexTextRun> runs) {
  std::vector<std::int64_t> texts;
  texts.reserve(runs.size());
  for (const IndexTextRun& run : runs) texts.push_back(run.text);
  std::sort(texts.begin(), texts.end());
  return std::adjacent_find(texts.begin(), texts.end()) != texts.end();
}

}  // namespace

void TokenIndex::releaseTokens(std::size_t begin, std::size_t end) const {
  if (corpusIndex_ && ownTokens_.empty() && begin < end && end <= tokens_.size())
    releaseMappedPages(tokens_.data() + begin, tokens_.data() + end);
}

std::unique_ptr<TokenIndex> TokenIndex::fromCorpusIndex(Korpus& korpus) {
  if (!korpus.indexUsable()) return nullptr;
  sqlite3* db = korpus.db;
  std::vector<std::int64_t> textIds;
  CorpusIndex::Opened opened = CorpusIndex::open(db, [&textIds, db] { textIds = textIdsOf(db); });
  if (!opened.index) return nullptr;
  const CorpusIndex& corpusIndex = *opened.index;
  const std::optional<std::span<const IndexTextRun>> runs = corpusIndex.textRuns();
  std::optional<LexiconView> lexicon = corpusIndex.lexicon(Layer::kWordForm);
  if (!runs || !lexicon || lexicon->size() >= UINT32_MAX) return nullptr;

  // A run of a text that does not exist is a fault a read of the rows reports.
  for (const IndexTextRun& run : *runs) {
    if (!std::binary_search(textIds.begin(), textIds.end(), run.text)) return nullptr;
  }
  std::optional<std::uint32_t> nullForm, emptyForm;
  for (std::size_t id = 0; id < lexicon->size(); ++id) {
    TokenRowRules::checkForm(lexicon->form(id));
    if (lexicon->isNull(id)) {
      nullForm = static_cast<std::uint32_t>(id);
    } else if (lexicon->form(id).empty()) {
      emptyForm = static_cast<std::uint32_t>(id);
    }
  }

  // The runs in the order of a read of the rows: as they come, or by text when one is in pieces.
  std::vector<IndexTextRun> ordered(runs->begin(), runs->end());
  const bool inPieces = anyTextInPieces(*runs);
  if (inPieces) {
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const IndexTextRun& a, const IndexTextRun& b) { return a.text < b.text; });
  }
  std::vector<std::span<const std::uint32_t>> pieces;
  pieces.reserve(ordered.size());
  std::uint64_t tokens = 0;
  bool backToBack = true;
  for (const IndexTextRun& run : ordered) {
    const std::optional<std::span<const std::uint32_t>> ids = corpusIndex.runIds(run);
    if (!ids || ids->size() != run.tokens) return nullptr;
    if (!pieces.empty() && ids->data() != pieces.back().data() + pieces.back().size())
      backToBack = false;
    pieces.push_back(*ids);
    tokens += run.tokens;
  }
  if (tokens >= UINT32_MAX) return nullptr;
  // The counts of the forms, as a read of the rows counts them from the tokens.
  auto index = std::make_unique<TokenIndex>();
  index->formCounts_.assign(lexicon->size(), 0);
  // The pages of the mapped ids are given back as they are passed.
  constexpr std::size_t kIdsAtOnce = std::size_t{1} << 20;
  PassedIds counted;
  for (const std::span<const std::uint32_t> piece : pieces) {
    for (std::size_t at = 0; at < piece.size(); at += kIdsAtOnce) {
      const std::span<const std::uint32_t> part =
          piece.subspan(at, std::min(kIdsAtOnce, piece.size() - at));
      for (const std::uint32_t id : part) {
        if (id >= lexicon->size()) return nullptr;
        ++index->formCounts_[id];
      }
      counted.passed(part);
    }
  }
  counted.release();
  const bool nullAsEmpty = nullForm && emptyForm;
  if (nullAsEmpty) {
    index->formCounts_[*emptyForm] += index->formCounts_[*nullForm];
    index->formCounts_[*nullForm] = 0;
  }
  std::uint64_t start = 0;
  for (const IndexTextRun& run : ordered) {
    if (index->textIds_.empty() || index->textIds_.back() != run.text) {
      index->textStarts_.push_back(start);
      index->textIds_.push_back(run.text);
    }
    start += run.tokens;
  }
  index->textStarts_.push_back(start);

  if (!inPieces && backToBack && !nullAsEmpty) {
    if (!pieces.empty()) index->tokens_ = std::span(pieces.front().data(), tokens);
  } else {
    // A token of 4 bytes, as a read of the rows would hold it.
    if (tokens > korpus.memoryLimit / sizeof(std::uint32_t))
      throw memoryLimitError("The token index", korpus.memoryLimit);
    index->ownTokens_.reserve(tokens);
    PassedIds copied;
    for (const std::span<const std::uint32_t> piece : pieces) {
      for (const std::uint32_t id : piece)
        index->ownTokens_.push_back(nullAsEmpty && id == *nullForm ? *emptyForm : id);
      copied.passed(piece);
    }
    copied.release();
    index->tokens_ = index->ownTokens_;
  }
  index->lexicon_ = std::make_unique<LexiconView>(*lexicon);
  index->corpusIndex_ = std::move(opened.index);
  return index;
}

}  // namespace quillory
