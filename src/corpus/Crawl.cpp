// Korpus::crawlWeb: a bounded breadth-first harvest of web pages into the corpus.
#include <deque>
#include <unordered_set>

#include "corpus/Korpus.h"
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
  // A followed link must contain this address: the server's root or the start directory.
  const std::string base = resolveReference(url, basis == "server" ? "/" : "./");
  if (master) master->setMaximum(anzahl);
  while (besuchte_urls.size() < static_cast<std::size_t>(std::max(anzahl, 0)) &&
         !url_liste.empty() && !(master && master->stopRequested())) {
    const std::string aktuelle_url = std::move(url_liste.front());
    url_liste.pop_front();
    if (besuchte_urls.contains(aktuelle_url)) continue;
    const HttpResponse response = httpGet(aktuelle_url);
    besuchte_urls.insert(aktuelle_url);
    // An empty text makes file_add fetch the address once more, decoded as UTF-8.
    file_add(aktuelle_url, extract_text(decodeText(response.body, encoding, OnInvalid::kReplace)));
    // Links resolve against the address asked for, not the one a redirect led to.
    for (const std::string& href : listLinks(response.body)) {
      std::string link = resolveReference(aktuelle_url, href);
      if (link.starts_with("http") && link.find(base) != std::string::npos &&
          link.find('#') == std::string::npos)
        url_liste.push_back(std::move(link));
    }
    if (master) master->step();
  }
  if (master) master->reset();
}

}  // namespace quillory
