/*
 * Turns the two fields as typed into a request and carries it out on a corpus. parseCount and the
 * prefix check in webRequest settle the count and the address, and harvestWeb chooses between
 * addOnePage and a crawl by that count. Both routes report through one HarvestOutcome. In the
 * single-page route a stop arrives as an exception and is turned into an outcome there; other
 * failures pass through harvestWeb, which saves first.
 */
#include "corpus/intake/WebImport.h"

#include <climits>

#include "base/Error.h"
#include "base/WhiteSpace.h"
#include "textimport/ConvertText.h"

namespace quillory {
namespace {

constexpr int kCountWhenNoNumber = 10;

// Accepts one sign and then digits to the end, so "-3" gives -3, while "12a", "+-5" and a lone "-"
// give the fallback.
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
    // Capping after every digit keeps the next multiplication far inside long long, however long
    // the input: "99999999999" ends as 2147483647. The negated cap also fits an int.
    value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

bool isErrorStatus(long status) { return status >= 400 && status <= 599; }

HarvestOutcome addOnePage(Korpus& korpus, const std::string& address, const std::string& encoding) {
  HarvestOutcome outcome;
  outcome.pages.stored = 1;
  // An address that the conversion takes for a local file goes to file_add as a file would.
  if (ConvertText::readerFor(address) != ConvertText::Reader::kWebPage) {
    korpus.file_add(address, "", encoding);
    return outcome;
  }
  try {
    // Without a master the answer is always false, so this callback then never asks for a stop.
    const ConvertText page(address, encoding,
                           [&korpus] { return korpus.master && korpus.master->stopRequested(); });
    // An empty text makes file_add convert the address once more, and then fail.
    korpus.file_add(address, page.txt, encoding);
    // Noted only once file_add has returned: a stored page with status 404 gives 404, one with 200
    // leaves 0.
    if (isErrorStatus(page.webStatus)) outcome.singlePageError = page.webStatus;
  } catch (const Error& error) {
    // Only a stop counts as a normal end; it replaces the stored count of 1 set above.
    if (error.kind() != ErrorKind::Stopped) throw;
    outcome.pages = {.stored = 0, .skippedErrorPages = 0, .stopped = true};
  }
  return outcome;
}

}  // namespace

WebRequest webRequest(std::string_view addressField, std::string_view countField) {
  WebRequest request;
  request.count = parseCount(countField);
  // Seven characters are enough to tell both schemes apart from the rest, and substr simply yields
  // less for a shorter field. The comparison is exact, including case.
  const std::string_view head = addressField.substr(0, 7);
  request.address = head == "http://" || head == "https:/" ? std::string(addressField)
                                                           : "http://" + std::string(addressField);
  return request;
}

HarvestOutcome harvestWeb(Korpus& korpus, const WebRequest& request, const std::string& scope,
                          const std::string& encoding) {
  HarvestOutcome outcome;
  try {
    if (request.count == 1)
      outcome = addOnePage(korpus, request.address, encoding);
    else
      outcome.pages = korpus.crawlWeb(request.address, request.count, scope, encoding);
  } catch (...) {
    korpus.db_save();
    throw;
  }
  // Kept outside the try block, so a commit that fails here is not attempted again by the handler.
  korpus.db_save();
  return outcome;
}

}  // namespace quillory
