/*
 * Redraws a single terminal line in place: every draw goes back to the first column and overwrites
 * the bar before it, and a reset erases it. Nothing is drawn until a positive maximum is set.
 */
#include "cli/TerminalProgress.h"

#include <unistd.h>

#include <string>

namespace quillory::cli {

TerminalProgress TerminalProgress::forStderr() { return TerminalProgress(stderr, isatty(2) == 1); }

void TerminalProgress::setMaximum(std::int64_t units) {
  maximum_ = units;
  draw();
}

void TerminalProgress::step() {
  ++value_;
  draw();
}

void TerminalProgress::reset() {
  value_ = 0;
  if (enabled_) {
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
  }
}

void TerminalProgress::draw() {
  if (!enabled_ || maximum_ <= 0) return;
  constexpr int kWidth = 40;
  // Capped so that steps past the maximum cannot make `kWidth - filled` negative; the printed
  // count stays uncapped.
  const std::int64_t shown = value_ < maximum_ ? value_ : maximum_;
  const int filled = static_cast<int>(shown * kWidth / maximum_);
  std::string bar(filled, '#');
  bar.append(kWidth - filled, '-');
  std::fprintf(out_, "\r[%s] %lld/%lld", bar.c_str(), static_cast<long long>(value_),
               static_cast<long long>(maximum_));
  std::fflush(out_);
}

}  // namespace quillory::cli
