// WebImport: what the web dialog's search button does with the corpus, apart from the window.
//
// webRequest applies the rules for the two fields as typed; harvestWeb adds the pages: a count of
// exactly 1 adds the one address through the text conversion and file_add (the conversion's
// choice by name applies, so an address ending in ".txt" fails there; a page that answers with an
// error status is added all the same), any other count crawls (Korpus::crawlWeb; a count of 0 or
// less adds nothing). A stop asked for through the corpus's master, also while a page is being
// fetched, ends the harvest without failure. harvestWeb commits in every case, so that pages
// stored before a failure are kept, and then passes the failure on unchanged (a commit that fails
// after a failed harvest is thrown instead); reporting it ("Error:" line, warning box) is the
// caller's business.
#pragma once

#include <string>
#include <string_view>

#include "corpus/Korpus.h"

namespace quillory {

struct WebRequest {
  std::string address;
  int count = 1;
};

// The count: the whole number in countField (decimal digits, optionally a sign, optionally white
// space round it; held to the range of int), else 10. The address: addressField as typed, with
// "http://" put in front unless its first seven characters are "http://" or "https:/".
WebRequest webRequest(std::string_view addressField, std::string_view countField);

struct HarvestOutcome {
  CrawlOutcome pages;  // for a count of 1: one page stored or none (stopped)
  long singlePageError =
      0;  // the error status (400 to 599) of the one page of a count of 1, else 0
};

// scope: "server" (the whole server) or anything else (only the start directory).
HarvestOutcome harvestWeb(Korpus& korpus, const WebRequest& request, const std::string& scope,
                          const std::string& encoding);

}  // namespace quillory
