/*
 * Holds one connection on LISTEN and feeds what arrives to the callbacks, from a single coroutine
 * that start() launches. Each round connects on the blocking executor, attaches the socket to the
 * loop, forwards payloads until the connection dies, reports the loss and starts over. Connection
 * errors lead to another round, not out of the coroutine.
 */
#include "db/listener.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <iostream>
#include <vector>

#include "blocking.hpp"

namespace zunta::backend::db {

Listener::Listener(ConnectionOptions options, std::string channel, net::any_io_executor loop,
                   net::any_io_executor connect_on, Events events)
    : options_(std::move(options)), channel_(std::move(channel)), loop_(std::move(loop)),
      connect_on_(std::move(connect_on)), events_(std::move(events)) {}

void Listener::start() { net::co_spawn(loop_, run(), net::detached); }

net::awaitable<void> Listener::run() {
  // Keeps the object alive across the suspensions below, which requires that a shared_ptr owns it.
  auto self = shared_from_this();
  std::chrono::milliseconds pause(200);
  bool reported = false;
  for (;;) {
    std::unique_ptr<Connection> conn;
    std::string failure;
    try {
      // Captures copies, so the thread that connects never touches the members.
      auto connecting = [options = options_, channel = channel_]() {
        auto c = std::make_unique<Connection>(options);
        // The channel is ours, never a caller's text; quoting keeps it one identifier anyway.
        c->exec("listen \"" + channel + "\"");
        return c;
      };
      conn = co_await on_blocking_pool(connect_on_, std::move(connecting));
      conn->attach(loop_);
    } catch (const std::exception& e) {
      // A handler cannot contain co_await, so the text is carried out and the wait happens below.
      failure = e.what();
      conn.reset();
    }
    if (!conn) {
      if (!reported) std::cerr << "zunta-backend: realtime cannot listen for changes: " << failure << std::endl;
      reported = true;
      net::steady_timer wait(loop_, pause);
      boost::system::error_code ec;
      co_await wait.async_wait(net::redirect_error(net::use_awaitable, ec));
      // Successive waits are 200, 400, 800, 1600, 3200 and then 5000 ms, since 6400 is capped.
      pause = std::min<std::chrono::milliseconds>(pause * 2, std::chrono::seconds(5));
      continue;
    }
    if (reported) std::cerr << "zunta-backend: realtime listens for changes again" << std::endl;
    reported = false;
    pause = std::chrono::milliseconds(200);
    listening_ = true;
    if (events_.listening) events_.listening();
    std::vector<std::string> payloads;
    bool alive = true;
    while (alive) {
      try {
        alive = co_await conn->await_notifications(payloads);
      } catch (const std::exception&) {
        alive = false;
      }
      // Runs after a failure too, so payloads appended before the loss are delivered ahead of
      // lost().
      for (auto& payload : payloads) events_.notification(std::move(payload));
      payloads.clear();
    }
    listening_ = false;
    std::cerr << "zunta-backend: realtime lost its database listener; connecting again" << std::endl;
    if (events_.lost) events_.lost();
    conn.reset();
  }
}

}  // namespace zunta::backend::db
