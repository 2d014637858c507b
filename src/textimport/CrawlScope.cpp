/*
 * Decides whether an address belongs to a crawl by comparing URL components that libcurl has
 * split. The constructor parses the start address once and derives its folder; contains sends each
 * candidate through the same parse, so both sides are normalized alike before they are compared. A
 * failed parse is an empty optional, which contains turns into false.
 */
#include "textimport/CrawlScope.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "textimport/HttpClient.h"

namespace quillory {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

// The part of url, or none when it is absent.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  // curl_url_get allocates the string, so it is copied and then released with curl_free.
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

}  // namespace

std::optional<CrawlScope::Parts> CrawlScope::parse(std::string_view address) {
  const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  // Without a default scheme, an address without one does not parse.
  const std::string encoded = encodeForRequest(std::string(address));
  // With flags of 0 libcurl resolves dot segments, so "/docs/../x" is later read back as "/x".
  if (curl_url_set(url.get(), CURLUPART_URL, encoded.c_str(), 0) != CURLUE_OK) return std::nullopt;
  Parts parts;
  const std::optional<std::string> scheme = part(url.get(), CURLUPART_SCHEME);
  const std::optional<std::string> host = part(url.get(), CURLUPART_HOST);
  const std::optional<std::string> port = part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || !port) return std::nullopt;
  parts.scheme = lowerAscii(*scheme);
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
  parts.host = lowerAscii(*host);
  parts.port = *port;
  parts.path = part(url.get(), CURLUPART_PATH).value_or("/");
  parts.hasUserInfo = part(url.get(), CURLUPART_USER).has_value() ||
                      part(url.get(), CURLUPART_PASSWORD).has_value();
  return parts;
}

CrawlScope::CrawlScope(std::string_view startAddress, CrawlScopeKind kind)
    : start_(parse(startAddress)), kind_(kind) {
  // For "/docs/a.html" the last slash is at 5, so folder_ is "/docs/"; for "/docs" it is "/".
  if (start_) folder_ = start_->path.substr(0, start_->path.rfind('/') + 1);
}

bool CrawlScope::contains(std::string_view address) const {
  if (!start_) return false;
  const std::optional<Parts> parts = parse(address);
  if (!parts || parts->hasUserInfo || parts->scheme != start_->scheme ||
      parts->host != start_->host || parts->port != start_->port)
    return false;
  if (kind_ == CrawlScopeKind::kServer) return true;
  // The slash that ends folder_ keeps "/docs2/a" out of "/docs/". Lowering the case first lets one
  // search find both "%2e" and "%2E".
  return parts->path.starts_with(folder_) &&
         lowerAscii(parts->path).find("%2e") == std::string::npos;
}

}  // namespace quillory
