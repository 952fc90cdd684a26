/*
 * Connects the page's calls to the relay's lifecycle functions. Each entry point moves its call
 * into a coroutine and returns at once; the coroutine checks the arguments, looks up the shared
 * McpRelay state, awaits the matching lifecycle function and then answers. Every path through a
 * coroutine body settles the call once, either with a value or with an error text.
 */
#include "mcp_relay/commands.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "framework/runtime.hpp"
#include "mcp_relay/lifecycle.hpp"

namespace zunta::relay {

// Returns an empty string on success and a reason otherwise. The output is written only after all
// four fields have been read, so a failure leaves it as it was.
std::string from_arg(const fw::json& value, StartLimits& out) {
  if (auto reason = fw::expect_record(value, "StartLimits"); !reason.empty()) return reason;
  fw::Usize body, response, inflight;
  std::uint64_t timeout = 0;
  // The braced list reads all the fields in the order written before the loop starts, so with
  // several bad fields the first one in this list is reported.
  for (auto reason : {fw::field(value, "maxBodyBytes", body), fw::field(value, "maxResponseBytes", response),
                      fw::field(value, "requestTimeoutMs", timeout), fw::field(value, "maxInflight", inflight)}) {
    if (!reason.empty()) return reason;
  }
  out = {body.value, response.value, timeout, inflight.value};
  return {};
}

namespace {

// Answers "" as null and anything else as the error code.
void answer(const fw::Invoke& call, const std::string& error) {
  if (error.empty()) {
    call.resolver.resolve(nullptr);
  } else {
    call.resolver.reject(error);
  }
}

// The call is taken by value so that it lives in the coroutine frame; a reference could dangle
// once the entry point has returned.
asio::awaitable<void> start_task(fw::Invoke call) {
  fw::Args args(call);
  std::uint16_t port = 0;
  StartLimits limits;
  std::optional<fw::Channel> on_request;
  // The chain stops at the first argument that fails, and args.error() is the text sent back for
  // it.
  if (!args.get("port", port) || !args.get("limits", limits) || !args.channel("onRequest", on_request)) {
    call.resolver.reject(args.error());
    co_return;
  }
  if (!relay_start_allowed(port, limits)) {
    call.resolver.reject(errors::kBadArgs);
    co_return;
  }
  const auto relay = call.state<McpRelay>();
  if (!relay) {
    call.resolver.reject(errors::kInternal);
    co_return;
  }
  EventSink sink = relay_event_sink(std::move(*on_request));
  const RelaySettings settings = relay_settings(port, limits);
  const StartOutcome outcome = co_await relay_start(*relay, settings, std::move(sink));
  if (outcome.error.empty()) {
    call.resolver.resolve(outcome.port);
  } else {
    call.resolver.reject(outcome.error);
  }
}

asio::awaitable<void> stop_task(fw::Invoke call) {
  // Stopping with no relay state is not an error: the call still resolves with null.
  if (const auto relay = call.state<McpRelay>()) co_await relay_stop(*relay);
  call.resolver.resolve(nullptr);
}

asio::awaitable<void> stats_task(fw::Invoke call) {
  const auto relay = call.state<McpRelay>();
  std::optional<nlohmann::ordered_json> stats;
  if (relay) stats = co_await relay_stats(*relay);
  // Missing relay state and a relay that gives no statistics end in the same error.
  if (!stats) {
    call.resolver.reject(errors::kNotRunning);
    co_return;
  }
  call.resolver.resolve_ordered(*stats);
}

asio::awaitable<void> respond_task(fw::Invoke call) {
  fw::Args args(call);
  std::uint64_t id = 0;
  RelayReply reply;
  if (!args.get("id", id) || !args.get("status", reply.status) || !args.get("headers", reply.headers) ||
      !args.get("body", reply.body)) {
    call.resolver.reject(args.error());
    co_return;
  }
  const auto relay = call.state<McpRelay>();
  // This error stands unless the relay state exists and relay_respond replaces it with its own
  // result.
  std::string error = errors::kNotRunning;
  if (relay) error = co_await relay_respond(*relay, id, std::move(reply));
  answer(call, error);
}

asio::awaitable<void> set_tokens_task(fw::Invoke call) {
  fw::Args args(call);
  std::vector<std::string> digests;
  if (!args.get("digests", digests)) {
    call.resolver.reject(args.error());
    co_return;
  }
  const auto relay = call.state<McpRelay>();
  std::string error = errors::kNotRunning;
  if (relay) error = co_await relay_set_tokens(*relay, std::move(digests));
  answer(call, error);
}

}  // namespace

// The caller's call is moved from here on, so only the task may answer it.
void mcp_relay_start(fw::Invoke& call) { fw::runtime().spawn(start_task(std::move(call))); }
void mcp_relay_stop(fw::Invoke& call) { fw::runtime().spawn(stop_task(std::move(call))); }
void mcp_relay_stats(fw::Invoke& call) { fw::runtime().spawn(stats_task(std::move(call))); }
void mcp_relay_respond(fw::Invoke& call) { fw::runtime().spawn(respond_task(std::move(call))); }
void mcp_relay_set_tokens(fw::Invoke& call) { fw::runtime().spawn(set_tokens_task(std::move(call))); }

}  // namespace zunta::relay
