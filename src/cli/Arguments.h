// Command-line parsing for quillory-cli: options of the form "--name", "--name VALUE" or
// "--name=VALUE" anywhere among the positional arguments; "--" ends the options.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillory::cli {

// A wrong command line: unknown option, missing value, wrong number of arguments. Exit status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct OptionSpec {
  std::string name;  // without the leading "--"
  bool takesValue = false;
};

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string>
      values;                   // options with a value; a repeated option keeps the last
  std::set<std::string> flags;  // options without a value

  std::string value(const std::string& name, const std::string& fallback) const;
};

// Throws UsageError for an option not in `options` or a value option without its value.
Arguments parseArguments(const std::vector<std::string>& args,
                         const std::vector<OptionSpec>& options);

}  // namespace quillory::cli
