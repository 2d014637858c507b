// Concordance lines: what they hold, and that the arena's shared blocks keep every line's texts
// intact and alive, across blocks, beyond the largest block and after everything else is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corpus/search/ConcLine.h"

namespace quillory {
namespace {

struct Expected {
  std::string links, treffer, rechts, pfad;
  std::int64_t textId;
};

void expectLine(const ConcLine& line, const Expected& expected, std::size_t i) {
  EXPECT_EQ(line.links(), expected.links) << "line " << i;
  EXPECT_EQ(line.treffer(), expected.treffer) << "line " << i;
  EXPECT_EQ(line.rechts(), expected.rechts) << "line " << i;
  EXPECT_EQ(line.text(), expected.links + expected.treffer + expected.rechts) << "line " << i;
  EXPECT_EQ(line.pfad(), expected.pfad) << "line " << i;
  EXPECT_EQ(line.txt_id(), expected.textId) << "line " << i;
}

TEST(ConcLineTest, LineOfItsOwnAndEmptyLine) {
  const ConcLine empty;
  expectLine(empty, {"", "", "", "", 0}, 0);
  std::string links = "der ", hit = "Hund", right = " bellt", path = "tiere/hund.txt";
  const ConcLine line(links, hit, right, path, 7);
  links = hit = right = path = "overwritten";
  expectLine(line, {"der ", "Hund", " bellt", "tiere/hund.txt", 7}, 1);
  expectLine(ConcLine("", "", "", "", 1), {"", "", "", "", 1}, 2);
}

// The lines of three texts, as a search makes them: starts that never go back, contexts that
// overlap, lie inside one another or stand apart, a run of overlapping lines that goes on over
// many blocks, and one line far larger than the largest block. The copies are read after the
// arena, the source texts and the original lines are gone.
TEST(ConcLineTest, ArenaLinesOutliveArenaAndSourceAcrossBlocks) {
  std::vector<ConcLine> copies;
  std::vector<Expected> expected;
  {
    ConcLineArena arena;
    std::vector<ConcLine> lines;
    for (int t = 0; t < 3; ++t) {
      std::string text;
      unsigned seed = 12345u + static_cast<unsigned>(t);
      const std::size_t textSize = t == 1 ? std::size_t{10} << 20 : 400'000;
      for (std::size_t i = 0; i < textSize; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += static_cast<char>('a' + (seed >> 16) % 26);
      }
      const std::string pfad = "corpus/text " + std::to_string(t) + ".txt";
      arena.startText(pfad, t + 1);
      // Mostly overlapping contexts; every 500th line leaves a gap.
      const std::size_t steps[] = {0, 1, 7, 60, 13, 2};
      std::size_t from = 0;
      for (std::size_t i = 0; from + 200 < text.size() && i < 20000; ++i) {
        const std::size_t l = i % 53, h = i % 5, r = (i * 7) % 81;
        const std::size_t rest = t == 1 && i == 3000 ? (std::size_t{9} << 20) : r;
        if (from + l + h + rest > text.size()) break;
        expected.push_back({text.substr(from, l), text.substr(from + l, h),
                            text.substr(from + l + h, rest), pfad, t + 1});
        lines.push_back(arena.line(text, from, l, h, rest));
        from += i % 500 == 499 ? 300 : steps[i % 6];
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) expectLine(lines[i], expected[i], i);
    copies = lines;
  }
  ASSERT_EQ(copies.size(), expected.size());
  for (std::size_t i = 0; i < copies.size(); ++i) expectLine(copies[i], expected[i], i);
}

}  // namespace
}  // namespace quillory
