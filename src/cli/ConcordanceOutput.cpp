// The memory limit and the printed lines of the commands that print concordance lines.
#include "cli/ConcordanceOutput.h"

#include "base/WholeNumber.h"
#include "corpus/ExportText.h"

namespace quillory::cli {

std::optional<std::uint64_t> memoryLimitOption(const Arguments& args) {
  const auto found = args.values.find("memory-limit");
  if (found == args.values.end()) return std::nullopt;
  const std::string& text = found->second;
  const std::optional<std::int64_t> mib = readWholeNumber(text);
  if (!mib || *mib <= 0 || *mib > (std::int64_t{1} << 40) ||
      text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError("--memory-limit is a whole number of MiB, not " + quoted(text));
  return static_cast<std::uint64_t>(*mib) << 20;
}

std::string jsonText(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void printConcordance(Output& out, const std::vector<ConcLine>& lines, const std::string& markL,
                      const std::string& markR, bool asJson) {
  for (const ConcLine& line : lines) {
    if (asJson) {
      out.line(jsonText({{"left", std::string(line.links())},
                         {"hit", std::string(line.treffer())},
                         {"right", std::string(line.rechts())},
                         {"path", std::string(line.pfad())},
                         {"text_id", line.txt_id()}}));
    } else {
      out.line(concExportText(line, markL, markR).append("\t").append(escapedPath(line.pfad())));
    }
  }
}

}  // namespace quillory::cli
