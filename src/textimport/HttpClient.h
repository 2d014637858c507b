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
// redirects, a body larger than the limit, a request over its time limit, a request stopped by its
// caller. Its kind tells four of them apart: ConnectFailed (the host is unknown or refuses the
// connection), TimedOut, TooManyRedirects and Stopped; the others are General.
#pragma once

#include <functional>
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
  // The address of a redirect that the caller's filter did not allow; status and body are then
  // those of the redirecting answer. Empty otherwise.
  std::string unfollowedRedirect;
};

// Decides whether a redirect to address (absolute, as the client would request it) is followed.
using RedirectFilter = std::function<bool(const std::string& address)>;

// Asked from the calling thread while a request runs, at least ten times a second also while the
// server stays silent; true ends the request at once.
using StopRequest = std::function<bool()>;

// Without a filter, redirects are followed as described above. With one, each redirect is shown
// to it first: a redirect it refuses ends the request without error (unfollowedRedirect), and
// the limit kMaxRedirects and the protocol rule hold as before. When stopRequested (if given)
// turns true, the request ends within a tenth of a second with an Error of kind Stopped.
HttpResponse httpGet(const std::string& url, const HttpLimits& limits = {},
                     const RedirectFilter& mayFollow = {}, const StopRequest& stopRequested = {});

// url as a request may send it: the characters that may not stand in an address percent-encoded.
std::string encodeForRequest(const std::string& url);

}  // namespace quillory
