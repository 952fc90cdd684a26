#pragma once
// HTTPS GET for the updater: the server's certificate checked against the system's authorities
// (plus, in test builds only, one more), its name checked against the address's host, the proxy
// variables honoured (CONNECT through an http proxy), time-outs on every step, redirects followed
// only to https, and the body bounded. Failures on the way to an answer read "error sending
// request: …", which the page sorts as a connection failure; they never carry the library's own
// texts, some of which hold words the page takes for a bad signature.
#include <chrono>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zunta::updater {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // without brackets for IPv6
  std::string port;
  std::string target;  // path and query, at least "/"
};

std::optional<Url> parse_url(std::string_view text);

struct Proxy {
  std::string host;
  std::string port;
  std::string authorization;  // "Basic …" when the proxy address carries a user, else ""
};

// The proxy for `host` from the environment's HTTPS_PROXY / https_proxy / ALL_PROXY / all_proxy,
// unless NO_PROXY / no_proxy names the host, a domain of it, or "*". `env` looks a variable up.
// An unusable proxy setting is an error (set in `error`), never a silent direct connection.
std::optional<Proxy> proxy_for(const std::string& host, const std::function<const char*(const char*)>& env,
                               std::string& error);

struct FetchOptions {
  // Resolving, connecting, the proxy's answer, the TLS handshake and the answer's head.
  std::chrono::milliseconds connect_timeout{30'000};
  // The longest wait between two pieces of the body.
  std::chrono::milliseconds idle_timeout{60'000};
  // The whole request, redirects included; zero for none.
  std::chrono::milliseconds total_timeout{0};
  std::uint64_t body_limit = 1u << 20;
  int max_redirects = 5;
  std::string extra_ca_file;  // PEM; test builds only
  std::string user_agent = "Zunta";
  std::function<const char*(const char*)> env = [](const char* name) { return std::getenv(name); };
  // The final answer's declared length (nullopt when not given), once its head has arrived.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  std::function<void(std::size_t)> on_chunk;
};

struct FetchResult {
  unsigned status = 0;  // of the final answer; 0 when none arrived
  std::string body;     // of a 2xx answer only
  std::string error;    // set when no usable answer arrived
};

FetchResult https_get(const std::string& url, const FetchOptions& options);

}  // namespace zunta::updater
