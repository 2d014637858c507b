// A progress bar on standard error, drawn only when standard error is a terminal, so that scripts
// that capture stderr see error lines only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "corpus/store/Progress.h"

namespace quillory::cli {

class TerminalProgress : public Progress {
 public:
  // Draws on `out` when `enabled`; otherwise every call does nothing.
  TerminalProgress(std::FILE* out, bool enabled) : out_(out), enabled_(enabled) {}
  // Enabled when stderr is a terminal.
  static TerminalProgress forStderr();

  void setMaximum(std::int64_t units) override;
  void step() override;
  void reset() override;

 private:
  void draw();

  std::FILE* out_;
  bool enabled_;
  std::int64_t maximum_ = 0;
  std::int64_t value_ = 0;
};

}  // namespace quillory::cli
