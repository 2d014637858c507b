// A SQLite VFS for tests that makes the disk fail on demand: it wraps the process's default VFS,
// registers itself as the new default (every connection opened afterwards goes through it, the
// store's and a test's own alike) and passes every call on, until a fault is armed. An armed fault
// fails the reads, writes or syncs of one file (named by its base name, such as "c.crp3" or
// "c.crp3-journal") once a number of those calls, or of bytes, went through: with SQLITE_FULL, as
// a full disk, or with SQLite's I/O error code of that call (SQLITE_IOERR_READ, _WRITE, _FSYNC).
//
// Usage: FaultVfs& disk = FaultVfs::install(); before the connections are opened, then
// disk.arm({...}) right before the step that is to fail, and disk.disarm() before checking the
// file with a plain connection. Thread-safe: the worker thread of the desktop program may be the
// one that meets the fault.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>

namespace quillory::test {

enum class FaultCall { kRead, kWrite, kSync };

struct Fault {
  FaultCall call = FaultCall::kWrite;
  std::string file;              // base name of the file whose calls fail
  std::int64_t afterCalls = 0;   // calls that succeed before the fault strikes
  std::int64_t afterBytes = -1;  // when not negative: bytes read or written that succeed first
                                 // (the call that would cross the bound fails whole)
  int code = SQLITE_FULL;        // SQLITE_FULL or SQLITE_IOERR
  std::int64_t failures = -1;    // calls that fail once it has struck; negative: all of them
};

class FaultVfs {
 public:
  // Registers the wrapper as the default VFS on first use; the same object afterwards.
  static FaultVfs& install();

  void arm(const Fault& fault);
  void disarm();
  // Calls that failed since the last arm.
  std::int64_t struck() const;

  // For the wrapped files: SQLITE_OK, or the code this call fails with.
  int check(FaultCall call, const std::string& file, std::int64_t bytes);

 private:
  FaultVfs() = default;

  mutable std::mutex mutex_;
  bool armed_ = false;
  Fault fault_;
  std::int64_t calls_ = 0;
  std::int64_t bytes_ = 0;
  std::int64_t struck_ = 0;
};

}  // namespace quillory::test
