// TokenIndex: every token of a corpus as a number standing for its form, text after text, for the
// analyses that look at tokens in their order (collocates, n-grams).
//
// The tokens of a text are exactly its token rows (wortliste), in the order of their ids, which is
// the order of the tokens in the text. Position i of a text is its i-th token; nothing spans two
// texts. A NULL form, which the store never writes, counts as the empty form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/Korpus.h"
#include "corpus/store/Progress.h"

namespace quillory {

class CorpusIndex;
class LexiconView;

// The forms of an index grouped one way: each form as stored (not folded), or all forms with the
// same full Unicode lower-case form (LowerCase.h) as one (folded).
struct FormClasses {
  std::vector<std::uint32_t> classOf;  // form id -> class
  std::vector<std::string> forms;      // class -> its form (lower-cased when folded)
  std::vector<std::int64_t> counts;    // class -> number of tokens in the corpus
};

class TokenIndex {
 public:
  TokenIndex();
  ~TokenIndex();
  TokenIndex(const TokenIndex&) = delete;
  TokenIndex& operator=(const TokenIndex&) = delete;

  // The tokens of korpus: from the id stream of its valid corpus index (doc/index-format.md;
  // never built here) when korpus.indexUsable(), its form ids those of the index's lexicon of
  // word forms and its tokens read where the index is mapped when they lie there in this index's
  // order; else from one read of every token row (TokenRowScan.h: a large corpus in two halves
  // at once, on threads that have all ended when this returns or throws). Either way the same
  // texts, in the same order, with the same forms at the same positions. Reports the batches of
  // rows read to progress (which may be null) and throws Error with ErrorKind::Stopped when it
  // asks to stop; throws quillory::Error when the database fails or the corpus has 2^32 or more
  // tokens or forms, with ErrorKind::MemoryLimit when the index would not fit
  // korpus.memoryLimit, and with ErrorKind::CorpusDamaged for a row that breaks TokenRowRules
  // (TokenRowScan.h).
  static std::unique_ptr<TokenIndex> read(Korpus& korpus, Progress* progress);

  // Form ids of every token, text after text.
  std::span<const std::uint32_t> tokens() const { return tokens_; }
  // The position in tokens() where each text starts, and tokens().size() last: text t is
  // [textStarts()[t], textStarts()[t + 1]).
  const std::vector<std::size_t>& textStarts() const { return textStarts_; }
  std::size_t textCount() const { return textStarts_.size() - 1; }
  // The txt_id of each text, in the order of textStarts().
  const std::vector<std::int64_t>& textIds() const { return textIds_; }
  // The number of form ids. Every form of a token has one id; there may be ids that no token has
  // (forms of the corpus index's lexicon of count 0, such as its NULL form when its tokens are
  // counted as the empty form's, which then has two ids).
  std::size_t formCount() const;
  std::string_view form(std::uint32_t id) const;

  // Tells the system that the tokens [begin, end) will not be read again soon: where they are the
  // mapped id stream of the corpus index, the whole pages of memory inside them are dropped from
  // this process (they stay in the system's file cache, from which a later read takes them again).
  // Nothing else changes, so an analysis that passes the tokens once keeps its memory from
  // growing with the corpus. Tokens copied into memory are kept.
  void releaseTokens(std::size_t begin, std::size_t end) const;

  // Releases the tokens (releaseTokens) behind a pass that reads them in order, a few megabytes at
  // a time. Several passes over parts of the tokens, one each, may run on different threads.
  class ReleaseBehind {
   public:
    // A pass that starts at position `from` of index's tokens (null: releases nothing).
    ReleaseBehind(const TokenIndex* index, std::size_t from) : index_(index), released_(from) {}
    // The pass will not read the tokens before position `at` again.
    void passed(std::size_t at) {
      if (index_ && at >= released_ + kTokensAtOnce) {
        index_->releaseTokens(released_, at);
        released_ = at;
      }
    }

   private:
    static constexpr std::size_t kTokensAtOnce = std::size_t{1} << 22;  // 16 MiB
    const TokenIndex* index_;
    std::size_t released_;
  };

  // The most memory the analyses of the index may take (MemoryAccount, MemoryLimit.h): the
  // memory limit of the store (Korpus::memoryLimit) when the index was read or last handed out
  // by TokenIndexCache.
  std::uint64_t memoryLimit() const { return memoryLimit_; }

  // The forms grouped as stored (fold false) or folded; built on first use and kept, charged to
  // the memory account of the calling thread (MemoryLimit.h): past its limit, Error with
  // ErrorKind::MemoryLimit, and nothing kept.
  const FormClasses& classes(bool fold) const;

  // Which forms match a search expression (SearchPattern.h) wholly, from its first character to
  // its last, ignoring case when ignoreCase: one flag per form id, charged to the memory account
  // of the calling thread. Throws quillory::Error naming the position of the fault for an
  // expression that does not compile.
  std::vector<bool> formsMatching(const std::string& expression, bool ignoreCase) const;

 private:
  friend class TokenIndexBuilder;
  static std::unique_ptr<TokenIndex> readTokenIndex(Korpus& korpus, Progress* progress);
  // The index from the corpus index of korpus (TokenIndexFromIndex.cpp); null when there is no
  // valid one or it cannot give these tokens exactly.
  static std::unique_ptr<TokenIndex> fromCorpusIndex(Korpus& korpus);
  std::span<const std::uint32_t> tokens_;  // ownTokens_, or the corpus index's mapped id stream
  std::vector<std::uint32_t> ownTokens_;
  std::unique_ptr<CorpusIndex> corpusIndex_;  // when the forms or tokens are read from it
  std::unique_ptr<LexiconView> lexicon_;      // its word forms; else formBytes_
  std::vector<std::size_t> textStarts_;
  std::vector<std::int64_t> textIds_;
  std::string formBytes_;                // every distinct form, back to back
  std::vector<std::size_t> formStarts_;  // form id -> start in formBytes_; its end last
  std::vector<std::int64_t> formCounts_;
  mutable std::unique_ptr<FormClasses> classes_[2];  // [0] as stored, [1] folded
  std::uint64_t memoryLimit_ = 0;
  friend class TokenIndexCache;
};

// Keeps the index of one corpus between analyses. of() reads it anew when it holds none, or one
// of another store, or when the store's content stamp (Korpus::contentStamp) has changed since
// it was read: any change of the corpus (add, remove, merge, another process) drops it. Folded and
// unfolded groupings are kept apart inside the index (TokenIndex::classes).
class TokenIndexCache {
 public:
  // The index of korpus, valid until the next call of of() or clear(). Throws what
  // TokenIndex::read throws, and then holds nothing.
  const TokenIndex& of(Korpus& korpus, Progress* progress);
  void clear();

 private:
  Korpus::ContentStamp stamp_;
  std::unique_ptr<TokenIndex> index_;
};

}  // namespace quillory
