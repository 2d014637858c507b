/*
 * Builds concordance lines as views into shared memory. A line holds one pointer to its left
 * context, hit and right context laid end to end, their sizes, and a plain pointer to the path in
 * the same block, so the block lives as long as a line refers to it. The arena packs many lines
 * into one block: startText sets the path and id, then line copies each passage, or reuses bytes
 * that the passage copied last already holds.
 */
#include "corpus/ConcLine.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/Error.h"

namespace quillory {
namespace {

constexpr std::size_t kLargestBlock = std::size_t{8} << 20;

std::uint32_t pieceSize(std::size_t size) {
  if (size > std::numeric_limits<std::uint32_t>::max())
    throw Error("A concordance line cannot hold a text of 4 GiB or more.");
  return static_cast<std::uint32_t>(size);
}

// memcpy that takes the empty views of default lines, whose data may be null.
void copyBytes(char* to, const char* from, std::size_t size) {
  if (size > 0) std::memcpy(to, from, size);
}

}  // namespace

ConcLine::ConcLine(std::shared_ptr<const char> text, std::size_t linksSize, std::size_t trefferSize,
                   std::size_t rechtsSize, const char* pfad, std::size_t pfadSize,
                   std::int64_t txtId)
    : text_(std::move(text)),
      pfad_(pfad),
      linksSize_(pieceSize(linksSize)),
      trefferSize_(pieceSize(trefferSize)),
      rechtsSize_(pieceSize(rechtsSize)),
      pfadSize_(pieceSize(pfadSize)),
      txtId_(txtId) {}

ConcLine::ConcLine(std::string_view links, std::string_view treffer, std::string_view rechts,
                   std::string_view pfad, std::int64_t txtId) {
  const std::size_t textSize = links.size() + treffer.size() + rechts.size();
  std::shared_ptr<char[]> block(new char[textSize + pfad.size()]);
  char* out = block.get();
  for (const std::string_view piece : {links, treffer, rechts, pfad}) {
    copyBytes(out, piece.data(), piece.size());
    out += piece.size();
  }
  *this = ConcLine(std::shared_ptr<const char>(block, block.get()), links.size(), treffer.size(),
                   rechts.size(), block.get() + textSize, pfad.size(), txtId);
}

void ConcLineArena::startText(std::string_view pfad, std::int64_t txtId) {
  pfad_.assign(pfad);
  // The offsets of the old passage and the copied path belong to the previous text, so both are
  // dropped; the block itself stays in use.
  pfadInBlock_ = nullptr;
  txtId_ = txtId;
  segment_ = nullptr;
}

void ConcLineArena::reserve(std::size_t size) {
  const std::size_t pfadSize = pfadInBlock_ ? 0 : pfad_.size();
  if (block_ && blockSize_ - used_ >= size + pfadSize) return;
  if (block_) nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlock);
  // Counts the path even if the old block had it, since a new block needs its own copy. Earlier
  // lines keep the old block alive.
  blockSize_ = std::max(nextBlockSize_, size + pfad_.size());
  // Left uninitialised: every byte handed out is written first.
  block_.reset(new char[blockSize_]);
  used_ = 0;
  pfadInBlock_ = nullptr;
  segment_ = nullptr;
}

ConcLine ConcLineArena::line(std::string_view text, std::size_t from, std::size_t linksSize,
                             std::size_t trefferSize, std::size_t rechtsSize) {
  const std::size_t to = from + pieceSize(linksSize + trefferSize + rechtsSize);
  bool inSegment = segment_ && from >= segmentFrom_ && from <= segmentTo_;
  // With bytes 100 to 200 copied last, a line from 150 to 230 adds only 30 bytes and starts 50
  // into the passage. This relies on the passage ending exactly at used_.
  if (inSegment && to > segmentTo_) {
    // The line reaches past the passage copied last: copy the rest right behind it.
    if (blockSize_ - used_ >= to - segmentTo_) {
      copyBytes(block_.get() + used_, text.data() + segmentTo_, to - segmentTo_);
      used_ += to - segmentTo_;
      segmentTo_ = to;
    } else {
      inSegment = false;
    }
  }
  if (!inSegment) {
    reserve(to - from);
    if (!pfadInBlock_) {
      copyBytes(block_.get() + used_, pfad_.data(), pfad_.size());
      pfadInBlock_ = block_.get() + used_;
      used_ += pfad_.size();
    }
    segment_ = block_.get() + used_;
    segmentFrom_ = from;
    segmentTo_ = to;
    copyBytes(block_.get() + used_, text.data() + from, to - from);
    used_ += to - from;
  }
  // Shares ownership of the whole block while pointing at the line's first byte.
  return ConcLine(std::shared_ptr<const char>(block_, segment_ + (from - segmentFrom_)), linksSize,
                  trefferSize, rechtsSize, pfadInBlock_, pfad_.size(), txtId_);
}

}  // namespace quillory
