/*
 * Fetches a page by GET with a libcurl easy handle driven through a multi handle, so that the
 * caller can stop it while the server is silent. httpGet sets the options once, then sends one
 * request per round: perform runs it and turns a failed result into an Error, while collectBody
 * gathers the body through the shared Transfer. With a redirect filter the loop follows redirects
 * itself; without one libcurl does, and the loop ends after its first round.
 */
#include "textimport/HttpClient.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "base/Error.h"

namespace quillory {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// How long the transfer waits for the server between two looks at the stop request.
constexpr int kStopPollMilliseconds = 100;

struct Transfer {
  std::string* body;
  long long maxBodyBytes;
  bool tooLarge = false;
};

// Receives the body after libcurl has undone any compression, so the limit holds for the unpacked
// size. The test comes before the append: with a limit of 1000 bytes, 900 held and 200 arriving,
// 1100 is over the limit and none of the 200 is kept.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (static_cast<long long>(transfer->body->size() + bytes) > transfer->maxBodyBytes) {
    transfer->tooLarge = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  transfer->body->append(data, bytes);
  return bytes;
}

// Runs the transfer of handle on multi until it ends or stopRequested turns true (then
// CURLE_ABORTED_BY_CALLBACK): curl_easy_perform could not be stopped while the server is silent.
CURLcode transferUnlessStopped(CURLM* multi, CURL* handle, const StopRequest& stopRequested) {
  if (curl_multi_add_handle(multi, handle) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode result = CURLE_OK;
  for (int running = 1;;) {
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    // Tested before the stop request, so a transfer that has just finished keeps its result.
    // curl_multi_perform reports only faults of the multi handle; how the transfer itself went is
    // in the queued message.
    if (running == 0) {
      int queued = 0;
      const CURLMsg* message = curl_multi_info_read(multi, &queued);
      if (message != nullptr && message->msg == CURLMSG_DONE) result = message->data.result;
      break;
    }
    if (stopRequested && stopRequested()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Returns early when the connection has something to do and otherwise after the poll time, so
    // the stop request is asked again even without traffic.
    curl_multi_poll(multi, nullptr, 0, kStopPollMilliseconds, nullptr);
  }
  // Each break from the loop leads here: the handle must leave multi before the next redirect can
  // add it again.
  curl_multi_remove_handle(multi, handle);
  return result;
}

// Runs the request set up on handle; throws Error naming url and the reason when it fails.
void perform(CURLM* multi, CURL* handle, const std::string& url, const HttpLimits& limits,
             const Transfer& transfer, const char* errorText, const StopRequest& stopRequested) {
  const CURLcode result = transferUnlessStopped(multi, handle, stopRequested);
  if (result == CURLE_ABORTED_BY_CALLBACK)
    throw Error(ErrorKind::Stopped, "Cannot fetch \"" + url + "\": stopped.");
  if (result != CURLE_OK) {
    // The tooLarge flag is needed because a refusal by collectBody arrives as a plain
    // CURLE_WRITE_ERROR. The shift turns bytes into MiB: 268435456 >> 20 gives 256.
    std::string reason;
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
      reason = "the page is larger than " + std::to_string(limits.maxBodyBytes >> 20) + " MiB";
    else if (result == CURLE_UNSUPPORTED_PROTOCOL)
      reason = "only http and https addresses are fetched (" + std::string(errorText) + ")";
    else if (result == CURLE_OPERATION_TIMEDOUT)
      reason = "no complete answer within the time limit (" + std::string(errorText) + ")";
    else
      reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    ErrorKind kind = ErrorKind::General;
    if (result == CURLE_OPERATION_TIMEDOUT)
      kind = ErrorKind::TimedOut;
    else if (result == CURLE_TOO_MANY_REDIRECTS)
      kind = ErrorKind::TooManyRedirects;
    else if (result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST ||
             result == CURLE_COULDNT_RESOLVE_PROXY)
      kind = ErrorKind::ConnectFailed;
    throw Error(kind, "Cannot fetch \"" + url + "\": " + reason + ".");
  }
}

// Throwing on a refused option keeps a request from going out without, say, its protocol or size
// limit.
void check(CURLcode code) {
  if (code != CURLE_OK)
    throw Error(std::string("The web client could not be set up: ") + curl_easy_strerror(code) +
                ".");
}

}  // namespace

std::string encodeForRequest(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // A "%" passes unchanged, so sequences that are already encoded are not encoded twice. Other
    // bytes are taken singly: "é" in UTF-8 is C3 A9 and becomes "%C3%A9".
    if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

HttpResponse httpGet(const std::string& url, const HttpLimits& limits,
                     const RedirectFilter& mayFollow, const StopRequest& stopRequested) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  const std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!curl || !multi) throw Error("The web client could not be set up.");
  CURL* handle = curl.get();
  HttpResponse response;
  Transfer transfer{&response.body, limits.maxBodyBytes};
  char errorText[CURL_ERROR_SIZE] = "";
  check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"));
  check(curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  // With a filter, every redirect is taken here, one request at a time.
  check(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, mayFollow ? 0L : 1L));
  check(curl_easy_setopt(handle, CURLOPT_MAXREDIRS, limits.maxRedirects));
  check(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds));
  check(curl_easy_setopt(handle, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds));
  check(curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.maxBodyBytes)));
  // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
  // threads.
  check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
  check(curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quillory/" QUILLORY_VERSION));
  check(curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, ""));  // every coding libcurl decodes
  check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collectBody));
  check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer));
  check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText));

  std::string requestUrl = encodeForRequest(url);
  for (long redirects = 0;; ++redirects) {
    check(curl_easy_setopt(handle, CURLOPT_URL, requestUrl.c_str()));
    // Drops the body of the redirect just followed, which would otherwise stand before the next
    // one and count towards the limit.
    response.body.clear();
    perform(multi.get(), handle, url, limits, transfer, errorText, stopRequested);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    // The string belongs to libcurl, so it is copied before the handle is used again. It stays
    // null when the answer names no redirect target.
    const char* next = nullptr;
    if (!mayFollow || curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &next) != CURLE_OK ||
        next == nullptr || response.status < 300 || response.status > 399)
      break;
    if (!mayFollow(next)) {
      response.unfollowedRedirect = next;
      break;
    }
    // With maxRedirects at 10 this is reached with redirects == 10 on the eleventh answer: ten
    // redirects were followed, and one more that the filter allows throws.
    if (redirects == limits.maxRedirects)
      throw Error(ErrorKind::TooManyRedirects, "Cannot fetch \"" + url + "\": more than " +
                                                   std::to_string(limits.maxRedirects) +
                                                   " redirects.");
    requestUrl = next;
  }
  const char* effective = nullptr;
  curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
  if (effective != nullptr) response.finalUrl = effective;
  return response;
}

}  // namespace quillory
