// DecodeError: the failure of decodeText for bytes that are invalid in the chosen encoding.
#pragma once

#include <string>

#include "base/Error.h"

namespace quillory {

// Its kind is ErrorKind::Undecodable. what() is a complete sentence ("Byte 0xE4 at offset 12 is
// not valid in the encoding utf_8.");
// detail() is the same reason as a clause without the capital and the full stop, for callers that
// put the name of the source in front of it.
class DecodeError : public Error {
 public:
  explicit DecodeError(const std::string& detail);

  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

}  // namespace quillory
