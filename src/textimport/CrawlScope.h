// CrawlScope: which addresses a crawl may fetch, judged on the parsed address rather than on its
// text, so that a start address quoted in a query ("http://other/?x=<start>"), a user name
// ("http://<start host>@other/") or a look-alike host does not lead the crawl elsewhere.
//
// An address is in the scope when it is an absolute http or https address with the start
// address's scheme, host (compared without regard to ASCII case) and port (an absent port is the
// scheme's default, so "http://h/" and "http://h:80/" are one server), and carries no user name
// or password. The subdirectory scope further requires its path (after "." and ".." segments are
// resolved) to begin with the start address's folder: the path up to and including its last "/".
// A path with a percent-encoded "." ("%2e") is outside the subdirectory scope, since a server
// may decode it into a ".." segment. Query and fragment play no part.
//
// Nothing here throws: an address that does not parse is outside every scope, and a start address
// that does not parse has an empty scope.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillory {

enum class CrawlScopeKind { kServer, kSubdirectory };

class CrawlScope {
 public:
  CrawlScope(std::string_view startAddress, CrawlScopeKind kind);

  bool contains(std::string_view address) const;

 private:
  struct Parts {
    std::string scheme, host, port, path;
    bool hasUserInfo = false;
  };
  static std::optional<Parts> parse(std::string_view address);

  std::optional<Parts> start_;
  std::string folder_;
  CrawlScopeKind kind_;
};

}  // namespace quillory
