// One realtime WebSocket: reads frames one at a time (the next is read once the last is handled,
// so a join's database check keeps the order of what follows), writes from one queue on its own
// event loop, and enforces the per-connection limits: frame size (1009), message rate (1008),
// silence, and the bytes waiting for a slow reader (closed at once, so no fan-out waits on it).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>

#include "realtime/hub.hpp"
#include "realtime/protocol.hpp"

namespace zunta::backend::realtime {

class Service;

class Socket : public std::enable_shared_from_this<Socket> {
 public:
  Socket(boost::asio::ip::tcp::socket socket, Vsn vsn, std::size_t loop, Service& service);

  // Completes the WebSocket handshake of an upgrade request the front already checked.
  void start(boost::beast::http::request<boost::beast::http::empty_body> request);

  // Queues a frame from any thread; it is written on the socket's loop after what is queued.
  void post(Outgoing frame);
  // Queues a frame on the socket's own loop, before anything posted afterwards (replies).
  void send(Outgoing frame);
  void send(std::string text) { send(Outgoing::text(std::move(text))); }

  std::uint64_t id() const { return id_; }
  Vsn vsn() const { return vsn_; }
  std::size_t loop() const { return loop_; }
  SocketInfo info() const { return {id_, vsn_}; }
  boost::asio::any_io_executor executor() { return ws_.get_executor(); }
  // Closes with a close frame (after what is queued); the socket then leaves every channel.
  void close(std::uint16_t code, const char* reason);

 private:
  void on_accept(boost::beast::error_code ec);
  void read();
  void on_read(boost::beast::error_code ec, std::size_t bytes);
  void handled();
  void write_next();
  void on_write(boost::beast::error_code ec, std::size_t bytes);
  void arm_timer();
  void on_tick();
  // Drops the connection without a close frame (a reader that stopped reading gets none anyway).
  void abort();
  void finished();

  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::asio::steady_timer timer_;
  boost::beast::flat_buffer in_;
  Vsn vsn_;
  std::size_t loop_;
  Service& service_;
  std::uint64_t id_;
  std::deque<Outgoing> queue_;
  std::uint64_t queued_bytes_ = 0;
  bool writing_ = false;
  bool open_ = false;
  bool closing_ = false;
  bool done_ = false;
  boost::beast::websocket::close_reason close_code_;
  std::chrono::steady_clock::time_point last_heard_;
  std::chrono::steady_clock::time_point window_start_;
  unsigned window_count_ = 0;
};

}  // namespace zunta::backend::realtime
