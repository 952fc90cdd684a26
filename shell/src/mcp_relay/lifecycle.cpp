/*
 * Keeps at most one relay in the managed slot and carries it from start to shutdown. A start
 * retires the old relay, probes the port, binds it, and hands the listener, the shared state and a
 * shutdown notice to the accept loop. A stop raises that notice, joins the loop, and only then
 * empties the pending map. The page's commands reach the live relay through the same slot, so each
 * takes the mutex before checking that a relay runs.
 */
#include "mcp_relay/lifecycle.hpp"

#include <algorithm>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <tuple>
#include <utility>

#include "framework/runtime.hpp"
#include "mcp_relay/admission.hpp"
#include "mcp_relay/handler.hpp"
#include "mcp_relay/limits.hpp"
#include "mcp_relay/server.hpp"

namespace zunta::relay {

namespace {

using tcp = asio::ip::tcp;

// Whether something accepts a TCP connection at `endpoint` within the probe time-out. Nothing is
// sent; a refusal, any other error or no answer in time all mean "free".
asio::awaitable<bool> answers(tcp::endpoint endpoint) {
  const auto executor = co_await asio::this_coro::executor;
  tcp::socket socket(executor);
  asio::steady_timer timer(executor, limits::kProbeTimeout);
  // Neither operation starts until the group is awaited. When one finishes, the other is
  // cancelled, and the await ends only after both have completed, so the local socket and timer
  // outlive their operations.
  auto race = asio::experimental::make_parallel_group(socket.async_connect(endpoint, asio::deferred),
                                                      timer.async_wait(asio::deferred));
  std::tuple<std::array<std::size_t, 2>, error_code, error_code> raced =
      co_await race.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  error_code ignored;
  socket.close(ignored);
  // The array gives the completion order: {0, 1} means the connect finished first, {1, 0} that the
  // timer did. A refused connect also finishes first, hence the additional check of its error
  // code.
  co_return std::get<0>(raced)[0] == 0 && !std::get<1>(raced);
}

// Another program may listen on either loopback address even though the relay binds only IPv4.
asio::awaitable<bool> port_answers(std::uint16_t port) {
  const std::array<asio::ip::address, 2> loopbacks = {asio::ip::address(asio::ip::address_v4::loopback()),
                                                      asio::ip::address(asio::ip::address_v6::loopback())};
  for (const auto& address : loopbacks) {
    const tcp::endpoint endpoint(address, port);
    // The addresses are tried in turn, so two silent ones take about a second at 500 ms each.
    if (co_await answers(endpoint)) co_return true;
  }
  co_return false;
}

struct Listener {
  std::optional<tcp::acceptor> acceptor;
  std::string error;
};

// Exactly one member is filled: `acceptor` on success, `error` on failure. On an early return the
// local acceptor's destructor closes the socket.
Listener listen_on_loopback(const asio::any_io_executor& executor, std::uint16_t port) {
  Listener out;
  tcp::acceptor acceptor(executor);
  error_code ec;
  acceptor.open(tcp::v4(), ec);
  // Address reuse lets a restart bind while connections of the last run sit in TIME_WAIT; Linux
  // still refuses a second live listener.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (ec) {
    out.error = errors::kBindFailed;
    return out;
  }
  acceptor.bind(tcp::endpoint(asio::ip::address_v4::loopback(), port), ec);
  if (ec) {
    // The port can still be taken between the probe and this bind; the page then gets the same
    // code as for a failed probe.
    out.error = ec == asio::error::address_in_use ? errors::kPortInUse : errors::kBindFailed;
    return out;
  }
  acceptor.listen(limits::kListenBacklog, ec);
  // The endpoint is queried only if listening succeeded, because the call would overwrite `ec` and
  // hide the failure.
  const tcp::endpoint local = ec ? tcp::endpoint() : acceptor.local_endpoint(ec);
  if (ec || local.address() != asio::ip::address(asio::ip::address_v4::loopback())) {
    out.error = errors::kBindFailed;
    return out;
  }
  out.acceptor.emplace(std::move(acceptor));
  return out;
}

}  // namespace

// Zeros must be refused here, since relay_settings only lowers values and would keep a 0. Port
// 1024 passes, 1023 does not.
bool relay_start_allowed(std::uint16_t port, const StartLimits& limits) {
  return port >= limits::kMinPort && limits.max_body_bytes > 0 && limits.max_response_bytes > 0 &&
         limits.request_timeout_ms > 0 && limits.max_inflight > 0;
}

RelaySettings relay_settings(std::uint16_t port, const StartLimits& given) {
  RelaySettings settings;
  // The cap is applied to the unsigned value before the conversion, so a huge time-out cannot
  // overflow the signed millisecond count: 300000 becomes 120000, while 5000 stays.
  settings.request_timeout = std::chrono::milliseconds(std::min(given.request_timeout_ms, limits::kRequestTimeoutMsCap));
  settings.max_body_bytes = std::min(given.max_body_bytes, limits::kMaxBodyBytesCap);
  settings.max_response_bytes = std::min(given.max_response_bytes, limits::kMaxResponseBytesCap);
  settings.max_inflight = std::min(given.max_inflight, limits::kMaxInflightCap);
  settings.listen_port = port;
  return settings;
}

asio::awaitable<StartOutcome> relay_start(McpRelay& relay, RelaySettings settings, EventSink sink) {
  const AsyncMutex::Lock lock = co_await relay.mutex.lock();
  if (relay.running) {
    // The old relay goes first, so its port is free for the probe below.
    RunningRelay old = std::move(*relay.running);
    // Moving out of an optional leaves it engaged, so it is emptied explicitly. Every failure
    // return below then leaves no relay recorded.
    relay.running.reset();
    co_await relay_shutdown(old);
  }
  StartOutcome outcome;
  // The probe's socket and timer complete on one strand, so their handlers never run at the same
  // time.
  const asio::any_io_executor probe_strand = asio::make_strand(fw::runtime().executor());
  asio::awaitable<bool> probe = port_answers(settings.listen_port);
  if (co_await asio::co_spawn(probe_strand, std::move(probe), asio::use_awaitable)) {
    outcome.error = errors::kPortInUse;
    co_return outcome;
  }
  // The accept loop takes its strand from the listener, so the acceptor, the shutdown notice and
  // the connection set all share this one.
  const asio::any_io_executor loop_strand = asio::make_strand(fw::runtime().executor());
  Listener listener = listen_on_loopback(loop_strand, settings.listen_port);
  if (!listener.acceptor) {
    outcome.error = listener.error;
    co_return outcome;
  }
  outcome.port = listener.acceptor->local_endpoint().port();
  auto shared = std::make_shared<RelayShared>(settings, std::move(sink), outcome.port);
  auto shutdown = std::make_shared<Notice>(loop_strand, 1);
  JoinHandle accept_task = relay_accept_loop(std::move(*listener.acceptor), shared, shutdown);
  // The loop received copies of both pointers, so the shared state lives until the loop and this
  // record have both let go of it.
  relay.running.emplace(RunningRelay{std::move(shared), ShutdownSender(std::move(shutdown)), std::move(accept_task)});
  co_return outcome;
}

asio::awaitable<void> relay_stop(McpRelay& relay) {
  const AsyncMutex::Lock lock = co_await relay.mutex.lock();
  if (!relay.running) co_return;
  RunningRelay old = std::move(*relay.running);
  relay.running.reset();
  co_await relay_shutdown(old);
}

asio::awaitable<void> relay_shutdown(RunningRelay& running) {
  // Raising comes before joining: the accept loop runs until it is told to stop, and its join
  // completes only when its last connection has ended.
  running.shutdown.raise();
  co_await running.accept_task.join();
  // Every connection task has ended and its guard has removed its entry; whatever is left is
  // drained here. A poisoned map only skips this step.
  std::vector<std::uint64_t> ids;
  if (auto pending = running.shared->pending.lock()) {
    // A moved-from map has unspecified contents, so it is cleared as well. The ids are kept
    // outside this block so that the sink is called after the lock is released.
    PendingMap taken = std::move(**pending);
    (*pending)->clear();
    ids = relay_drain_pending(std::move(taken));
  }
  for (const std::uint64_t id : ids) running.shared->sink(RelayCancelMessage{id});
  running.shared.reset();
}

// The ids are copied before the map is cleared and come out in no particular order.
std::vector<std::uint64_t> relay_drain_pending(PendingMap pending) {
  std::vector<std::uint64_t> ids;
  ids.reserve(pending.size());
  for (const auto& entry : pending) ids.push_back(entry.first);
  pending.clear();  // dropping each sending end closes its slot
  return ids;
}

asio::awaitable<std::string> relay_respond(McpRelay& relay, std::uint64_t id, RelayReply reply) {
  const AsyncMutex::Lock lock = co_await relay.mutex.lock();
  if (!relay.running) co_return errors::kNotRunning;
  // A reply that comes after its request has ended, or a second reply for the same id, finds no
  // entry and gets this code.
  if (!relay_complete_request(*relay.running->shared, id, std::move(reply))) co_return errors::kUnknownRequest;
  co_return std::string();
}

// Replaces the whole list or nothing: every digest is decoded before the stored list is touched,
// so one bad entry leaves the old tokens in force. An empty list is accepted and makes the relay
// refuse every token.
asio::awaitable<std::string> relay_set_tokens(McpRelay& relay, std::vector<std::string> digests) {
  const AsyncMutex::Lock lock = co_await relay.mutex.lock();
  if (!relay.running) co_return errors::kNotRunning;
  if (digests.size() > limits::kMaxTokenDigests) co_return errors::kBadArgs;
  std::vector<Digest> decoded;
  decoded.reserve(digests.size());
  for (const auto& text : digests) {
    const auto digest = relay_parse_token_digest(text);
    if (!digest) co_return errors::kBadArgs;
    decoded.push_back(*digest);
  }
  auto list = relay.running->shared->token_digests.lock();
  if (!list) co_return errors::kInternal;
  **list = std::move(decoded);
  co_return std::string();
}

asio::awaitable<std::optional<nlohmann::ordered_json>> relay_stats(McpRelay& relay) {
  const AsyncMutex::Lock lock = co_await relay.mutex.lock();
  if (!relay.running) co_return std::nullopt;
  co_return relay_stats_json(relay.running->shared->stats);
}

// Each counter is loaded on its own while connections may still be counting, so the figures need
// not belong to one instant. The ordered JSON type keeps the members as written here; the plain
// one would sort them by key.
nlohmann::ordered_json relay_stats_json(const RelayStats& stats) {
  return nlohmann::ordered_json{
      {"requests", stats.requests.load()},         {"forwarded", stats.forwarded.load()},
      {"rejectedHost", stats.rejected_host.load()}, {"rejectedOrigin", stats.rejected_origin.load()},
      {"rejectedToken", stats.rejected_token.load()}, {"rejectedMethod", stats.rejected_method.load()},
      {"rejectedPath", stats.rejected_path.load()}, {"rejectedSize", stats.rejected_size.load()},
      {"rejectedBusy", stats.rejected_busy.load()}, {"rejectedBad", stats.rejected_bad.load()},
      {"timeouts", stats.timeouts.load()},          {"cancelled", stats.cancelled.load()}};
}

}  // namespace zunta::relay
