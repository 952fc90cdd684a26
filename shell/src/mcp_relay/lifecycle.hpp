#pragma once
// Starting, stopping and serving a relay, over the managed McpRelay. Every operation here holds
// McpRelay's lock for its whole run, so starts, stops and the page's calls never interleave.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mcp_relay/relay_state.hpp"

namespace zunta::relay {

// The error codes the page receives.
namespace errors {
inline constexpr const char* kNotRunning = "not_running";
inline constexpr const char* kBadArgs = "bad_args";
inline constexpr const char* kPortInUse = "port_in_use";
inline constexpr const char* kBindFailed = "bind_failed";
inline constexpr const char* kUnknownRequest = "unknown_request";
inline constexpr const char* kInternal = "internal";
}  // namespace errors

// A port below 1024 or a limit of 0 is refused before anything else happens.
bool relay_start_allowed(std::uint16_t port, const StartLimits& limits);

// The limits lowered to their caps, with the fixed header and body time-outs.
RelaySettings relay_settings(std::uint16_t port, const StartLimits& limits);

struct StartOutcome {
  std::uint16_t port = 0;
  std::string error;  // empty on success
};

// Stops a running relay first, then probes the port on 127.0.0.1 and ::1 and listens on
// 127.0.0.1 only. On failure no relay runs and `sink` is dropped unused.
asio::awaitable<StartOutcome> relay_start(McpRelay& relay, RelaySettings settings, EventSink sink);

// Stops the running relay, if any; returns once its listener is closed, its connections are gone
// and its pending requests have been cancelled.
asio::awaitable<void> relay_stop(McpRelay& relay);

// Stops one relay taken out of McpRelay.
asio::awaitable<void> relay_shutdown(RunningRelay& running);

// Closes every reply slot of the map and answers their ids.
std::vector<std::uint64_t> relay_drain_pending(PendingMap pending);

// The page's commands on the running relay; each answers an error code, or "" when it succeeded.
asio::awaitable<std::string> relay_respond(McpRelay& relay, std::uint64_t id, RelayReply reply);
asio::awaitable<std::string> relay_set_tokens(McpRelay& relay, std::vector<std::string> digests);
// nullopt when no relay runs.
asio::awaitable<std::optional<nlohmann::ordered_json>> relay_stats(McpRelay& relay);

// The twelve counters in their fixed order.
nlohmann::ordered_json relay_stats_json(const RelayStats& stats);

}  // namespace zunta::relay
