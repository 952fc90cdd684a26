#pragma once
// The relay's state: the managed slot `McpRelay`, the record of a running relay, and the state that
// all tasks of one running relay share.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "framework/poisonable.hpp"
#include "framework/runtime.hpp"
#include "mcp_relay/limits.hpp"
#include "mcp_relay/messages.hpp"
#include "mcp_relay/sync.hpp"

namespace zunta::relay {

// The `limits` argument of mcp_relay_start, as the page sends it.
struct StartLimits {
  std::uint64_t max_body_bytes = 0;
  std::uint64_t max_response_bytes = 0;
  std::uint64_t request_timeout_ms = 0;
  std::uint64_t max_inflight = 0;
};

// Fixed for a relay's life.
struct RelaySettings {
  std::chrono::milliseconds request_timeout{limits::kRequestTimeoutMsCap};
  std::uint64_t max_body_bytes = limits::kMaxBodyBytesCap;
  std::uint64_t max_response_bytes = limits::kMaxResponseBytesCap;
  std::uint64_t max_inflight = limits::kMaxInflightCap;
  std::uint16_t listen_port = 0;
  // Always the fixed values when the page starts the relay; tests shorten them.
  std::chrono::milliseconds header_read_timeout = limits::kHeaderReadTimeout;
  std::chrono::milliseconds body_read_timeout = limits::kBodyReadTimeout;
};

// The twelve counters; they only grow during a relay's life.
struct RelayStats {
  std::atomic<std::uint64_t> requests{0};
  std::atomic<std::uint64_t> forwarded{0};
  std::atomic<std::uint64_t> rejected_host{0};
  std::atomic<std::uint64_t> rejected_origin{0};
  std::atomic<std::uint64_t> rejected_token{0};
  std::atomic<std::uint64_t> rejected_method{0};
  std::atomic<std::uint64_t> rejected_path{0};
  std::atomic<std::uint64_t> rejected_size{0};
  std::atomic<std::uint64_t> rejected_busy{0};
  std::atomic<std::uint64_t> rejected_bad{0};
  std::atomic<std::uint64_t> timeouts{0};
  std::atomic<std::uint64_t> cancelled{0};
};

// The page's answer to one forwarded request, passed on unchecked.
struct RelayReply {
  std::uint16_t status = 0;
  HeaderPairs headers;
  std::string body;
};

using Digest = std::array<std::uint8_t, 32>;
using ReplySlot = OneShot<RelayReply>;
using PendingMap = std::unordered_map<std::uint64_t, ReplySlot::Sender>;

// Shared by the accept loop, every connection task and the page commands of one running relay.
struct RelayShared {
  RelayShared(const RelaySettings& settings, EventSink sink, std::uint16_t port)
      : settings(settings), sink(std::move(sink)), inflight(settings.max_inflight), bound_port(port) {}

  const RelaySettings settings;
  const EventSink sink;
  PermitPool inflight;
  fw::Poisonable<std::vector<Digest>, std::shared_mutex> token_digests;  // empty: every token refused
  fw::Poisonable<PendingMap> pending;
  std::atomic<std::uint64_t> next_id{1};
  RelayStats stats;
  const std::uint16_t bound_port;
};

// Present in McpRelay while a relay runs.
struct RunningRelay {
  std::shared_ptr<RelayShared> shared;
  ShutdownSender shutdown;
  JoinHandle accept_task;
};

// The managed state: at most one running relay, under a lock that every relay command holds for
// its whole run.
struct McpRelay {
  AsyncMutex mutex{fw::runtime().executor()};
  std::optional<RunningRelay> running;
};

}  // namespace zunta::relay
