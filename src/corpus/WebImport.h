// WebImport: what the web dialog's search button does with the corpus, apart from the window.
//
// webRequest applies the rules for the two fields as typed; harvestWeb adds the pages: a count of
// exactly 1 adds the one address through file_add (the text conversion's choice by name applies,
// so an address ending in ".txt" fails there), any other count crawls (Korpus::crawlWeb; a count
// of 0 or less adds nothing). harvestWeb commits in every case, so that pages stored before a
// failure are kept, and then passes the failure on unchanged (a commit that fails after a failed
// harvest is thrown instead); reporting it ("Error:" line, warning box) is the caller's business.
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

// scope: "server" (the whole server) or anything else (only the start directory).
void harvestWeb(Korpus& korpus, const WebRequest& request, const std::string& scope,
                const std::string& encoding);

}  // namespace quillory
