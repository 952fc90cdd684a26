#include "mcp_relay/commands.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "framework/runtime.hpp"

namespace zunta::relay {

std::string from_arg(const fw::json& value, StartLimits& out) {
  if (auto reason = fw::expect_record(value, "StartLimits"); !reason.empty()) return reason;
  fw::Usize body, response, inflight;
  std::uint64_t timeout = 0;
  for (auto reason : {fw::field(value, "maxBodyBytes", body), fw::field(value, "maxResponseBytes", response),
                      fw::field(value, "requestTimeoutMs", timeout), fw::field(value, "maxInflight", inflight)}) {
    if (!reason.empty()) return reason;
  }
  out = {body.value, response.value, timeout, inflight.value};
  return {};
}

namespace {

// Runs `body` as a task that owns the call; `body` reads the arguments and answers.
template <class Body>
void spawn_command(fw::Invoke& call, Body body) {
  fw::runtime().spawn([](fw::Invoke call, Body body) -> fw::asio::awaitable<void> {
    body(call);
    co_return;
  }(std::move(call), std::move(body)));
}

// The relay itself is not built yet: every command answers as it does when no relay runs.
constexpr const char* kNotRunning = "not_running";

}  // namespace

void mcp_relay_start(fw::Invoke& call) {
  spawn_command(call, [](fw::Invoke& call) {
    fw::Args args(call);
    std::uint16_t port = 0;
    StartLimits limits;
    std::optional<fw::Channel> on_request;
    if (!args.get("port", port) || !args.get("limits", limits) || !args.channel("onRequest", on_request)) {
      return call.resolver.reject(args.error());
    }
    call.resolver.reject("internal");
  });
}

void mcp_relay_stop(fw::Invoke& call) {
  spawn_command(call, [](fw::Invoke& call) { call.resolver.resolve(nullptr); });
}

void mcp_relay_stats(fw::Invoke& call) {
  spawn_command(call, [](fw::Invoke& call) { call.resolver.reject(kNotRunning); });
}

void mcp_relay_respond(fw::Invoke& call) {
  spawn_command(call, [](fw::Invoke& call) {
    fw::Args args(call);
    std::uint64_t id = 0;
    std::uint16_t status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    if (!args.get("id", id) || !args.get("status", status) || !args.get("headers", headers) ||
        !args.get("body", body)) {
      return call.resolver.reject(args.error());
    }
    call.resolver.reject(kNotRunning);
  });
}

void mcp_relay_set_tokens(fw::Invoke& call) {
  spawn_command(call, [](fw::Invoke& call) {
    fw::Args args(call);
    std::vector<std::string> digests;
    if (!args.get("digests", digests)) return call.resolver.reject(args.error());
    call.resolver.reject(kNotRunning);
  });
}

}  // namespace zunta::relay
