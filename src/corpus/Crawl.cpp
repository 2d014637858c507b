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

void Korpus::crawlWeb(const std::string& url, int anzahl, const std::string& basis,
                      const std::string& encoding) {
  connection();  // no request goes out for a store that could not keep the pages
  std::deque<std::string> url_liste{url};
  std::unordered_set<std::string> besuchte_urls;
  // Links are followed, and redirects too, only within the server or the start folder.
  const CrawlScope scope(
      url, basis == "server" ? CrawlScopeKind::kServer : CrawlScopeKind::kSubdirectory);
  const RedirectFilter withinScope = [&scope](const std::string& address) {
    return scope.contains(address);
  };
  const std::size_t wanted = static_cast<std::size_t>(std::max(anzahl, 0));
  std::size_t stored = 0;
  if (master) master->setMaximum(anzahl);
  while (stored < wanted && !url_liste.empty()) {
    const std::string aktuelle_url = std::move(url_liste.front());
    url_liste.pop_front();
    if (besuchte_urls.contains(aktuelle_url)) continue;
    const HttpResponse response = httpGet(aktuelle_url, {}, withinScope);
    besuchte_urls.insert(aktuelle_url);
    // A page that redirects out of the scope is neither stored nor read for links.
    if (!response.unfollowedRedirect.empty()) continue;
    // An empty text makes file_add fetch the address once more, decoded as UTF-8.
    file_add(aktuelle_url, extract_text(decodeText(response.body, encoding, OnInvalid::kReplace)));
    ++stored;
    // Links resolve against the address asked for, not the one a redirect led to.
    for (const std::string& href : listLinks(response.body)) {
      std::string link = resolveReference(aktuelle_url, href);
      if (link.find('#') == std::string::npos && scope.contains(link))
        url_liste.push_back(std::move(link));
    }
    if (master) master->step();
  }
  if (master) master->reset();
}

}  // namespace quillory
