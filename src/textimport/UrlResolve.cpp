/*
 * Combines a base and a reference by cutting both into views, choosing each component from one
 * side or the other, and joining the choices into a new string. A relative path is merged with the
 * base's directory before dot segments are removed, since a leading "../" needs base segments to
 * climb over. The views point into the caller's texts, which must last until the result is built.
 */
#include "textimport/UrlResolve.h"

#include <optional>

namespace quillory {
namespace {

// The five components of RFC 3986 Appendix B; an absent component differs from an empty one.
struct UriParts {
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

// ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
UriParts split(std::string_view uri) {
  UriParts parts;
  // The fragment is cut first because it may itself hold "?": "p#a?b" has the fragment "a?b" and
  // no query.
  if (const std::size_t hash = uri.find('#'); hash != std::string_view::npos) {
    parts.fragment = uri.substr(hash + 1);
    uri = uri.substr(0, hash);
  }
  if (const std::size_t question = uri.find('?'); question != std::string_view::npos) {
    parts.query = uri.substr(question + 1);
    uri = uri.substr(0, question);
  }
  // A colon ends a scheme only if some text and no slash comes before it: "b/c:d" and ":x" stay
  // paths.
  if (const std::size_t colon = uri.find_first_of(":/");
      colon != std::string_view::npos && colon > 0 && uri[colon] == ':') {
    parts.scheme = uri.substr(0, colon);
    uri = uri.substr(colon + 1);
  }
  if (uri.starts_with("//")) {
    const std::size_t end = uri.find('/', 2);
    parts.authority = uri.substr(2, end == std::string_view::npos ? end : end - 2);
    uri = end == std::string_view::npos ? std::string_view() : uri.substr(end);
  }
  parts.path = uri;
  return parts;
}

// Section 5.2.4.
std::string removeDotSegments(std::string_view input) {
  // For "/b/c/../d" the output grows to "/b/c", "/../d" cuts it back to "/b" and leaves "/d", and
  // the result is "/b/d".
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const std::size_t last = output.rfind('/');
      output.erase(last == std::string::npos ? 0 : last);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // Searching from 1 keeps a leading slash with its segment and makes this branch take at
      // least one character, so the loop ends.
      const std::size_t end = input.find('/', 1);
      const std::size_t length = end == std::string_view::npos ? input.size() : end;
      output.append(input.substr(0, length));
      input.remove_prefix(length);
    }
  }
  return output;
}

// Section 5.2.3.
std::string merge(const UriParts& base, std::string_view referencePath) {
  std::string merged;
  if (base.authority && base.path.empty()) {
    merged = "/";
  } else if (const std::size_t slash = base.path.rfind('/'); slash != std::string_view::npos) {
    // The base's last segment is dropped but its slash kept: "/a/b" with "c" gives "/a/c".
    merged = base.path.substr(0, slash + 1);
  }
  merged.append(referencePath);
  return merged;
}

}  // namespace

std::string resolveReference(std::string_view baseText, std::string_view referenceText) {
  const UriParts base = split(baseText);
  const UriParts reference = split(referenceText);
  // Section 5.2.2.
  std::optional<std::string_view> scheme, authority, query;
  std::string path;
  if (reference.scheme) {
    scheme = reference.scheme;
    authority = reference.authority;
    path = removeDotSegments(reference.path);
    query = reference.query;
  } else {
    scheme = base.scheme;
    if (reference.authority) {
      authority = reference.authority;
      path = removeDotSegments(reference.path);
      query = reference.query;
    } else {
      authority = base.authority;
      if (reference.path.empty()) {
        path = base.path;
        // Presence decides, not length: "#top" keeps the base's query, while a bare "?" replaces
        // it with an empty one.
        query = reference.query ? reference.query : base.query;
      } else {
        path = removeDotSegments(reference.path.starts_with('/') ? std::string(reference.path)
                                                                 : merge(base, reference.path));
        query = reference.query;
      }
    }
  }
  // Section 5.3.
  std::string result;
  if (scheme) result.append(*scheme).append(":");
  if (authority) result.append("//").append(*authority);
  result.append(path);
  if (query) result.append("?").append(*query);
  if (reference.fragment) result.append("#").append(*reference.fragment);
  return result;
}

}  // namespace quillory
