// Progress: how long operations of the store report their progress, and learn that they should
// stop.
//
// The desktop program implements it with its Worker, which hands each call to the status bar's
// progress bar; quillory-cli with a bar on stderr. An operation calls setMaximum once with its
// number of units of work, step after each unit (step also lets the owner redraw), and reset at its
// end. The store never owns the sink.
//
// stopRequested may turn true at any time, from any thread (the desktop program's Stop button),
// and an operation may ask it from a second thread of its own. An operation asks it between units
// of work: an analysis then throws Error with ErrorKind::Stopped and leaves its previous result
// as it was; an operation that stores texts one by one ends after the text being stored, keeping
// the texts stored before it. A sink that never stops keeps the default.
#pragma once

#include <cstdint>
#include <string>

#include "base/Error.h"

namespace quillory {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void setMaximum(std::int64_t units) = 0;
  virtual void step() = 0;
  virtual void reset() = 0;
  virtual bool stopRequested() const { return false; }
};

// The error of an operation that ends because it was asked to stop: Error with ErrorKind::Stopped
// saying "<what> was stopped.", where what names the operation ("The export").
inline Error stopped(const std::string& what) {
  return Error(ErrorKind::Stopped, what + " was stopped.");
}

// Throws stopped(what) when progress (which may be null) asks to stop.
inline void throwIfStopRequested(const Progress* progress, const std::string& what) {
  if (progress && progress->stopRequested()) throw stopped(what);
}

}  // namespace quillory
