// Korpus::crawlWeb: a bounded breadth-first harvest of web pages into the corpus.
#include <deque>
#include <unordered_set>

#include "corpus/Korpus.h"
#include "textimport/CrawlScope.h"
#include "textimport/Encodings.h"
#include "textimport/HtmlText.h"
#include "textimport/HttpClient.h"
#include "textimport/LinkLister.h"
#include "textimport/UrlResolve.h"

namespace quillory {

CrawlOutcome Korpus::crawlWeb(const std::string& url, int anzahl, const std::string& basis,
                              const std::string& encoding) {
  connection();  // no request goes out for a store that could not keep the pages
  // Every address met so far, queued or fetched: a link is queued once, at its first
  // occurrence, which is where a breadth-first crawl fetches it. The queue points into the set.
  std::unordered_set<std::string> seen{url};
  std::deque<const std::string*> url_liste{&*seen.begin()};
  // Links are followed, and redirects too, only within the server or the start folder.
  const CrawlScope scope(
      url, basis == "server" ? CrawlScopeKind::kServer : CrawlScopeKind::kSubdirectory);
  const RedirectFilter withinScope = [&scope](const std::string& address) {
    return scope.contains(address);
  };
  const StopRequest stopRequested = [this] { return master && master->stopRequested(); };
  const std::size_t wanted = static_cast<std::size_t>(std::max(anzahl, 0));
  CrawlOutcome outcome;
  if (master) master->setMaximum(anzahl);
  try {
    while (outcome.stored < wanted && !url_liste.empty()) {
      if (stopRequested()) {
        outcome.stopped = true;
        break;
      }
      const std::string& aktuelle_url = *url_liste.front();
      url_liste.pop_front();
      const HttpResponse response = httpGet(aktuelle_url, {}, withinScope, stopRequested);
      // A page that redirects out of the scope is neither stored nor read for links.
      if (!response.unfollowedRedirect.empty()) continue;
      // Nor is an error page, which says nothing of the site's texts.
      if (response.status >= 400 && response.status <= 599) {
        ++outcome.skippedErrorPages;
        continue;
      }
      // An empty text makes file_add fetch the address once more, decoded as UTF-8.
      file_add(aktuelle_url,
               extract_text(decodeText(response.body, encoding, OnInvalid::kReplace)));
      ++outcome.stored;
      // Links resolve against the address asked for, not the one a redirect led to. They are
      // taken as the page is parsed, and only new ones within the scope are kept.
      forEachLink(response.body, [&](std::string_view href) {
        std::string link = resolveReference(aktuelle_url, href);
        if (link.find('#') != std::string::npos || seen.contains(link) || !scope.contains(link))
          return;
        url_liste.push_back(&*seen.insert(std::move(link)).first);
      });
      if (master) master->step();
    }
  } catch (const Error& error) {  // a stop while a page was being fetched
    if (error.kind() != ErrorKind::Stopped) throw;
    outcome.stopped = true;
  }
  if (master) master->reset();
  return outcome;
}

}  // namespace quillory
