/*
 * Fetches one https address and blocks the calling thread until the result is complete. https_get
 * sets up TLS and a private event loop, in which Fetch runs a request per hop: look up, connect,
 * open a proxy tunnel if the environment asks for one, shake hands, send and read. A redirect
 * starts the next hop with everything checked anew. Failures come back as text in the result,
 * while a status outside 2xx is left to the caller, without a body.
 */
#include "updater/https_client.hpp"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/as_tuple.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detail/base64.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <exception>
#include <tuple>

#include "framework/text.hpp"

namespace zunta::updater {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using asio::experimental::as_tuple;
using asio::use_awaitable;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view kSendFailed = "error sending request: ";

bool is_ip(const std::string& host) {
  error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// Reduces a list entry to its host: "[::1]:8080" gives "::1" and "site.test:443" gives
// "site.test". A bare "::1" has more than one colon, so it is taken as an IPv6 address and kept
// whole.
std::string_view strip_port(std::string_view entry) {
  if (entry.starts_with('[')) {
    const auto close = entry.find(']');
    return close == std::string_view::npos ? entry : entry.substr(1, close - 1);
  }
  const auto colon = entry.rfind(':');
  if (colon != std::string_view::npos && entry.find(':') == colon) return entry.substr(0, colon);
  return entry;
}

// An entry covers the domain itself and its subdomains, ignoring case; "site.test", ".site.test"
// and "*.site.test" mean the same. The dot put before the domain in the suffix test lets
// "api.site.test" match but not "mysite.test".
bool no_proxy_matches(std::string_view list, const std::string& host) {
  const std::string name = fw::ascii_lower(host);
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string_view entry = list.substr(0, comma);
    // The list moves on before the entry is examined; otherwise the continue for an empty entry,
    // as in "a,,b", would loop forever.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.empty()) continue;
    if (entry == "*") return true;
    std::string domain = fw::ascii_lower(strip_port(entry));
    if (domain.starts_with("*.")) domain.erase(0, 1);
    if (domain.starts_with('.')) domain.erase(0, 1);
    if (name == domain || (name.size() > domain.size() && name.ends_with("." + domain))) return true;
  }
  return false;
}

// The user part is percent-encoded in the address but not in the header, so "me:p%40ss" is encoded
// as "me:p@ss". The string is first sized for the encoder's output and then cut to what was
// written.
std::string basic_credentials(const std::string& userinfo) {
  const std::string decoded = fw::percent_decode(userinfo);
  std::string out(beast::detail::base64::encoded_size(decoded.size()), '\0');
  out.resize(beast::detail::base64::encode(out.data(), decoded.data(), decoded.size()));
  return "Basic " + out;
}

// Where a redirect points, from the address that answered it.
std::string resolve_location(const Url& from, std::string_view location) {
  if (location.find("://") != std::string_view::npos) return std::string(location);
  // parse_url strips the brackets from an IPv6 host, so they are put back before a port is
  // appended.
  const std::string authority = from.host.find(':') != std::string::npos ? "[" + from.host + "]" : from.host;
  const std::string origin = from.scheme + "://" + authority + ":" + from.port;
  if (location.starts_with("//")) return from.scheme + ":" + std::string(location);
  if (location.starts_with('/')) return origin + std::string(location);
  // A relative location replaces what follows the last slash of the path, without the query:
  // "/a/b?x=1" and "c" give "/a/c".
  const std::string path = from.target.substr(0, from.target.find('?'));
  return origin + path.substr(0, path.rfind('/') + 1) + std::string(location);
}

// Carries one fetch through all its redirects. It keeps references to the TLS context and the
// options, which must outlive it, and its start time, so the total time-out covers the hops
// together rather than each alone.
class Fetch {
 public:
  Fetch(ssl::context& tls, const FetchOptions& options) : tls_(tls), options_(options), started_(Clock::now()) {}

  // Repeats one() while it names a next address. With max_redirects at 2, the first two redirects
  // are followed and a third is an error, so at most three requests go out. The result is reset
  // between hops so that nothing of a redirect's answer remains.
  asio::awaitable<void> run(std::string address, FetchResult& out) {
    try {
      for (int redirects = 0;; ++redirects) {
        std::optional<std::string> next;
        co_await one(address, out, next);
        if (!next || !out.error.empty()) co_return;
        if (redirects >= options_.max_redirects) {
          out = {};
          out.error = std::string(kSendFailed) + "too many redirects";
          co_return;
        }
        address = *next;
        out = {};
      }
    } catch (const std::exception&) {
      // Also reached when a callback throws. The coroutine is spawned detached, which drops
      // exceptions, so without this the caller would get a half-filled result and no error.
      out = {};
      out.error = std::string(kSendFailed) + "the request broke off unexpectedly";
    }
  }

 private:
  // The end of a step, cut short by the total limit if there is one. With a step of 30 s and a
  // total of 30 s, a step begun 25 s after the start gets 5 s. A total of zero means no overall
  // limit.
  Clock::time_point deadline(std::chrono::milliseconds step) const {
    Clock::time_point at = Clock::now() + step;
    if (options_.total_timeout.count() > 0) at = std::min(at, started_ + options_.total_timeout);
    return at;
  }

  // Sets the error only. A caller that has already stored a status or part of a body must clear
  // them itself.
  static void fail(FetchResult& out, std::string reason) { out.error = std::string(kSendFailed) + reason; }

  static bool timed_out(const error_code& ec) {
    return ec == beast::error::timeout || ec == asio::error::operation_aborted;
  }

  // Makes a single request on a new connection and ends in one of three ways: an error in out, an
  // address in next, or a status in out, with the body if it is 2xx.
  asio::awaitable<void> one(const std::string& address, FetchResult& out, std::optional<std::string>& next) {
    const auto url = parse_url(address);
    if (!url) co_return fail(out, "the address is not valid");
    // Tested on every hop, so a redirect from https to plain http ends the fetch.
    if (url->scheme != "https") co_return fail(out, "only https addresses are fetched");
    std::string proxy_error;
    const auto proxy = proxy_for(url->host, options_.env, proxy_error);
    if (!proxy_error.empty()) co_return fail(out, proxy_error);

    auto executor = co_await asio::this_coro::executor;
    beast::ssl_stream<beast::tcp_stream> stream(executor, tls_);
    beast::tcp_stream& link = beast::get_lowest_layer(stream);
    // With a proxy, only the proxy's name is looked up here; the target's name travels in the
    // CONNECT request.
    const std::string& dial_host = proxy ? proxy->host : url->host;
    const std::string& dial_port = proxy ? proxy->port : url->port;

    // The resolver has no time-out of its own: a timer cancels it.
    tcp::resolver resolver(executor);
    asio::steady_timer limit(executor);
    limit.expires_at(deadline(options_.connect_timeout));
    // Cancelling the timer calls this handler with an error code, so only a real expiry stops the
    // lookup.
    limit.async_wait([&resolver](const error_code& ec) {
      if (!ec) resolver.cancel();
    });
    std::tuple<error_code, tcp::resolver::results_type> found =
        co_await resolver.async_resolve(dial_host, dial_port, as_tuple(use_awaitable));
    limit.cancel();
    if (std::get<0>(found) == asio::error::operation_aborted) co_return fail(out, "timed out looking up " + dial_host);
    if (std::get<0>(found)) co_return fail(out, "could not look up " + dial_host + " (dns)");

    // The stream keeps this deadline until a new one is set, so connecting and the whole exchange
    // with the proxy share it.
    link.expires_at(deadline(options_.connect_timeout));
    std::tuple<error_code, tcp::endpoint> connected = co_await link.async_connect(std::get<1>(found), as_tuple(use_awaitable));
    if (timed_out(std::get<0>(connected))) co_return fail(out, "timed out connecting to " + dial_host);
    if (std::get<0>(connected)) co_return fail(out, "could not connect to " + dial_host);

    if (proxy) {
      // CONNECT needs the port spelled out, even 443, and brackets around an IPv6 host.
      const std::string authority = (url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host) + ":" + url->port;
      http::request<http::empty_body> connect(http::verb::connect, authority, 11);
      connect.set(http::field::host, authority);
      if (!proxy->authorization.empty()) connect.set(http::field::proxy_authorization, proxy->authorization);
      // Goes over the bare link, not the TLS stream: the handshake with the target starts only
      // once the tunnel stands.
      std::tuple<error_code, std::size_t> sent = co_await http::async_write(link, connect, as_tuple(use_awaitable));
      if (timed_out(std::get<0>(sent))) co_return fail(out, "timed out talking to the proxy");
      if (std::get<0>(sent)) co_return fail(out, "the proxy closed the connection");
      beast::flat_buffer head_buffer;
      http::response_parser<http::empty_body> head;
      head.skip(true);  // an answer to CONNECT has no body: the tunnel starts after its head
      std::tuple<error_code, std::size_t> answered =
          co_await http::async_read_header(link, head_buffer, head, as_tuple(use_awaitable));
      if (timed_out(std::get<0>(answered))) co_return fail(out, "timed out waiting for the proxy");
      if (std::get<0>(answered)) co_return fail(out, "the proxy did not answer");
      if (head.get().result_int() != 200) {
        co_return fail(out, "the proxy refused the tunnel (" + std::to_string(head.get().result_int()) + ")");
      }
    }

    SSL* native = stream.native_handle();
    // The server name extension carries host names only, so it is left out for an IP address.
    if (!is_ip(url->host)) SSL_set_tlsext_host_name(native, url->host.c_str());
    // Tells OpenSSL which name or address the certificate must carry. This has to come before the
    // handshake, since a valid chain alone would accept a certificate issued for another site. The
    // flag rules out wildcards within a label, such as "w*.site.test", but not "*.site.test".
    X509_VERIFY_PARAM* param = SSL_get0_param(native);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    if (is_ip(url->host)) {
      X509_VERIFY_PARAM_set1_ip_asc(param, url->host.c_str());
    } else {
      X509_VERIFY_PARAM_set1_host(param, url->host.c_str(), url->host.size());
    }
    link.expires_at(deadline(options_.connect_timeout));
    std::tuple<error_code> shaken = co_await stream.async_handshake(ssl::stream_base::client, as_tuple(use_awaitable));
    if (std::get<0>(shaken)) {
      // The certificate verdict is read before the error code because it tells more: a rejected
      // certificate also surfaces as a plain handshake failure.
      const long verdict = SSL_get_verify_result(native);
      if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH) {
        co_return fail(out, "the server's certificate is not valid for the host name " + url->host);
      }
      if (verdict != X509_V_OK) co_return fail(out, "the server's certificate is not trusted");
      if (timed_out(std::get<0>(shaken))) co_return fail(out, "timed out setting up the secure connection");
      co_return fail(out, "the secure connection could not be set up");
    }

    http::request<http::empty_body> request(http::verb::get, url->target, 11);
    const std::string host = url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
    // The default port is left out: "site.test" for 443, but "site.test:8443" otherwise.
    request.set(http::field::host, url->port == "443" ? host : host + ":" + url->port);
    request.set(http::field::user_agent, options_.user_agent);
    request.set(http::field::accept, "*/*");
    // Covers sending the request and waiting for the answer's head; the body gets deadlines of its
    // own.
    link.expires_at(deadline(options_.connect_timeout));
    std::tuple<error_code, std::size_t> written = co_await http::async_write(stream, request, as_tuple(use_awaitable));
    if (timed_out(std::get<0>(written))) co_return fail(out, "timed out sending the request");
    if (std::get<0>(written)) co_return fail(out, "the server closed the connection");

    beast::flat_buffer buffer;
    // This body type writes into memory supplied by the loop below, so the data can be counted and
    // reported piece by piece.
    http::response_parser<http::buffer_body> parser;
    parser.body_limit(options_.body_limit);
    std::tuple<error_code, std::size_t> header = co_await http::async_read_header(stream, buffer, parser, as_tuple(use_awaitable));
    if (timed_out(std::get<0>(header))) co_return fail(out, "timed out waiting for the answer");
    if (std::get<0>(header) == http::error::body_limit) co_return fail(out, "the answer is larger than allowed");
    if (std::get<0>(header)) co_return fail(out, "the server did not answer");

    const unsigned status = parser.get().result_int();
    // The redirect's body is not read; the connection is dropped when this coroutine ends.
    if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
      const auto location = parser.get()[http::field::location];
      if (location.empty()) co_return fail(out, "a redirect without an address");
      next = resolve_location(*url, std::string_view(location.data(), location.size()));
      co_return;
    }
    out.status = status;
    if (status < 200 || status >= 300) co_return;  // the caller words what the status means

    const auto declared = parser.content_length();
    // Comes before on_start, so no download is announced that cannot be accepted. An answer
    // without a declared length passes here and is held to the limit by the parser while it is
    // read.
    if (declared && *declared > options_.body_limit) {
      out.status = 0;
      co_return fail(out, "the answer is larger than allowed");
    }
    if (options_.on_start) options_.on_start(declared ? std::optional<std::uint64_t>(*declared) : std::nullopt);
    std::array<char, 64 * 1024> chunk;
    while (!parser.is_done()) {
      // The parser moves the pointer and lowers the size as it writes, so both are set again for
      // every round.
      parser.get().body().data = chunk.data();
      parser.get().body().size = chunk.size();
      // Renewed for each piece, so a long download may continue as long as data keeps arriving,
      // unless a total limit is set.
      link.expires_at(deadline(options_.idle_timeout));
      std::tuple<error_code, std::size_t> got = co_await http::async_read(stream, buffer, parser, as_tuple(use_awaitable));
      const error_code& ec = std::get<0>(got);
      // The size now holds the room left: 60,000 left of 65,536 means that 5,536 bytes came in.
      const std::size_t filled = chunk.size() - parser.get().body().size;
      // need_buffer only says that the piece is full and more is to come, so it counts as
      // progress.
      if (ec && ec != http::error::need_buffer) {
        // A partial body must not look like a complete answer, so the status and the data
        // collected so far are dropped.
        out.status = 0;
        out.body.clear();
        if (ec == http::error::body_limit) co_return fail(out, "the answer is larger than allowed");
        if (timed_out(ec)) co_return fail(out, "timed out while downloading");
        co_return fail(out, "the connection broke off while downloading");
      }
      out.body.append(chunk.data(), filled);
      if (filled > 0 && options_.on_chunk) options_.on_chunk(filled);
    }
  }

  ssl::context& tls_;
  const FetchOptions& options_;
  Clock::time_point started_;
};

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
  const auto sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  // The parts are later copied into the request line and headers, where a space or line break
  // would change the request's structure.
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
  }
  Url url;
  url.scheme = fw::ascii_lower(text.substr(0, sep));
  std::string_view rest = text.substr(sep + 3);
  const auto path_at = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, path_at);
  std::string_view target = path_at == std::string_view::npos ? std::string_view("/") : rest.substr(path_at);
  if (const auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in addresses
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // Stored without brackets, as the resolver and the certificate check take it: "[::1]:8443"
    // gives "::1" and "8443".
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return std::nullopt;
      port = after.substr(1);
    }
  } else {
    const auto colon = authority.find(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (url.host.empty()) return std::nullopt;
  if (!port.empty()) {
    // The length and digit tests come first, so stoul neither throws nor overflows. An empty port,
    // as in "site.test:", takes the scheme's default instead.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoul(std::string(port)) == 0 || std::stoul(std::string(port)) > 65535) {
      return std::nullopt;
    }
    url.port = std::string(port);
  } else if (url.scheme == "https") {
    url.port = "443";
  } else if (url.scheme == "http") {
    url.port = "80";
  } else {
    // Another scheme is refused only for lack of a default port; with an explicit port it passes,
    // so callers must test the scheme themselves.
    return std::nullopt;
  }
  url.target = target.empty() ? "/" : (target.starts_with('?') ? "/" + std::string(target) : std::string(target));
  return url;
}

// Has three outcomes: a proxy, nothing with error untouched for a direct connection, or nothing
// with error set when the setting is unusable. The caller must test error, or a bad setting would
// turn into a direct connection.
std::optional<Proxy> proxy_for(const std::string& host, const std::function<const char*(const char*)>& env,
                               std::string& error) {
  const auto first = [&env](std::initializer_list<const char*> names) -> std::string {
    for (const char* name : names) {
      // A variable set to an empty string counts as unset, and the search goes on to the next
      // name.
      if (const char* value = env(name); value && *value) return value;
    }
    return {};
  };
  const std::string setting = first({"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"});
  if (setting.empty()) return std::nullopt;
  if (no_proxy_matches(first({"NO_PROXY", "no_proxy"}), host)) return std::nullopt;
  std::string address = setting.find("://") == std::string::npos ? "http://" + setting : setting;
  // Credentials ride in the proxy's address; they become its authorization header.
  std::string userinfo;
  if (const auto sep = address.find("://"); sep != std::string::npos) {
    const auto at = address.find('@', sep + 3);
    const auto slash = address.find('/', sep + 3);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
      userinfo = address.substr(sep + 3, at - sep - 3);
      address.erase(sep + 3, at - sep - 2);
    }
  }
  const auto url = parse_url(address);
  if (!url || url->scheme != "http") {
    error = "the proxy setting is not an http proxy address";
    return std::nullopt;
  }
  Proxy proxy{url->host, url->port, userinfo.empty() ? std::string() : basic_credentials(userinfo)};
  return proxy;
}

// The callbacks in the options run on the calling thread, inside io.run().
FetchResult https_get(const std::string& url, const FetchOptions& options) {
  FetchResult out;
  ssl::context tls(ssl::context::tls_client);
  tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                  ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  error_code ec;
  tls.set_default_verify_paths(ec);
  if (!options.extra_ca_file.empty()) {
    // Adds to the system's authorities rather than replacing them.
    tls.load_verify_file(options.extra_ca_file, ec);
    if (ec) {
      out.error = std::string(kSendFailed) + "the extra certificate authority cannot be read";
      return out;
    }
  }
  tls.set_verify_mode(ssl::verify_peer);
  asio::io_context io;
  Fetch fetch(tls, options);
  asio::co_spawn(io, fetch.run(url, out), asio::detached);
  // Returns once the coroutine has finished and no work is left, so the locals it refers to
  // outlive it.
  io.run();
  return out;
}

}  // namespace zunta::updater
