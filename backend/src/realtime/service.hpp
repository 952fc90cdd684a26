// /realtime/v1: the WebSocket (channels, presence, broadcast, database changes) and the REST
// fallback of broadcasts. Who may join a topic is asked of the database under the caller's own
// identity (realtime.can_join), at the join and at each token change; each inserted change event
// is read once and goes to a channel only when the table's policy, run as that channel's account,
// shows it the row.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.hpp"
#include "db/db.hpp"
#include "db/listener.hpp"
#include "http/message.hpp"
#include "realtime/hub.hpp"
#include "realtime/protocol.hpp"

namespace zunta::backend::realtime {

class Socket;

class Service {
 public:
  // `loops` are the front's event loops (the listener and the change fan-out run on the first);
  // `blocking` connects the listener.
  Service(const Settings& settings, db::Pools& requests, db::Pools& admin, std::vector<boost::asio::any_io_executor> loops,
          boost::asio::any_io_executor blocking);

  // Starts listening for database changes.
  void start();

  static constexpr std::string_view kSocketPath = "/realtime/v1/websocket";

  // The upgrade request's refusal (401 without the publishable key, 400 for an unknown vsn), or
  // none: then `accept` takes the connection.
  std::optional<http::Response> check_upgrade(const http::Request& head) const;
  void accept(boost::asio::ip::tcp::socket socket, boost::beast::http::request<boost::beast::http::empty_body> request,
              const http::Request& head, std::size_t loop);

  // Other /realtime/v1 requests (the broadcast fallback); `path` follows /realtime/v1.
  boost::asio::awaitable<http::Response> handle(const http::Request& request, std::string_view path);

  // For sockets: one decoded frame (`next` is called when the socket may read the next one), the
  // socket's periodic check, and its end.
  void handle(const std::shared_ptr<Socket>& socket, Message message, std::function<void()> next);
  void tick(const std::shared_ptr<Socket>& socket);
  void closed(std::uint64_t socket);

  const Settings& settings() const { return settings_; }
  std::uint64_t next_socket_id() { return next_socket_id_++; }
  std::uint64_t queue_limit() const;

 private:
  boost::asio::awaitable<void> join(std::shared_ptr<Socket> socket, Message message);
  boost::asio::awaitable<void> switch_token(std::shared_ptr<Socket> socket, Message message);
  // Whether the identity may join the channel (realtime.can_join); throws db::Error when the
  // database cannot answer.
  boost::asio::awaitable<bool> may_join(std::size_t loop, db::Identity identity, std::string channel);
  void presence(const std::shared_ptr<Socket>& socket, const Message& message);
  void broadcast(const std::shared_ptr<Socket>& socket, const Message& message);

  void notified(std::string payload);
  boost::asio::awaitable<void> publish_changes();
  boost::asio::awaitable<void> publish_change(std::string event_id);
  // Whether each account may see the event's row: the table's policy under its identity.
  boost::asio::awaitable<std::vector<bool>> check_accounts(std::string event_id, std::vector<db::Identity> identities);
  boost::asio::awaitable<std::vector<bool>> check_accounts_on(std::size_t loop, std::string event_id,
                                                              std::vector<db::Identity> identities);
  void listener_lost();

  static void dispatch(Deliveries deliveries);

  const Settings& settings_;
  db::Pools& requests_;
  db::Pools& admin_;
  std::vector<boost::asio::any_io_executor> loops_;
  boost::asio::any_io_executor blocking_;
  Hub hub_;
  std::shared_ptr<db::Listener> listener_;
  std::atomic<std::uint64_t> next_socket_id_{1};
  // Change events waiting for fan-out, in commit order; touched only on the first loop.
  std::deque<std::string> pending_;
  bool publishing_ = false;
};

}  // namespace zunta::backend::realtime
