/*
 * Decides whether an address may go to the system's opener by comparing it with a list of
 * patterns. Text with control characters, spaces or backslashes is refused first. What remains is
 * split into scheme, host and port, and each web pattern goes through the same parser, so both
 * sides are compared in one normal form. Mail addresses skip the parser and must equal their
 * pattern letter for letter.
 */
#include "plugins/opener_scope.hpp"

#include <optional>
#include <string>

#include "framework/text.hpp"

namespace zunta::plugins {

namespace {

struct WebAddress {
  std::string scheme;
  std::string host;
  int port = 0;
};

// scheme://host[:port][/…] with no user part; nullopt for anything else.
std::optional<WebAddress> parse_web(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  WebAddress a;
  a.scheme = fw::ascii_lower(url.substr(0, colon));
  if (a.scheme != "http" && a.scheme != "https") return std::nullopt;
  std::string_view rest = url.substr(colon + 3);
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  a.port = a.scheme == "https" ? 443 : 80;
  // A bracketed IPv6 authority stays whole, port text included: "[::1]:8443" is compared as one
  // string.
  if (const auto p = authority.rfind(':'); p != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    const std::string_view digits = authority.substr(p + 1);
    authority = authority.substr(0, p);
    // At most five digits, so the sum below cannot overflow; 99999 still fits and is turned away
    // by the range test.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int port = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port == 0 || port > 65535) return std::nullopt;
    a.port = port;
  }
  a.host = fw::ascii_lower(authority);
  if (a.host.empty() || a.host.back() == '.') return std::nullopt;
  return a;
}

bool unsafe(std::string_view url) {
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return true;
  }
  return false;
}

}  // namespace

bool url_in_scope(std::span<const std::string_view> patterns, std::string_view url) {
  if (url.empty() || unsafe(url)) return false;
  const auto address = parse_web(url);
  for (const std::string_view pattern : patterns) {
    if (pattern.starts_with("mailto:")) {
      if (url == pattern) return true;
      continue;
    }
    if (!address || !pattern.ends_with("/*")) continue;
    const auto allowed = parse_web(pattern.substr(0, pattern.size() - 1));
    if (allowed && allowed->scheme == address->scheme && allowed->host == address->host &&
        allowed->port == address->port) {
      return true;
    }
  }
  return false;
}

}  // namespace zunta::plugins
