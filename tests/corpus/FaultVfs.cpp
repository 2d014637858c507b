/*
 * Puts a layer between SQLite and its default VFS that can make chosen file calls fail.
 * FaultVfs::install registers the wrapper once; faultOpen then gives each file it opens the method
 * table kMethods. Reads, writes and syncs first ask FaultVfs::check, which compares them with the
 * armed fault, and reach the real file only when it answers SQLITE_OK. The other calls go to the
 * real file or VFS, except for memory mapping, which is declined. The counters are shared by all
 * files and threads and are guarded by the object's mutex.
 */
#include "FaultVfs.h"

#include <filesystem>

namespace quillory::test {
namespace {

// An open file of the wrapper: the wrapped VFS's own file follows it in the same allocation
// (SQLite aligns it to 8 bytes, which both pointers keep for the file after them).
struct FaultFile {
  // Must stay the first member: SQLite holds a pointer to this part, and self() casts it back to
  // the whole FaultFile.
  sqlite3_file base;
  std::string* name;  // base name, owned
  // The bytes behind this struct exist because install() adds the real VFS's szOsFile to the size
  // that SQLite allocates for each file.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// Set in install() before the wrapper is registered, so the functions below can use it without a
// check.
sqlite3_vfs* realVfs = nullptr;
// Has static storage because SQLite keeps the pointer it is registered with.
sqlite3_vfs wrapper;

FaultFile* self(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return self(file)->real(); }

// Turns the general SQLITE_IOERR into the extended code that belongs to the call; other codes,
// such as SQLITE_FULL, pass unchanged.
int codeOf(int code, FaultCall call) {
  if (code != SQLITE_IOERR) return code;
  switch (call) {
    case FaultCall::kRead:
      return SQLITE_IOERR_READ;
    case FaultCall::kWrite:
      return SQLITE_IOERR_WRITE;
    case FaultCall::kSync:
      return SQLITE_IOERR_FSYNC;
  }
  return code;
}

int faultClose(sqlite3_file* file) {
  const int rc = real(file)->pMethods->xClose(real(file));
  // Only the name is freed here, whatever the real close returned: the FaultFile itself lies in
  // memory that SQLite allocated.
  delete self(file)->name;
  return rc;
}

int faultRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  // Asked before the real read, so a failing call leaves the buffer and the real file untouched.
  const int rc = FaultVfs::install().check(FaultCall::kRead, *self(file)->name, amount);
  if (rc != SQLITE_OK) return rc;
  return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int faultWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  // A write that fails here puts none of its bytes into the file, not even a part of them.
  const int rc = FaultVfs::install().check(FaultCall::kWrite, *self(file)->name, amount);
  if (rc != SQLITE_OK) return rc;
  return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int faultSync(sqlite3_file* file, int flags) {
  // A sync counts as 0 bytes, so a bound in bytes is never crossed by syncs; a fault on them has
  // to be set by afterCalls.
  const int rc = FaultVfs::install().check(FaultCall::kSync, *self(file)->name, 0);
  if (rc != SQLITE_OK) return rc;
  return real(file)->pMethods->xSync(real(file), flags);
}

int faultTruncate(sqlite3_file* file, sqlite3_int64 size) {
  return real(file)->pMethods->xTruncate(real(file), size);
}
int faultFileSize(sqlite3_file* file, sqlite3_int64* size) {
  return real(file)->pMethods->xFileSize(real(file), size);
}
int faultLock(sqlite3_file* file, int level) {
  return real(file)->pMethods->xLock(real(file), level);
}
int faultUnlock(sqlite3_file* file, int level) {
  return real(file)->pMethods->xUnlock(real(file), level);
}
int faultCheckReservedLock(sqlite3_file* file, int* out) {
  return real(file)->pMethods->xCheckReservedLock(real(file), out);
}
int faultFileControl(sqlite3_file* file, int op, void* arg) {
  return real(file)->pMethods->xFileControl(real(file), op, arg);
}
int faultSectorSize(sqlite3_file* file) { return real(file)->pMethods->xSectorSize(real(file)); }
int faultDeviceCharacteristics(sqlite3_file* file) {
  return real(file)->pMethods->xDeviceCharacteristics(real(file));
}
int faultShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return real(file)->pMethods->xShmMap(real(file), region, size, extend, out);
}
int faultShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return real(file)->pMethods->xShmLock(real(file), offset, n, flags);
}
void faultShmBarrier(sqlite3_file* file) { real(file)->pMethods->xShmBarrier(real(file)); }
int faultShmUnmap(sqlite3_file* file, int deleteFlag) {
  return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}
int faultFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  // Mapped pages would bypass xRead: reads always take the counted way.
  (void)file, (void)offset, (void)amount;
  *out = nullptr;
  // Success with a null page tells SQLite that nothing is mapped, and it falls back to xRead.
  return SQLITE_OK;
}
int faultUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  (void)file, (void)offset, (void)page;
  return SQLITE_OK;
}

// The initialisers follow the member order of sqlite3_io_methods. Version 3 is the one that
// includes the fetch pair at the end.
const sqlite3_io_methods kMethods = {
    3,
    faultClose,
    faultRead,
    faultWrite,
    faultTruncate,
    faultSync,
    faultFileSize,
    faultLock,
    faultUnlock,
    faultCheckReservedLock,
    faultFileControl,
    faultSectorSize,
    faultDeviceCharacteristics,
    faultShmMap,
    faultShmLock,
    faultShmBarrier,
    faultShmUnmap,
    faultFetch,
    faultUnfetch,
};

int faultOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  FaultFile* faulty = self(file);
  // SQLite closes a file whose pMethods is set even if opening failed, so it stays null until
  // there is a real file to close.
  faulty->base.pMethods = nullptr;
  const int rc = realVfs->xOpen(realVfs, name, faulty->real(), flags, outFlags);
  // Tests the real file's methods and not rc: a failed open may still leave a file that needs its
  // xClose, which SQLite then reaches through kMethods.
  if (faulty->real()->pMethods == nullptr) return rc;
  // SQLite passes a null name for temporary files; they get the empty name. Otherwise
  // "/tmp/x/c.crp3-journal" becomes "c.crp3-journal", the form that Fault::file is compared with.
  faulty->name = new std::string(name ? std::filesystem::path(name).filename().string() : "");
  faulty->base.pMethods = &kMethods;
  return rc;
}

int faultDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return realVfs->xDelete(realVfs, name, syncDir);
}
int faultAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return realVfs->xAccess(realVfs, name, flags, out);
}
int faultFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return realVfs->xFullPathname(realVfs, name, size, out);
}
void* faultDlOpen(sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); }
void faultDlError(sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); }
void (*faultDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return realVfs->xDlSym(realVfs, handle, symbol);
}
void faultDlClose(sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); }
int faultRandomness(sqlite3_vfs*, int size, char* out) {
  return realVfs->xRandomness(realVfs, size, out);
}
int faultSleep(sqlite3_vfs*, int microseconds) { return realVfs->xSleep(realVfs, microseconds); }
int faultCurrentTime(sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); }
int faultGetLastError(sqlite3_vfs*, int size, char* out) {
  return realVfs->xGetLastError ? realVfs->xGetLastError(realVfs, size, out) : 0;
}
int faultCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return realVfs->xCurrentTimeInt64(realVfs, out);
}

}  // namespace

FaultVfs& FaultVfs::install() {
  // The static's initialiser runs once, even when several threads come first together. The object
  // is never deleted, so it outlives any connection that still uses it.
  static FaultVfs* const vfs = [] {
    // Must come before the registration below: afterwards the default would be the wrapper itself,
    // and its calls would run in a circle.
    realVfs = sqlite3_vfs_find(nullptr);
    wrapper = sqlite3_vfs{};
    wrapper.iVersion = 2;
    // Room for both files in one allocation, as FaultFile::real() expects.
    wrapper.szOsFile = static_cast<int>(sizeof(FaultFile)) + realVfs->szOsFile;
    wrapper.mxPathname = realVfs->mxPathname;
    wrapper.zName = "quillory-fault";
    wrapper.xOpen = faultOpen;
    wrapper.xDelete = faultDelete;
    wrapper.xAccess = faultAccess;
    wrapper.xFullPathname = faultFullPathname;
    wrapper.xDlOpen = faultDlOpen;
    wrapper.xDlError = faultDlError;
    wrapper.xDlSym = faultDlSym;
    wrapper.xDlClose = faultDlClose;
    wrapper.xRandomness = faultRandomness;
    wrapper.xSleep = faultSleep;
    wrapper.xCurrentTime = faultCurrentTime;
    wrapper.xGetLastError = faultGetLastError;
    wrapper.xCurrentTimeInt64 = faultCurrentTimeInt64;
    // The 1 makes the wrapper the default VFS for connections opened from now on.
    sqlite3_vfs_register(&wrapper, 1);
    return new FaultVfs;
  }();
  return *vfs;
}

void FaultVfs::arm(const Fault& fault) {
  const std::lock_guard lock(mutex_);
  armed_ = true;
  fault_ = fault;
  // Each arming counts from zero, so calls made before it do not use up the new fault's allowance.
  calls_ = bytes_ = struck_ = 0;
}

void FaultVfs::disarm() {
  const std::lock_guard lock(mutex_);
  // struck_ is kept, so the number of failures can still be read after disarming.
  armed_ = false;
}

std::int64_t FaultVfs::struck() const {
  const std::lock_guard lock(mutex_);
  return struck_;
}

int FaultVfs::check(FaultCall call, const std::string& file, std::int64_t bytes) {
  const std::lock_guard lock(mutex_);
  if (!armed_ || call != fault_.call || file != fault_.file) return SQLITE_OK;
  // With afterCalls = 2 the calls numbered 0 and 1 pass and the third strikes. With afterBytes =
  // 4096 a first write of 4096 passes (4096 > 4096 is false) and the next one strikes (8192 >
  // 4096).
  const bool strikes =
      fault_.afterBytes >= 0 ? bytes_ + bytes > fault_.afterBytes : calls_ >= fault_.afterCalls;
  ++calls_;
  if (!strikes) {
    // Only bytes that went through are added. With afterBytes = 1000, a write of 800 passes, one
    // of 400 fails, and a later one of 100 still passes, at 900.
    bytes_ += bytes;
    return SQLITE_OK;
  }
  // Once the allowed number of failures is used up, calls go through again: with failures = 1 only
  // the first striking call fails.
  if (fault_.failures >= 0 && struck_ >= fault_.failures) return SQLITE_OK;
  ++struck_;
  return codeOf(fault_.code, call);
}

}  // namespace quillory::test
