/*
 * Turns the two typed fields into a request and carries it out on the corpus. The count parsed in
 * the first step picks the branch in the second, a single page or a crawl, and both branches end
 * in a save.
 */
#include "corpus/WebImport.h"

#include <climits>

#include "base/WhiteSpace.h"

namespace quillory {
namespace {

constexpr int kCountWhenNoNumber = 10;

// A sign alone counts as no number and gives the default, as does a stray character after valid
// digits: "12a" gives 10, not 12.
int parseCount(std::string_view field) {
  std::string_view text = trimWhiteSpace(field);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return kCountWhenNoNumber;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return kCountWhenNoNumber;
    // Capping after each digit keeps value * 10 + 9 well inside long long however many digits
    // follow: "-99999999999" gives -2147483647.
    value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

WebRequest webRequest(std::string_view addressField, std::string_view countField) {
  WebRequest request;
  request.count = parseCount(countField);
  const std::string_view head = addressField.substr(0, 7);
  request.address = head == "http://" || head == "https:/" ? std::string(addressField)
                                                           : "http://" + std::string(addressField);
  return request;
}

void harvestWeb(Korpus& korpus, const WebRequest& request, const std::string& scope,
                const std::string& encoding) {
  try {
    if (request.count == 1)
      korpus.file_add(request.address, "", encoding);
    else
      korpus.crawlWeb(request.address, request.count, scope, encoding);
  } catch (...) {
    korpus.db_save();
    throw;
  }
  korpus.db_save();
}

}  // namespace quillory
