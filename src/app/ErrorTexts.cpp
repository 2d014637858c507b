/*
 * Classifies errors for the code that reports them: errorKindKey maps a kind to the key of its
 * catalogue text, and isStop tells a stopped operation from a real failure.
 */
#include "app/ErrorTexts.h"

namespace quillory {

const char* errorKindKey(ErrorKind kind) {
  // There is no default branch, so compilers can warn about a kind that was added without a key.
  switch (kind) {
    case ErrorKind::General:
      return nullptr;
    case ErrorKind::Undecodable:
      return "ErrUndecodable";
    case ErrorKind::CorpusReadOnly:
      return "ErrReadOnly";
    case ErrorKind::CorpusLocked:
      return "ErrLocked";
    case ErrorKind::NeedsWriteAccess:
      return "ErrNeedsWrite";
    case ErrorKind::CorpusDamaged:
      return "ErrDamaged";
    case ErrorKind::NotACorpus:
      return "ErrNotCorpus";
    case ErrorKind::ConnectFailed:
      return "ErrConnect";
    case ErrorKind::TimedOut:
      return "ErrTimeout";
    case ErrorKind::TooManyRedirects:
      return "ErrRedirects";
    case ErrorKind::MemoryLimit:
      return "ErrMemory";
    case ErrorKind::Stopped:
      return "ErrStopped";
  }
  return nullptr;
}

bool isStop(std::exception_ptr failure) {
  if (!failure) return false;
  try {
    // An exception_ptr can be inspected only by throwing it again; both handlers keep it from
    // leaving this function.
    std::rethrow_exception(failure);
  } catch (const Error& error) {
    return error.kind() == ErrorKind::Stopped;
  } catch (...) {
  }
  return false;
}

}  // namespace quillory
