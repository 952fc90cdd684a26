#pragma once
// One agent request from its head to its answer: the admission checks in their fixed order, the
// body, the hand-over to the page, and the wait for the page's reply.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mcp_relay/admission.hpp"
#include "mcp_relay/relay_state.hpp"
#include "mcp_relay/responses.hpp"

namespace zunta::relay {

struct BodyRead {
  enum class Outcome { ok, too_large, failed } outcome = Outcome::failed;
  std::string bytes;
};

// A parsed request head whose body has not been read yet, as the HTTP layer hands it over.
class IncomingRequest {
 public:
  virtual ~IncomingRequest() = default;
  virtual std::string_view method() const = 0;
  virtual std::string_view target() const = 0;
  virtual const HeaderPairs& headers() const = 0;
  // The whole body, failing as soon as it would exceed `limit`, within the body read time-out.
  virtual asio::awaitable<BodyRead> read_body(std::uint64_t limit) = 0;
  // Completes when the client closes its connection or its sending direction.
  virtual asio::awaitable<void> hung_up() = 0;
};

// The answer to write, or nullopt when the request was abandoned (the client hung up while it
// waited): the connection is then closed without an answer. Cancelling the task that runs it
// abandons the request too.
asio::awaitable<std::optional<HttpResponse>> relay_request_handler(const std::shared_ptr<RelayShared>& relay,
                                                                   IncomingRequest& request);

// Removes one pending entry; nullopt when it is not there or the map is poisoned.
std::optional<ReplySlot::Sender> relay_take_pending(RelayShared& relay, std::uint64_t id);

// Hands the page's reply to the request waiting for it; false when nothing waits for that id.
bool relay_complete_request(RelayShared& relay, std::uint64_t id, RelayReply reply);

// Made right after a request is recorded as pending; however the handling ends, an entry still
// pending then is removed, counted as cancelled and announced to the page.
class PendingGuard {
 public:
  PendingGuard(std::shared_ptr<RelayShared> relay, std::uint64_t id) : relay_(std::move(relay)), id_(id) {}
  PendingGuard(const PendingGuard&) = delete;
  PendingGuard& operator=(const PendingGuard&) = delete;
  ~PendingGuard() { end(); }
  void end() noexcept;

 private:
  std::shared_ptr<RelayShared> relay_;
  std::uint64_t id_;
};

}  // namespace zunta::relay
