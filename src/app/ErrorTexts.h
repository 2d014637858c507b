// The catalogue text for each kind of quillory::Error, so that a warning box can say in the
// user's language what went wrong.
#pragma once

#include <exception>

#include "base/Error.h"

namespace quillory {

// The catalogue key of the text on `kind`; null for ErrorKind::General, which has none (the
// store's English reason is shown then).
const char* errorKindKey(ErrorKind kind);

// Whether `failure` is an Error of ErrorKind::Stopped (false for null).
bool isStop(std::exception_ptr failure);

}  // namespace quillory
