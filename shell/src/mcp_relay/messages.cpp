/*
 * Turns relay messages into JSON text and wraps the page's channel as the sink that posts them.
 */
#include "mcp_relay/messages.hpp"

#include <nlohmann/json.hpp>

namespace zunta::relay {

namespace {

using ordered = nlohmann::ordered_json;

ordered to_json(const RelayRequestMessage& request) {
  // Headers become an array of pairs, not an object, so repeated names and their order survive.
  ordered headers = ordered::array();
  for (const auto& pair : request.headers) headers.push_back(ordered::array({pair.first, pair.second}));
  return ordered{{"type", "request"}, {"id", request.id}, {"token", request.token}, {"headers", std::move(headers)},
                 {"body", request.body}};
}

ordered to_json(const RelayCancelMessage& cancel) { return ordered{{"type", "cancel"}, {"id", cancel.id}}; }

}  // namespace

std::string relay_message_json(const RelayMessage& message) {
  const ordered value = std::visit([](const auto& form) { return to_json(form); }, message);
  // Bodies are checked UTF-8 before they get here; replacing keeps the writer from throwing anyway.
  return value.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

EventSink relay_event_sink(fw::Channel channel) {
  return [channel = std::move(channel)](const RelayMessage& message) {
    // An exception while serialising or sending becomes false, so a caller such as the shutdown
    // loop goes on to its next message.
    try {
      return channel.send_text(relay_message_json(message));
    } catch (...) {
      return false;
    }
  };
}

}  // namespace zunta::relay
