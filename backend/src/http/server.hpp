// The HTTP/1.1 front: a listener per port and a session per connection. It reads the head,
// asks the service how to take the body (memory or disk, with a limit), answers CORS preflights
// and adds the CORS headers every answer needs.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <atomic>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace zunta::backend::http {

// Requests that ask to become a WebSocket (GET with Upgrade: websocket) on a path the service
// claims: it refuses them with an ordinary answer, or takes the connection once the head is read.
class Upgrades {
 public:
  virtual ~Upgrades() = default;
  virtual bool wants(const Request& head) const = 0;
  virtual std::optional<Response> check(const Request& head) = 0;
  virtual void take(boost::asio::ip::tcp::socket socket,
                    boost::beast::http::request<boost::beast::http::empty_body> request, const Request& head) = 0;
};

struct ServerOptions {
  bool log_requests = false;
  std::string name;  // for log lines
  std::shared_ptr<Upgrades> upgrades;
};

// One event loop per thread. A connection stays on the loop that accepted it, so its handlers
// never hand work between threads (on virtual machines each hand-over costs more than a query).
// Handlers await the database on their loop, which serves its other connections meanwhile; work
// that would hold the loop goes to a thread pool (blocking.hpp). Connections are spread round-robin.
class Loops {
 public:
  explicit Loops(std::size_t count);
  ~Loops();
  // The loop for the next connection, round-robin.
  std::size_t next();
  std::size_t size() const { return contexts_.size(); }
  boost::asio::io_context& at(std::size_t i) { return *contexts_.at(i); }
  boost::asio::io_context& first() { return *contexts_.front(); }
  std::vector<boost::asio::any_io_executor> executors();
  // Runs every loop, the first on the calling thread, until stop().
  void run();
  void stop();

 private:
  std::vector<std::unique_ptr<boost::asio::io_context>> contexts_;
  std::atomic<std::size_t> next_{0};
};

class Server {
 public:
  // Binds at once (throws std::system_error when the port is taken) and starts accepting.
  Server(Loops& loops, const std::string& address, int port, std::shared_ptr<Service> service,
         ServerOptions options);
  ~Server();
  unsigned short port() const;
  void stop();

 private:
  struct Listener;
  std::shared_ptr<Listener> listener_;
};

}  // namespace zunta::backend::http
