/*
 * Takes one HTTP request through the checks, passes it to the page as a message and waits for the
 * outcome. The link between the two sides is the pending map: the handler stores a sender under a
 * new id, and whoever takes that sender out settles the request. A reply from the page, a time-out
 * and a hang-up therefore compete for one entry, and only one of them gets it. An empty result
 * tells the caller to write nothing.
 */
#include "mcp_relay/handler.hpp"

#include <array>
#include <boost/asio/cancellation_state.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#include <exception>
#include <tuple>
#include <utility>

namespace zunta::relay {

namespace {

HttpResponse refuse(std::atomic<std::uint64_t>& counter, std::uint16_t status, std::string_view text) {
  counter.fetch_add(1);
  return relay_error_response(status, text);
}

bool has_header(const HeaderPairs& headers, std::string_view name) {
  for (const auto& pair : headers) {
    if (pair.first == name) return true;
  }
  return false;
}

// Which of the three waits of a forwarded request ended first.
enum Waited : std::size_t { kReply = 0, kTimeout = 1, kHungUp = 2 };

}  // namespace

// Finding, moving out and erasing happen under one lock, so two callers with the same id cannot
// both get the sender. An unknown id or a failed lock gives nullopt.
std::optional<ReplySlot::Sender> relay_take_pending(RelayShared& relay, std::uint64_t id) {
  std::optional<ReplySlot::Sender> taken;
  if (auto pending = relay.pending.lock()) {
    const auto found = (*pending)->find(id);
    if (found != (*pending)->end()) {
      taken.emplace(std::move(found->second));
      (*pending)->erase(found);
    }
  }
  return taken;
}

// False means that the id was not pending or that the slot no longer took the reply. The send runs
// after the lock has been released.
bool relay_complete_request(RelayShared& relay, std::uint64_t id, RelayReply reply) {
  auto sender = relay_take_pending(relay, id);
  return sender && sender->send(std::move(reply));
}

void PendingGuard::end() noexcept {
  if (!relay_) return;
  // Moving the pointer out makes a second end() a no-op, and the local copy keeps the shared state
  // alive through the calls below.
  const std::shared_ptr<RelayShared> relay = std::move(relay_);
  try {
    auto sender = relay_take_pending(*relay, id_);
    if (!sender) return;  // answered by the page, or drained by a stop
    sender.reset();       // wakes a handler still waiting on the slot
    relay->stats.cancelled.fetch_add(1);
    relay->sink(RelayCancelMessage{id_});
  } catch (...) {
    // A cancel that cannot be sent is not retried; the page's late reply is refused as unknown.
  }
}

asio::awaitable<std::optional<HttpResponse>> relay_request_handler(const std::shared_ptr<RelayShared>& relay,
                                                                   IncomingRequest& request) {
  RelayShared& shared = *relay;
  RelayStats& stats = shared.stats;
  const HeaderPairs& headers = request.headers();
  stats.requests.fetch_add(1);

  // The checks run from cheap to costly, and the first failure decides both the status and the
  // counter. Nothing of the body is read until the host, origin, token, path, method and framing
  // have passed.
  if (!relay_host_header(headers, shared.bound_port)) co_return refuse(stats.rejected_host, 403, "forbidden host");
  if (has_header(headers, "origin")) co_return refuse(stats.rejected_origin, 403, "forbidden origin");

  std::optional<std::string> token = relay_bearer_token(headers);
  if (!token || !relay_token_allowed(shared, *token)) {
    HttpResponse unauthorized = refuse(stats.rejected_token, 401, "unauthorized");
    unauthorized.set("www-authenticate", "Bearer realm=\"zunta-mcp\"");
    co_return unauthorized;
  }
  if (!relay_target_is_mcp(request.target())) co_return refuse(stats.rejected_path, 404, "not found");
  if (request.method() != "POST") {
    HttpResponse not_allowed = refuse(stats.rejected_method, 405, "method not allowed");
    not_allowed.set("allow", "POST");
    co_return not_allowed;
  }
  const BodyFraming framing = relay_body_framing(headers);
  if (framing.kind == BodyFraming::Kind::invalid) co_return refuse(stats.rejected_bad, 400, "bad request");
  // Only a declared length can be refused this early; a length equal to the limit passes.
  if (framing.kind == BodyFraming::Kind::length && framing.bytes > shared.settings.max_body_bytes) {
    co_return refuse(stats.rejected_size, 413, "payload too large");
  }
  // Held until the handler ends, whichever way.
  std::optional<PermitPool::Permit> permit = shared.inflight.try_take();
  // Refuses at once instead of queueing when no permit is left.
  if (!permit) co_return refuse(stats.rejected_busy, 503, "busy");

  HeaderPairs forwarded = relay_forward_headers(headers);
  // The limit is given again because a chunked body declares no size beforehand.
  BodyRead body = co_await request.read_body(shared.settings.max_body_bytes);
  if (body.outcome == BodyRead::Outcome::too_large) co_return refuse(stats.rejected_size, 413, "payload too large");
  if (body.outcome != BodyRead::Outcome::ok || !valid_utf8(body.bytes)) {
    co_return refuse(stats.rejected_bad, 400, "bad request");
  }

  const std::uint64_t id = shared.next_id.fetch_add(1);
  const auto executor = co_await asio::this_coro::executor;
  std::pair<ReplySlot::Sender, ReplySlot::Receiver> slot = ReplySlot::make(executor);
  bool recorded = false;
  // The sender is stored before the message goes out, since the page may reply as soon as it has
  // the id and that reply must find the entry.
  if (auto pending = shared.pending.lock()) {
    (*pending)->emplace(id, std::move(slot.first));
    recorded = true;
  }
  if (!recorded) co_return relay_error_response(500, "internal");
  // Created only now that there is an entry for it to take back.
  PendingGuard guard(relay, id);

  const RelayMessage message = RelayRequestMessage{id, std::move(*token), std::move(forwarded), std::move(body.bytes)};
  if (!shared.sink(message)) {
    // No reply can be expected for a message that was not accepted, so the entry is taken back at
    // once.
    guard.end();
    co_return relay_error_response(503, "unavailable");
  }
  stats.forwarded.fetch_add(1);

  // The reply, the request time-out, or the agent hanging up, whichever comes first. The read that
  // notices the hang-up stays pending during the whole wait.
  const asio::cancellation_state cancellation = co_await asio::this_coro::cancellation_state;
  asio::steady_timer deadline(executor, shared.settings.request_timeout);
  auto waits = asio::experimental::make_parallel_group(slot.second.channel().async_receive(asio::deferred),
                                                       deadline.async_wait(asio::deferred),
                                                       asio::co_spawn(executor, request.hung_up(), asio::deferred));
  // The array holds the waits in the order they finished, followed by each wait's own results:
  // error and reply, timer error, exception. The first to finish cancels the other two, and the
  // group completes only when all three have ended, so no read on the request is left running.
  std::tuple<std::array<std::size_t, 3>, error_code, RelayReply, error_code, std::exception_ptr> waited =
      co_await waits.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  slot.second.close();
  // Cancelling this coroutine also ends the waits, so their order would say nothing about the
  // request; this has to be tested before the switch.
  if (cancellation.cancelled() != asio::cancellation_type::none) {
    throw boost::system::system_error(asio::error::operation_aborted);  // the connection is being dropped
  }

  std::optional<HttpResponse> answer;
  // An order of {1, 0, 2} means the timer ended first and gives 504. A receive that ended first
  // but with an error carries no usable reply and gives 503.
  switch (std::get<0>(waited)[0]) {
    case kReply:
      answer = std::get<1>(waited) ? relay_error_response(503, "unavailable")
                                   : relay_reply_response(std::move(std::get<2>(waited)), shared.settings.max_response_bytes);
      break;
    case kTimeout:
      stats.timeouts.fetch_add(1);
      answer = relay_error_response(504, "timeout");
      break;
    default:
      break;  // hung up: nothing is written
  }
  // After a reply the entry is already gone and this does nothing; after a time-out or hang-up it
  // removes the entry and tells the page to cancel.
  guard.end();
  co_return answer;
}

}  // namespace zunta::relay
