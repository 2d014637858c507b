/*
 * Draws a progress bar into a temporary file and compares the characters written: one line redrawn
 * in place, then cleared, or nothing when drawing is disabled.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/TerminalProgress.h"

namespace quillory::cli {
namespace {

std::string drawn(bool enabled, int maximum, int steps) {
  std::FILE* out = std::tmpfile();
  TerminalProgress progress(out, enabled);
  progress.setMaximum(maximum);
  for (int i = 0; i < steps; ++i) progress.step();
  progress.reset();
  // The write position is the length of the output, so it must be taken before rewind.
  std::string text(static_cast<std::size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text;
}

TEST(TerminalProgressTest, RedrawsOneLineAndClearsItAtTheEnd) {
  const std::string text = drawn(true, 4, 2);
  EXPECT_NE(text.find("\r[" + std::string(40, '-') + "] 0/4"), std::string::npos) << text;
  // 2 of 4 steps fill 20 of the 40 cells.
  EXPECT_NE(text.find("\r[" + std::string(20, '#') + std::string(20, '-') + "] 2/4"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find('\n'), std::string::npos) << "the bar never scrolls the terminal";
  EXPECT_TRUE(text.ends_with("\r\033[K")) << text;
}

TEST(TerminalProgressTest, DrawsNothingWhenNotATerminalOrWithoutWork) {
  EXPECT_EQ(drawn(false, 4, 4), "");
  // Even with a maximum of 0, reset writes the clearing sequence.
  EXPECT_EQ(drawn(true, 0, 0), "\r\033[K");
}

}  // namespace
}  // namespace quillory::cli
