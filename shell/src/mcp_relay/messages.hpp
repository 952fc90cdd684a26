#pragma once
// What the relay tells the page, and the one way it reaches the page: the channel given to
// mcp_relay_start.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/invoke.hpp"

namespace zunta::relay {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct RelayRequestMessage {
  std::uint64_t id = 0;
  std::string token;
  HeaderPairs headers;
  std::string body;
};

struct RelayCancelMessage {
  std::uint64_t id = 0;
};

using RelayMessage = std::variant<RelayRequestMessage, RelayCancelMessage>;

// Compact JSON, `type` first, then the members in their fixed order.
std::string relay_message_json(const RelayMessage& message);

// Posts one message to the page; false when it could not be handed over.
using EventSink = std::function<bool(const RelayMessage&)>;

// The sink bound to the page's channel; it keeps the channel alive as long as it lives.
EventSink relay_event_sink(fw::Channel channel);

}  // namespace zunta::relay
