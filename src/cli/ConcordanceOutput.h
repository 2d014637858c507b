// What the commands that print concordance lines share (conc, colloc --lines): the memory limit
// they take and the lines as they print them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "corpus/search/ConcLine.h"

namespace quillory::cli {

// value as one line of JSON that reaches a terminal as text only: JSON's own escapes for the C0
// controls (\n, \t, \u001b ...), and \u007f to \u009f for DEL and the C1 controls and \ufffe,
// \uffff for the noncharacters, which JSON would leave raw. Bytes that are no UTF-8 become U+FFFD.
std::string jsonText(const nlohmann::ordered_json& value);

// Each line as conc prints it, in order (made on a few threads at once): the context with the
// hit between markL and markR, white space made single spaces, a tab and the escaped path; or
// with asJson one object {"left", "hit", "right", "path", "text_id"}.
void printConcordance(Output& out, const std::vector<ConcLine>& lines, const std::string& markL,
                      const std::string& markR, bool asJson);

}  // namespace quillory::cli
