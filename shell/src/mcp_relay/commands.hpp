#pragma once
// The five relay commands the page calls. Each reads its arguments, then runs as a task of the
// shared runtime that answers the call when it ends.
#include <string>

#include "framework/args.hpp"
#include "framework/invoke.hpp"
#include "mcp_relay/relay_state.hpp"

namespace zunta::relay {

// Reads the `limits` argument of mcp_relay_start.
std::string from_arg(const fw::json& value, StartLimits& out);

void mcp_relay_start(fw::Invoke& call);
void mcp_relay_stop(fw::Invoke& call);
void mcp_relay_stats(fw::Invoke& call);
void mcp_relay_respond(fw::Invoke& call);
void mcp_relay_set_tokens(fw::Invoke& call);

}  // namespace zunta::relay
