// HttpClient: one GET request on libcurl, for web pages.
//
// Only http and https are ever fetched, on the first request and on every redirect. Redirects are
// followed (at most kMaxRedirects). The status code is not looked at: the body of an error page
// is returned like any other. Requests name the program in their User-Agent header
// ("Quillory/<version>"). Characters that may not stand in an address (blanks, controls, bytes
// above 0x7E, " < > \ ^ ` { | }) are percent-encoded for the request only; a "#" part is not sent.
//
// Failures throw quillory::Error naming the address and the reason: an address that is not http
// or https, an unknown host, a refused connection, a failed certificate check, too many
// redirects, a body larger than the limit, a request over its time limit. Its kind tells three of
// them apart: ConnectFailed (the host is unknown or refuses the connection), TimedOut and
// TooManyRedirects; the others are General.
#pragma once

#include <string>

namespace quillory {

struct HttpLimits {
  long connectTimeoutSeconds = 20;  // to reach the server
  long totalTimeoutSeconds = 90;    // for the whole request, redirects included
  long maxRedirects = 10;
  long long maxBodyBytes = 256LL << 20;
};

struct HttpResponse {
  long status = 0;
  std::string body;      // the raw bytes
  std::string finalUrl;  // the address reached after redirects
};

HttpResponse httpGet(const std::string& url, const HttpLimits& limits = {});

}  // namespace quillory
