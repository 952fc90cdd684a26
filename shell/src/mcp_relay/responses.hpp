#pragma once
// The two builders of every answer the relay writes: its own JSON error answers, and the page's
// reply filtered into an HTTP response.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mcp_relay/messages.hpp"
#include "mcp_relay/relay_state.hpp"

namespace zunta::relay {

struct HttpResponse {
  std::uint16_t status = 0;
  HeaderPairs headers;  // lower-case names, each at most once, in the order first set
  std::string body;

  // Replaces every earlier value of `name`, keeping its place.
  void set(std::string_view name, std::string_view value);
  std::optional<std::string_view> get(std::string_view name) const;
};

HttpResponse relay_error_response(std::uint16_t status, std::string_view text);

// The page's reply as the agent receives it, or a 502 answer when it cannot be relayed.
HttpResponse relay_reply_response(RelayReply reply, std::uint64_t max_response_bytes);

}  // namespace zunta::relay
