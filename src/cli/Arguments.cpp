/*
 * Sorts raw arguments into positionals, flags and valued options, guided by the list of options a
 * command accepts. One pass from left to right does it, and the first unknown or malformed option
 * ends it with a UsageError.
 */
#include "cli/Arguments.h"

#include <algorithm>

namespace quillory::cli {

std::string Arguments::value(const std::string& name, const std::string& fallback) const {
  const auto found = values.find(name);
  return found == values.end() ? fallback : found->second;
}

Arguments parseArguments(const std::vector<std::string>& args,
                         const std::vector<OptionSpec>& options) {
  Arguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single dash does not make an option, so "-5" is positional.
    if (optionsEnded || !arg.starts_with("--")) {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // For "--left=20" the sign is at 6, so the name is the 4 characters from 2, "left", and the
    // value is "20".
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const auto spec = std::find_if(options.begin(), options.end(),
                                   [&](const OptionSpec& o) { return o.name == name; });
    if (spec == options.end()) throw UsageError("unknown option --" + name);
    if (!spec->takesValue) {
      if (equals != std::string::npos) throw UsageError("option --" + name + " takes no value");
      parsed.flags.insert(name);
    } else if (equals != std::string::npos) {
      parsed.values[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, so "--min ---" works; advancing i keeps
      // it from being read again.
      parsed.values[name] = args[++i];
    } else {
      throw UsageError("option --" + name + " needs a value");
    }
  }
  return parsed;
}

}  // namespace quillory::cli
