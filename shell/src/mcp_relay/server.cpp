#include "mcp_relay/server.hpp"

#include <array>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "framework/runtime.hpp"
#include "framework/text.hpp"
#include "mcp_relay/handler.hpp"
#include "mcp_relay/limits.hpp"

namespace zunta::relay {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::experimental::as_tuple;
using asio::use_awaitable;

// One accepted connection, used only on its own strand (the socket's executor).
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  explicit Connection(tcp::socket socket) : socket_(std::move(socket)), timer_(socket_.get_executor()) {}

  tcp::socket& socket() { return socket_; }
  asio::cancellation_signal& abort_signal() { return abort_; }

  // Drops the connection where it stands: the task's pending wait is cancelled, every later wait
  // fails, and nothing more is written.
  void abort() {
    abort_.emit(asio::cancellation_type::terminal);
    close();
  }

  void close() {
    disarm();
    error_code ignored;
    socket_.close(ignored);
  }

  // A deadline for the reads that follow: when it passes, the pending read is cancelled and
  // expired() turns true, which the read loops check before every read.
  void arm(std::chrono::milliseconds after) {
    expired_ = false;
    const std::uint64_t generation = ++generation_;
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this(), generation](error_code ec) {
      if (ec || generation != self->generation_) return;
      self->expired_ = true;
      error_code ignored;
      self->socket_.cancel(ignored);
    });
  }
  void disarm() {
    ++generation_;
    timer_.cancel();
  }
  bool expired() const { return expired_; }

 private:
  tcp::socket socket_;
  asio::steady_timer timer_;
  asio::cancellation_signal abort_;
  std::uint64_t generation_ = 0;
  bool expired_ = false;
};

// A whole request head (through its blank line) split in two: the `content-length` and
// `transfer-encoding` fields as they came, names lower-cased, and the rest of the head. Beast would
// refuse odd framing values before the handler could answer them; it only ever sees the rest.
struct SplitHead {
  HeaderPairs framing;
  std::string rest;
};

SplitHead split_framing_fields(std::string_view head) {
  SplitHead split;
  std::size_t at = head.find("\r\n") + 2;
  split.rest.append(head.substr(0, at));  // the request line
  bool taken = false;                     // whether the field being continued was taken out
  while (at < head.size()) {
    const std::size_t end = head.find("\r\n", at) + 2;
    const std::string_view line = head.substr(at, end - at);
    at = end;
    if (line.front() == ' ' || line.front() == '\t') {
      // A folded line continues the field above it; a folded framing value can only be refused.
      if (taken) {
        split.framing.back().second.append(" ").append(fw::trim_blanks(line.substr(0, line.size() - 2)));
      } else {
        split.rest.append(line);
      }
      continue;
    }
    const std::size_t colon = line.find(':');
    const std::string name = colon == std::string_view::npos ? std::string() : fw::ascii_lower(line.substr(0, colon));
    taken = name == "content-length" || name == "transfer-encoding";
    if (taken) {
      const std::string_view value = line.substr(colon + 1, line.size() - 2 - (colon + 1));
      split.framing.emplace_back(name, std::string(fw::trim_blanks(value)));
    } else {
      split.rest.append(line);  // the blank line that ends the head too
    }
  }
  return split;
}

// The one request of a connection. The relay reads the framing itself (relay_body_framing): Beast
// parses the head without its framing fields, and later the body behind a head of our own that
// states the framing the handler accepted.
class BeastRequest final : public IncomingRequest {
 public:
  BeastRequest(Connection& connection, const RelaySettings& settings)
      : connection_(connection), settings_(settings), buffer_(limits::kReadBufferBytes) {
    head_.header_limit(static_cast<std::uint32_t>(limits::kReadBufferBytes));
  }

  // False when the head is malformed, too large, incomplete when the header time-out passes, or
  // the client went away: the HTTP layer's own refusals, which the handler never sees.
  asio::awaitable<bool> read_head() {
    connection_.arm(settings_.header_read_timeout);
    const std::optional<std::size_t> size = co_await read_head_bytes();
    connection_.disarm();
    if (!size) co_return false;
    SplitHead split = split_framing_fields(std::string_view(static_cast<const char*>(buffer_.data().data()), *size));
    buffer_.consume(*size);
    error_code ec;
    head_.put(asio::buffer(split.rest), ec);
    if (ec || !head_.is_done()) co_return false;
    const auto& message = head_.get();
    method_ = std::string(message.method_string());
    target_ = std::string(message.target());
    for (const auto& field : message) headers_.emplace_back(fw::ascii_lower(field.name_string()), std::string(field.value()));
    // After the others: neither is ever forwarded, so only their order among themselves counts.
    for (auto& pair : split.framing) headers_.push_back(std::move(pair));
    framing_ = relay_body_framing(headers_);
    body_consumed_ = framing_.kind == BodyFraming::Kind::none ||
                     (framing_.kind == BodyFraming::Kind::length && framing_.bytes == 0);
    co_return true;
  }

  std::string_view method() const override { return method_; }
  std::string_view target() const override { return target_; }
  const HeaderPairs& headers() const override { return headers_; }

  asio::awaitable<BodyRead> read_body(std::uint64_t limit) override {
    BodyRead read;
    if (body_consumed_) {
      read.outcome = BodyRead::Outcome::ok;
      co_return read;
    }
    if (framing_.kind == BodyFraming::Kind::invalid) co_return read;  // the handler refuses these first
    if (expects_continue()) {
      // Beast does not answer an Expect header; a client that waits for it would stall.
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      std::tuple<error_code, std::size_t> written = co_await asio::async_write(
          connection_.socket(), asio::buffer(kContinue.data(), kContinue.size()), as_tuple(use_awaitable));
      if (std::get<0>(written)) co_return read;
    }
    http::request_parser<http::string_body> parser;
    parser.body_limit(limit);
    parser.eager(true);
    const std::string framing_head =
        framing_.kind == BodyFraming::Kind::chunked
            ? std::string("POST / HTTP/1.1\r\ntransfer-encoding: chunked\r\n\r\n")
            : "POST / HTTP/1.1\r\ncontent-length: " + std::to_string(framing_.bytes) + "\r\n\r\n";
    error_code ec;
    parser.put(asio::buffer(framing_head), ec);
    if (ec == http::error::body_limit) {
      read.outcome = BodyRead::Outcome::too_large;
      co_return read;
    }
    if (ec) co_return read;
    connection_.arm(settings_.body_read_timeout);
    const bool complete = co_await parse(parser);
    connection_.disarm();
    if (complete) {
      body_consumed_ = true;
      read.outcome = BodyRead::Outcome::ok;
      read.bytes = std::move(parser.get().body());
    } else if (body_limit_hit_) {
      read.outcome = BodyRead::Outcome::too_large;
    }
    co_return read;
  }

  asio::awaitable<void> hung_up() override {
    std::array<char, 512> scratch;
    for (;;) {
      std::tuple<error_code, std::size_t> got =
          co_await connection_.socket().async_read_some(asio::buffer(scratch), as_tuple(use_awaitable));
      if (std::get<0>(got)) co_return;  // end of stream (a half-close included) or a broken connection
    }
  }

  // Whether the client may still be sending bytes of this request that nobody read.
  bool body_consumed() const { return body_consumed_; }

 private:
  bool expects_continue() const {
    if (head_.get().version() != 11) return false;
    for (const auto& pair : headers_) {
      if (pair.first == "expect" && fw::ascii_lower(pair.second) == "100-continue") return true;
    }
    return false;
  }

  // Reads until the buffer holds the whole head, through its blank line; its size, or nullopt when
  // it does not fit the read buffer, the deadline passed or the client went away. One socket read
  // per wait, so that a deadline that passes between reads is seen before the next one.
  asio::awaitable<std::optional<std::size_t>> read_head_bytes() {
    static constexpr std::string_view kEnd = "\r\n\r\n";
    std::size_t searched = 0;
    for (;;) {
      const std::string_view data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
      const std::size_t end = data.find(kEnd, searched);
      if (end != std::string_view::npos) co_return end + kEnd.size();
      searched = data.size() < kEnd.size() ? 0 : data.size() - (kEnd.size() - 1);
      if (connection_.expired()) co_return std::nullopt;
      const std::size_t room = buffer_.max_size() - buffer_.size();
      if (room == 0) co_return std::nullopt;  // a head larger than the read buffer
      std::tuple<error_code, std::size_t> got =
          co_await connection_.socket().async_read_some(buffer_.prepare(room), as_tuple(use_awaitable));
      buffer_.commit(std::get<1>(got));
      if (std::get<0>(got)) co_return std::nullopt;
    }
  }

  // Feeds the body parser from the socket until the message is complete, with the same one read
  // per wait.
  asio::awaitable<bool> parse(http::request_parser<http::string_body>& parser) {
    for (;;) {
      if (buffer_.size() > 0) {
        error_code ec;
        const std::size_t used = parser.put(buffer_.data(), ec);
        buffer_.consume(used);
        if (ec == http::error::body_limit) body_limit_hit_ = true;
        if (ec && ec != http::error::need_more) co_return false;
        if (parser.is_done()) co_return true;
        if (!ec && used > 0) continue;
      }
      if (connection_.expired()) co_return false;
      const std::size_t room = buffer_.max_size() - buffer_.size();
      if (room == 0) co_return false;
      std::tuple<error_code, std::size_t> got =
          co_await connection_.socket().async_read_some(buffer_.prepare(room), as_tuple(use_awaitable));
      buffer_.commit(std::get<1>(got));
      if (std::get<0>(got)) co_return false;
    }
  }

  Connection& connection_;
  const RelaySettings& settings_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> head_;
  std::string method_;
  std::string target_;
  HeaderPairs headers_;
  BodyFraming framing_;
  bool body_consumed_ = false;
  bool body_limit_hit_ = false;
};

asio::awaitable<void> write_response(tcp::socket& socket, HttpResponse& answer) {
  http::response<http::string_body> response;
  response.version(11);
  response.result(answer.status);
  for (const auto& pair : answer.headers) response.set(beast::string_view(pair.first), beast::string_view(pair.second));
  if (!answer.get("date")) response.set(beast::string_view("date"), beast::string_view(http_date()));
  // These statuses carry no body by definition; a body the page sent with them is not written.
  if (answer.status != 204 && answer.status != 304) {
    response.body() = std::move(answer.body);
    response.content_length(response.body().size());
  }
  co_await http::async_write(socket, response, as_tuple(use_awaitable));
}

// After an answer that left request bytes unread: let the answer reach the client before the
// close, which would otherwise reset the connection and lose it.
asio::awaitable<void> drain(Connection& connection) {
  error_code ignored;
  connection.socket().shutdown(tcp::socket::shutdown_send, ignored);
  connection.arm(limits::kDrainTimeout);
  std::array<char, 4096> scratch;
  std::uint64_t drained = 0;
  while (drained < limits::kDrainMaxBytes && !connection.expired()) {
    std::tuple<error_code, std::size_t> got =
        co_await connection.socket().async_read_some(asio::buffer(scratch), as_tuple(use_awaitable));
    if (std::get<0>(got)) break;
    drained += std::get<1>(got);
  }
  connection.disarm();
}

struct CloseOnExit {
  Connection& connection;
  ~CloseOnExit() { connection.close(); }
};

asio::awaitable<void> relay_connection_task(std::shared_ptr<Connection> connection, std::shared_ptr<RelayShared> relay) {
  CloseOnExit closing{*connection};
  BeastRequest request(*connection, relay->settings);
  const bool head = co_await request.read_head();
  if (!head) co_return;
  std::optional<HttpResponse> answer = co_await relay_request_handler(relay, request);
  if (!answer) co_return;
  co_await write_response(connection->socket(), *answer);
  if (!request.body_consumed()) co_await drain(*connection);
}

// The accept loop and its connection set, all used on the loop's strand.
class AcceptLoop {
 public:
  AcceptLoop(tcp::acceptor listener, std::shared_ptr<RelayShared> relay, std::shared_ptr<Notice> shutdown)
      : strand_(listener.get_executor()),
        listener_(std::move(listener)),
        relay_(std::move(relay)),
        shutdown_(std::move(shutdown)),
        all_ended_(strand_) {}

  const asio::any_io_executor& executor() const { return strand_; }

  static asio::awaitable<void> run(std::shared_ptr<AcceptLoop> self) {
    asio::co_spawn(self->strand_, watch_shutdown(self), asio::detached);
    while (!self->stopping_) {
      const asio::any_io_executor connection_strand = asio::make_strand(fw::runtime().executor());
      std::tuple<error_code, tcp::socket> accepted =
          co_await self->listener_.async_accept(connection_strand, as_tuple(use_awaitable));
      if (self->stopping_) break;
      if (std::get<0>(accepted)) {
        // Out of descriptors, say: wait a little rather than spin.
        asio::steady_timer pause(self->strand_, limits::kAcceptErrorPause);
        co_await pause.async_wait(as_tuple(use_awaitable));
        continue;
      }
      if (self->live_.size() >= limits::kMaxConnections) {
        error_code ignored;
        std::get<1>(accepted).close(ignored);  // nothing read, nothing written
        continue;
      }
      self->start(std::move(std::get<1>(accepted)), self);
    }
    for (const auto& entry : self->live_) {
      std::shared_ptr<Connection> connection = entry.second;
      asio::post(connection->socket().get_executor(), [connection] { connection->abort(); });
    }
    while (!self->live_.empty()) {
      self->all_ended_.expires_at(asio::steady_timer::time_point::max());
      co_await self->all_ended_.async_wait(as_tuple(use_awaitable));
    }
    error_code ignored;
    self->listener_.close(ignored);
  }

 private:
  static asio::awaitable<void> watch_shutdown(std::shared_ptr<AcceptLoop> self) {
    co_await self->shutdown_->async_receive(as_tuple(use_awaitable));  // raised, or the sender is gone
    self->stopping_ = true;
    error_code ignored;
    self->listener_.close(ignored);  // ends the pending accept
  }

  void start(tcp::socket socket, const std::shared_ptr<AcceptLoop>& self) {
    auto connection = std::make_shared<Connection>(std::move(socket));
    const std::uint64_t key = next_key_++;
    live_.emplace(key, connection);
    const auto executor = connection->socket().get_executor();
    asio::co_spawn(executor, relay_connection_task(connection, relay_),
                   asio::bind_cancellation_slot(connection->abort_signal().slot(), [self, key](std::exception_ptr) {
                     // Whatever ended the task is discarded; its permit goes back now.
                     asio::post(self->strand_, [self, key] { self->ended(key); });
                   }));
  }

  void ended(std::uint64_t key) {
    live_.erase(key);
    if (live_.empty()) all_ended_.cancel();
  }

  asio::any_io_executor strand_;
  tcp::acceptor listener_;
  std::shared_ptr<RelayShared> relay_;
  std::shared_ptr<Notice> shutdown_;
  asio::steady_timer all_ended_;
  std::unordered_map<std::uint64_t, std::shared_ptr<Connection>> live_;
  std::uint64_t next_key_ = 0;
  bool stopping_ = false;
};

}  // namespace

std::string http_date() {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

JoinHandle relay_accept_loop(tcp::acceptor listener, std::shared_ptr<RelayShared> relay, std::shared_ptr<Notice> shutdown) {
  auto done = std::make_shared<Notice>(listener.get_executor(), 1);
  auto loop = std::make_shared<AcceptLoop>(std::move(listener), std::move(relay), std::move(shutdown));
  const auto executor = loop->executor();
  asio::co_spawn(executor, AcceptLoop::run(loop), [done](std::exception_ptr) { done->try_send(error_code()); });
  return JoinHandle(done);
}

}  // namespace zunta::relay
