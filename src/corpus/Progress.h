// Progress: how long operations of the store report their progress.
//
// The desktop program implements it with the status bar's progress bar; quillory-cli with a bar on
// stderr. An operation calls setMaximum once with its number of units of work, step after each
// unit (step also lets the owner redraw), and reset at its end. The store never owns the sink.
#pragma once

#include <cstdint>

namespace quillory {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void setMaximum(std::int64_t units) = 0;
  virtual void step() = 0;
  virtual void reset() = 0;
};

}  // namespace quillory
