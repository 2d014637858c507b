// ConcLine: one line of a concordance, and ConcLineArena, which writes the lines of one search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillory {

// The left context, the hit and the right context of one hit, the source name of its text and the
// text's id. The three texts lie one after the other in memory, so text() is all three as one.
//
// A line is a value: copies share the immutable memory that holds the texts, and every copy
// keeps that memory alive, however long it outlives the concordance it came from. The views it
// hands out are valid as long as the line (or a copy of it) exists.
class ConcLine {
 public:
  ConcLine() = default;  // every text empty, txt_id 0
  // A line in memory of its own. Throws quillory::Error when a text is 4 GiB or longer.
  ConcLine(std::string_view links, std::string_view treffer, std::string_view rechts,
           std::string_view pfad, std::int64_t textId);

  std::string_view links() const { return {text_.get(), leftSize_}; }
  std::string_view treffer() const { return {text_.get() + leftSize_, hitSize_}; }
  std::string_view rechts() const { return {text_.get() + leftSize_ + hitSize_, rightSize_}; }
  std::string_view text() const { return {text_.get(), leftSize_ + hitSize_ + rightSize_}; }
  std::string_view pfad() const;
  std::int64_t txt_id() const;

 private:
  friend class ConcLineArena;
  // text points into a block, `infoBack` bytes after the record of its text (TextRecord in
  // ConcLine.cpp).
  ConcLine(std::shared_ptr<const char> text, std::size_t infoBack, std::size_t leftSize,
           std::size_t hitSize, std::size_t rightSize);

  // Points at the line's text and owns the block of memory that holds it and its text's record.
  // A line takes 32 bytes: a search may hold millions of them.
  std::shared_ptr<const char> text_;
  std::uint32_t infoBack_ = 0;
  std::uint32_t leftSize_ = 0;
  std::uint32_t hitSize_ = 0;
  std::uint32_t rightSize_ = 0;
};

// Writes the lines of one search into a few large blocks of memory that the lines share: a
// result of a million lines takes a small part of the memory, and of the time, that a million
// lines with strings of their own would. The lines of one text share what their contexts have in
// common: a run of lines whose texts overlap holds one copy of the passage they span. Lines keep
// their blocks alive; the arena may go first.
class ConcLineArena {
 public:
  // The text whose lines come next. pfad is copied.
  void startText(std::string_view pfad, std::int64_t textId);
  // A line of the current text: left context, hit and right context, which lie one after the
  // other in text from `from` on. text is the same for every line up to the next startText, and
  // `from` never decreases there. Throws quillory::Error when a piece is 4 GiB or longer.
  ConcLine line(std::string_view text, std::size_t from, std::size_t leftSize, std::size_t hitSize,
                std::size_t rightSize);

 private:
  // Opens a new block when the current one has no room for `size` bytes and the current text's
  // record.
  void reserve(std::size_t size);

  std::shared_ptr<char[]> block_;
  std::size_t blockSize_ = 0;
  std::size_t used_ = 0;
  std::size_t nextBlockSize_ = std::size_t{64} << 10;
  std::string pfad_;  // of the current text
  std::int64_t textId_ = 0;
  const char* recordInBlock_ = nullptr;  // the current text's record in the block, or null
  // The passage of the current text copied last: text[segmentFrom_, segmentTo_) lies at
  // segment_, which ends where the block's used part ends. Null when there is none.
  const char* segment_ = nullptr;
  std::size_t segmentFrom_ = 0;
  std::size_t segmentTo_ = 0;
};

}  // namespace quillory
