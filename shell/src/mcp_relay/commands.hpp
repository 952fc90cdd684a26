#pragma once
// The five relay commands the page calls. Each runs as a task of the shared runtime.
#include <cstdint>
#include <string>

#include "framework/args.hpp"
#include "framework/invoke.hpp"

namespace zunta::relay {

// The `limits` argument of mcp_relay_start.
struct StartLimits {
  std::uint64_t max_body_bytes = 0;
  std::uint64_t max_response_bytes = 0;
  std::uint64_t request_timeout_ms = 0;
  std::uint64_t max_inflight = 0;
};

std::string from_arg(const fw::json& value, StartLimits& out);

void mcp_relay_start(fw::Invoke& call);
void mcp_relay_stop(fw::Invoke& call);
void mcp_relay_stats(fw::Invoke& call);
void mcp_relay_respond(fw::Invoke& call);
void mcp_relay_set_tokens(fw::Invoke& call);

}  // namespace zunta::relay
