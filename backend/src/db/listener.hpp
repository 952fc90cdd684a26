// A connection of its own that LISTENs on one channel and hands each notification's payload to the
// realtime service, on one event loop. When the connection is lost it says so at once (subscribers
// must learn that changes may have been missed) and connects again until it succeeds.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "db/db.hpp"

namespace zunta::backend::db {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  struct Events {
    std::function<void(std::string payload)> notification;
    std::function<void()> listening;  // LISTEN is in place (again)
    std::function<void()> lost;       // the connection went away; notifications may have been missed
  };

  // `connect_on` runs the blocking connect (a thread pool), `loop` everything else.
  Listener(ConnectionOptions options, std::string channel, net::any_io_executor loop, net::any_io_executor connect_on,
           Events events);

  void start();
  bool listening() const { return listening_.load(); }

 private:
  net::awaitable<void> run();

  ConnectionOptions options_;
  std::string channel_;
  net::any_io_executor loop_;
  net::any_io_executor connect_on_;
  Events events_;
  std::atomic<bool> listening_{false};
};

}  // namespace zunta::backend::db
