// A tiny HTTP/1.0 server for tests, on a loopback address (127.0.0.1 unless another one such as
// 127.0.0.2 is given) at a free port, answering from a table of pages.
//
// Each page is keyed by its request target (path and query, as sent), or by its path alone.
// "{root}" in a body or in a Location header stands for "http://<address>:<port>". A target not in
// the table gets status 404 and the body "<h1>Not Found</h1>". A page marked `hang` is never
// answered (its connection stays open until the server stops), for testing time limits. The server
// answers one request per connection, one connection at a time, on its own thread, and logs every
// request.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillory::testing {

struct Page {
  Page(int status_ = 200, std::string body_ = "", std::string location_ = "", bool hang_ = false)
      : status(status_), body(std::move(body_)), location(std::move(location_)), hang(hang_) {}
  int status;
  std::string body;
  std::string location;  // a Location header when not empty
  bool hang;             // never answered
};

struct LoggedRequest {
  std::string target;
  std::string host;
  std::string userAgent;
};

class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::map<std::string, Page> site, const std::string& host = "127.0.0.1")
      : site_(std::move(site)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        (ntohl(address.sin_addr.s_addr) >> 24) != 127)
      throw std::logic_error("a test server listens on a loopback address only, not " + host);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(stopPipe_) != 0)
      throw std::runtime_error("the test server cannot listen on " + host);
    root_ = "http://" + host + ":" + std::to_string(ntohs(address.sin_port));
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalHttpServer() {
    (void)!write(stopPipe_[1], "x", 1);
    thread_.join();
    for (const int fd : hanging_) close(fd);
    close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // "http://<address>:<port>" followed by target.
  std::string url(const std::string& target = "") const { return root_ + target; }
  const std::string& root() const { return root_; }

  std::vector<LoggedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> targets;
    for (const LoggedRequest& request : requests()) targets.push_back(request.target);
    return targets;
  }

 private:
  void serve() {
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const int client = accept(listener_, nullptr, nullptr);
      if (client >= 0) answer(client);
    }
  }

  static std::string header(const std::string& head, const std::string& name) {
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    const std::size_t begin = at + name.size() + 4;
    return head.substr(begin, head.find("\r\n", begin) - begin);
  }

  void answer(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = read(client, buffer, sizeof buffer);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    const std::size_t space = head.find(' ');
    const std::string target = space == std::string::npos
                                   ? ""
                                   : head.substr(space + 1, head.find(' ', space + 1) - space - 1);
    {
      std::lock_guard lock(mutex_);
      log_.push_back({target, header(head, "Host"), header(head, "User-Agent")});
    }
    auto found = site_.find(target);
    if (found == site_.end()) found = site_.find(target.substr(0, target.find('?')));
    const Page page = found != site_.end() ? found->second : Page{404, "<h1>Not Found</h1>"};
    if (page.hang) {
      hanging_.push_back(client);
      return;
    }
    const std::string body = withRoot(page.body);
    std::string response = "HTTP/1.0 " + std::to_string(page.status) + " Test\r\n";
    if (!page.location.empty()) response += "Location: " + withRoot(page.location) + "\r\n";
    response += "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < response.size();) {
      const ssize_t put = ::write(client, response.data() + sent, response.size() - sent);
      if (put <= 0) break;
      sent += static_cast<std::size_t>(put);
    }
    close(client);
  }

  std::string withRoot(std::string text) const {
    for (std::size_t at; (at = text.find("{root}")) != std::string::npos;)
      text.replace(at, 6, root_);
    return text;
  }

  std::map<std::string, Page> site_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::string root_;
  std::vector<int> hanging_;
  mutable std::mutex mutex_;
  std::vector<LoggedRequest> log_;
  std::thread thread_;
};

}  // namespace quillory::testing
