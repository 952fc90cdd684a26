/*
 * Builds the relay's answers, either from its own error text or from the page's reply. A reply is
 * first checked as a whole, where a violation turns it into a 502, and then header by header,
 * where an unfit header is just left out. Both paths finish by setting the protective headers.
 */
#include "mcp_relay/responses.hpp"

#include <array>
#include <utility>

#include "framework/text.hpp"
#include "mcp_relay/admission.hpp"
#include "mcp_relay/limits.hpp"

namespace zunta::relay {

namespace {

// The protective headers every answer carries, whatever the page said.
void protect(HttpResponse& response) {
  response.set("cache-control", "no-store");
  response.set("x-content-type-options", "nosniff");
  response.set("connection", "close");
}

// Framing and hop-by-hop headers belong to the relay's connection; cookies and CORS grants would
// let the page speak for a browser origin.
constexpr std::array<std::string_view, 9> kNeverRelayed = {
    "te", "upgrade", "trailer", "connection", "keep-alive", "set-cookie", "content-length", "transfer-encoding",
    "proxy-authenticate"};

bool relayed_name(std::string_view lower_name) {
  // The prefix is 15 characters long, hyphen included; a shorter name simply compares unequal. The
  // name must already be in lower case.
  if (lower_name.substr(0, 15) == "access-control-") return false;
  for (auto name : kNeverRelayed) {
    if (lower_name == name) return false;
  }
  return true;
}

// Accepts only the characters of an HTTP token, so a colon, blank or line break in a name is
// refused.
bool field_name(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool field_value(std::string_view value) {
  for (unsigned char c : value) {
    // Refusing CR and LF keeps a value from starting another header line. The unsigned type
    // matters: as a signed char, bytes from 128 up would be negative and fail the test.
    if ((c < 32 && c != '\t') || c == 127) return false;
  }
  return true;
}

}  // namespace

void HttpResponse::set(std::string_view name, std::string_view value) {
  // Names are compared exactly, so callers must pass them in lower case to keep each one unique.
  for (auto& pair : headers) {
    if (pair.first == name) {
      pair.second = value;
      return;
    }
  }
  headers.emplace_back(std::string(name), std::string(value));
}

// The view points into the stored header and must not be used after that header changes.
std::optional<std::string_view> HttpResponse::get(std::string_view name) const {
  for (const auto& pair : headers) {
    if (pair.first == name) return std::string_view(pair.second);
  }
  return std::nullopt;
}

HttpResponse relay_error_response(std::uint16_t status, std::string_view text) {
  // Every text is lower-case letters and blanks: it needs no escaping.
  HttpResponse response{status, {}, "{\"error\":\"" + std::string(text) + "\"}"};
  response.set("content-type", "application/json");
  protect(response);
  return response;
}

HttpResponse relay_reply_response(RelayReply reply, std::uint64_t max_response_bytes) {
  if (reply.body.size() > max_response_bytes) return relay_error_response(502, "response too large");
  // Both status bounds are inclusive, and headers are counted before filtering: 32 pass, 33 do
  // not, even if some would be dropped.
  if (reply.status < limits::kMinReplyStatus || reply.status > limits::kMaxReplyStatus ||
      reply.headers.size() > limits::kMaxReplyHeaders) {
    return relay_error_response(502, "bad reply");
  }
  HttpResponse response{reply.status, {}, std::move(reply.body)};
  for (const auto& pair : reply.headers) {
    const std::string name = fw::ascii_lower(pair.first);
    if (!relayed_name(name) || !field_name(name) || !field_value(pair.second)) continue;
    // For a repeated name the last value wins: `X-A: 1` followed by `x-a: 2` leaves a single `x-a:
    // 2`.
    response.set(name, pair.second);
  }
  // Runs after the loop so that it overrides a `cache-control` the page may have sent.
  protect(response);
  return response;
}

}  // namespace zunta::relay
