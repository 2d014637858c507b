// Error: the one exception type of the core library.
//
// Every failure that a user can cause (a missing file, undecodable bytes, a broken document, a
// database that cannot be written) is thrown as an Error whose what() is a complete sentence fit
// for a warning box or a line on stderr. Programming errors may still throw std::logic_error.
#pragma once

#include <stdexcept>
#include <string>

namespace quillory {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillory
