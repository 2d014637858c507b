/*
 * Stores concordance lines as views into shared blocks, where a record with the text's id and pfad
 * precedes the passages. A ConcLine keeps a pointer to its own text and the distance back to that
 * record, from which pfad() and txt_id() read. The public constructor makes a block for one line;
 * the arena fills larger blocks, with startText setting the record's content and line() copying
 * only what the block lacks. Each line shares ownership of its block.
 */
#include "corpus/search/ConcLine.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Error.h"

namespace quillory {
namespace {

static_assert(sizeof(ConcLine) <= 32, "a search may hold millions of lines");

// Limits the doubling of block sizes, not the block itself: a line that needs more still gets a
// block large enough.
constexpr std::size_t kLargestBlock = std::size_t{8} << 20;

// Sizes are kept in 32 bits, so a larger one has to throw here rather than be cut short by the
// cast.
std::uint32_t pieceSize(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max())
    throw Error("A concordance line cannot hold a text of 4 GiB or more.");
  return static_cast<std::uint32_t>(size);
}

// memcpy that takes the empty views of default lines, whose data may be null.
void copyBytes(char* to, const char* from, std::size_t size) {
  if (size > 0) std::memcpy(to, from, size);
}

// What a block holds of each text whose lines it holds, ahead of them: the text's id, the size of
// its pfad and the pfad, unaligned (read and written with memcpy).
struct TextRecord {
  // For the pfad "a.txt" this is 8 + 4 + 5 = 17 bytes.
  static std::size_t size(std::string_view pfad) {
    return sizeof(std::int64_t) + sizeof(std::uint32_t) + pfad.size();
  }
  // Writes the record at `to`; returns where it ends.
  static char* write(char* to, std::int64_t textId, std::string_view pfad) {
    const std::uint32_t pathSize = pieceSize(pfad.size());
    std::memcpy(to, &textId, sizeof textId);
    std::memcpy(to + sizeof textId, &pathSize, sizeof pathSize);
    copyBytes(to + sizeof textId + sizeof pathSize, pfad.data(), pfad.size());
    return to + size(pfad);
  }
  static std::int64_t textId(const char* record) {
    std::int64_t id = 0;
    std::memcpy(&id, record, sizeof id);
    return id;
  }
  static std::string_view pfad(const char* record) {
    std::uint32_t pathSize = 0;
    std::memcpy(&pathSize, record + sizeof(std::int64_t), sizeof pathSize);
    return {record + sizeof(std::int64_t) + sizeof pathSize, pathSize};
  }
};

}  // namespace

ConcLine::ConcLine(std::shared_ptr<const char> text, std::size_t infoBack, std::size_t leftSize,
                   std::size_t hitSize, std::size_t rightSize)
    : text_(std::move(text)),
      infoBack_(pieceSize(infoBack)),
      leftSize_(pieceSize(leftSize)),
      hitSize_(pieceSize(hitSize)),
      rightSize_(pieceSize(rightSize)) {}

ConcLine::ConcLine(std::string_view links, std::string_view treffer, std::string_view rechts,
                   std::string_view pfad, std::int64_t textId) {
  const std::size_t recordSize = TextRecord::size(pfad);
  std::shared_ptr<char[]> block(
      new char[recordSize + links.size() + treffer.size() + rechts.size()]);
  char* out = TextRecord::write(block.get(), textId, pfad);
  // The order matters: the accessors find each piece by adding up the sizes before it. With "a ",
  // "cat" and " b", treffer starts at 2 and rechts at 5.
  for (const std::string_view piece : {links, treffer, rechts}) {
    copyBytes(out, piece.data(), piece.size());
    out += piece.size();
  }
  *this = ConcLine(std::shared_ptr<const char>(block, block.get() + recordSize), recordSize,
                   links.size(), treffer.size(), rechts.size());
}

// A default line has no block, hence no record to step back to.
std::string_view ConcLine::pfad() const {
  return text_ ? TextRecord::pfad(text_.get() - infoBack_) : std::string_view();
}

std::int64_t ConcLine::txt_id() const {
  return text_ ? TextRecord::textId(text_.get() - infoBack_) : 0;
}

// The block stays in use for the next text. Forgetting the record makes line() write a new one,
// and forgetting the segment keeps offsets of the old text from being matched against the new one.
void ConcLineArena::startText(std::string_view pfad, std::int64_t textId) {
  pfad_.assign(pfad);
  textId_ = textId;
  recordInBlock_ = nullptr;
  segment_ = nullptr;
}

void ConcLineArena::reserve(std::size_t size) {
  const std::size_t recordSize = TextRecord::size(pfad_);
  // The record needs room only if this block does not hold it yet.
  if (block_ && blockSize_ - used_ >= size + (recordInBlock_ ? 0 : recordSize)) return;
  if (block_) nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlock);
  // A new block holds no record, so its size is counted in every case.
  blockSize_ = std::max(nextBlockSize_, size + recordSize);
  // Left uninitialised: every byte handed out is written first.
  block_.reset(new char[blockSize_]);
  used_ = 0;
  // Both pointers refer to the block just given up, which lives on only if lines still share it.
  recordInBlock_ = nullptr;
  segment_ = nullptr;
}

// If one line covers text[100, 180) and the next text[150, 230), only the 50 bytes from 180 on are
// copied, and the second line starts 50 bytes into the segment.
ConcLine ConcLineArena::line(std::string_view text, std::size_t from, std::size_t leftSize,
                             std::size_t hitSize, std::size_t rightSize) {
  const std::size_t to = from + pieceSize(leftSize + hitSize + rightSize);
  // A line starting exactly at segmentTo_ still joins the segment; one starting later would leave
  // a gap, so it begins a new one.
  bool inSegment = segment_ && from >= segmentFrom_ && from <= segmentTo_;
  if (inSegment && to > segmentTo_) {
    // The line reaches past the passage copied last: copy the rest right behind it.
    if (blockSize_ - used_ >= to - segmentTo_) {
      copyBytes(block_.get() + used_, text.data() + segmentTo_, to - segmentTo_);
      used_ += to - segmentTo_;
      segmentTo_ = to;
    } else {
      // A line must be contiguous, so it is copied whole; as even its rest did not fit, reserve
      // opens a new block.
      inSegment = false;
    }
  }
  if (!inSegment) {
    reserve(to - from);
    // Has to come after reserve, which may have changed the block and dropped the record.
    if (!recordInBlock_) {
      recordInBlock_ = block_.get() + used_;
      used_ = TextRecord::write(block_.get() + used_, textId_, pfad_) - block_.get();
    }
    segment_ = block_.get() + used_;
    segmentFrom_ = from;
    segmentTo_ = to;
    copyBytes(block_.get() + used_, text.data() + from, to - from);
    used_ += to - from;
  }
  const char* lineText = segment_ + (from - segmentFrom_);
  // Shares ownership of the whole block while pointing at this line's text. The distance to the
  // record grows along the block: 50 bytes into a segment right behind a 17-byte record, it is 67.
  return ConcLine(std::shared_ptr<const char>(block_, lineText),
                  static_cast<std::size_t>(lineText - recordInBlock_), leftSize, hitSize,
                  rightSize);
}

}  // namespace quillory
