/*
 * Runs one WebSocket connection as a chain of asynchronous callbacks, each holding a shared
 * pointer that keeps the object alive while it is pending. Input goes from read to on_read, which
 * decodes a whole message and passes it to the service; the next read begins when the service
 * calls back. Output goes through a queue that write_next and on_write drain one frame at a time.
 * A timer started after the handshake checks for silence, and errors, aborts and completed closes
 * end in finished.
 */
#include "realtime/socket.hpp"

#include <array>
#include <boost/asio/post.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "core/limits.hpp"
#include "realtime/service.hpp"

namespace zunta::backend::realtime {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using clock = std::chrono::steady_clock;

namespace {
// How often a socket checks its silence and its channels' token expiry.
constexpr auto kTick = std::chrono::milliseconds(500);
}  // namespace

// The timer takes its executor from ws_, so ws_ must stay declared before timer_ in the class.
Socket::Socket(net::ip::tcp::socket socket, Vsn vsn, std::size_t loop, Service& service)
    : ws_(std::move(socket)), timer_(ws_.get_executor()), vsn_(vsn), loop_(loop), service_(service),
      id_(service.next_socket_id()) {}

void Socket::start(beast::http::request<beast::http::empty_body> request) {
  // The size bound is ours (see on_read): Beast's own ends a connection with unread bytes on it,
  // which resets it, and the client never sees the 1009.
  ws_.read_message_max(0);
  // Each outgoing message is sent as a single WebSocket frame.
  ws_.auto_fragment(false);
  // Our own timer watches silence; Beast bounds only the handshakes. No compression is offered.
  ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(30), websocket::stream_base::none(), false});
  auto self = shared_from_this();
  // async_accept takes the request by reference, so the handler shares ownership to keep it alive
  // until the handshake completes.
  auto held = std::make_shared<beast::http::request<beast::http::empty_body>>(std::move(request));
  ws_.async_accept(*held, [self, held](beast::error_code ec) { self->on_accept(ec); });
}

void Socket::on_accept(beast::error_code ec) {
  if (ec) return finished();
  open_ = true;
  last_heard_ = window_start_ = clock::now();
  arm_timer();
  // Frames sent before the handshake finished were only queued, because write_next does nothing
  // until open_ is set.
  write_next();
  read();
}

void Socket::read() {
  if (done_ || closing_) return;
  ws_.async_read_some(in_.prepare(64 * 1024), beast::bind_front_handler(&Socket::on_read, shared_from_this()));
}

void Socket::on_read(beast::error_code ec, std::size_t bytes) {
  if (ec) return finished();
  in_.commit(bytes);
  const auto now = clock::now();
  last_heard_ = now;
  // Checked before the message is complete, so a long message is refused as soon as its
  // accumulated part exceeds the limit.
  if (in_.size() > limits::kRealtimeFrameBytes) {
    in_.consume(in_.size());
    // The close handshake reads (and drops) the rest of the message before the peer's close.
    return close(static_cast<std::uint16_t>(websocket::close_code::too_big), "frame too large");
  }
  if (!ws_.is_message_done()) return read();
  // The window is fixed, not sliding: with a limit of N, N messages at 0.9 s and N more at 1.0 s
  // both pass, since the count restarts in between. Only complete messages count.
  if (now - window_start_ >= std::chrono::seconds(1)) {
    window_start_ = now;
    window_count_ = 0;
  }
  if (++window_count_ > limits::kRealtimeMessagesPerSecond) {
    in_.consume(in_.size());
    return close(static_cast<std::uint16_t>(websocket::close_code::policy_error), "too many messages");
  }
  const std::string data = beast::buffers_to_string(in_.data());
  in_.consume(in_.size());
  const std::size_t depth = static_cast<std::size_t>(service_.settings().max_json_depth);
  Decoded decoded = ws_.got_text() ? decode_text(data, vsn_, depth) : decode_binary(data, vsn_, depth);
  switch (decoded.fault) {
    case Fault::none:
      break;
    case Fault::unsupported_binary:
      return close(static_cast<std::uint16_t>(websocket::close_code::unknown_data), "unsupported binary frame");
    case Fault::too_deep:
    case Fault::malformed:
      return close(static_cast<std::uint16_t>(websocket::close_code::bad_payload), "malformed frame");
  }
  auto self = shared_from_this();
  service_.handle(self, std::move(decoded.message), [self] { self->handled(); });
}

void Socket::handled() { read(); }

void Socket::post(Outgoing frame) {
  auto self = shared_from_this();
  net::post(ws_.get_executor(), [self, frame = std::move(frame)]() mutable { self->send(std::move(frame)); });
}

void Socket::send(Outgoing frame) {
  if (done_ || closing_) return;
  queued_bytes_ += frame.size();
  // The total includes the frame being written, as on_write subtracts it only on completion.
  // Reaching the limit exactly is allowed.
  if (queued_bytes_ > service_.queue_limit()) return abort();
  queue_.push_back(std::move(frame));
  write_next();
}

void Socket::write_next() {
  if (writing_ || !open_ || done_ || queue_.empty()) return;
  writing_ = true;
  // The buffers point into the front element, which must stay in place during the write; appending
  // to a deque does not move it.
  const Outgoing& f = queue_.front();
  ws_.binary(f.binary);
  const std::array<net::const_buffer, 3> parts{net::buffer(f.head), f.body ? net::buffer(*f.body) : net::const_buffer(),
                                               net::buffer(f.tail)};
  ws_.async_write(parts, beast::bind_front_handler(&Socket::on_write, shared_from_this()));
}

void Socket::on_write(beast::error_code ec, std::size_t) {
  writing_ = false;
  // The queue can be empty here because finished clears it, possibly before this handler runs.
  if (!queue_.empty()) {
    queued_bytes_ -= queue_.front().size();
    queue_.pop_front();
  }
  if (ec) return finished();
  if (closing_) {
    if (queue_.empty()) {
      auto self = shared_from_this();
      ws_.async_close(close_code_, [self](beast::error_code) { self->finished(); });
    }
    return;
  }
  write_next();
}

void Socket::close(std::uint16_t code, const char* reason) {
  if (done_ || closing_) return;
  // Set first, so that no further read starts and send discards new frames.
  closing_ = true;
  close_code_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
  // What is queued but not yet being written is dropped: the peer is being sent away.
  while (queue_.size() > (writing_ ? 1u : 0u)) {
    queued_bytes_ -= queue_.back().size();
    queue_.pop_back();
  }
  if (writing_) return;  // on_write closes once the frame in flight is out
  auto self = shared_from_this();
  ws_.async_close(close_code_, [self](beast::error_code) { self->finished(); });
}

void Socket::arm_timer() {
  timer_.expires_after(kTick);
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (!ec) self->on_tick();
  });
}

void Socket::on_tick() {
  if (done_) return;
  const auto silence = std::chrono::seconds(service_.settings().realtime_silence_seconds);
  // Only a completed read moves last_heard_. The check also runs while closing, so a peer that
  // never answers the close frame is still dropped.
  if (clock::now() - last_heard_ > silence) return abort();
  if (!closing_) service_.tick(shared_from_this());
  arm_timer();
}

void Socket::abort() {
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).close(ignored);
  finished();
}

// Several pending handlers can each end up here; done_ lets only the first do the cleanup and
// report to the service, even when the handshake failed.
void Socket::finished() {
  if (done_) return;
  done_ = true;
  open_ = false;
  timer_.cancel();
  beast::error_code ignored;
  beast::get_lowest_layer(ws_).close(ignored);
  queue_.clear();
  queued_bytes_ = 0;
  service_.closed(id_);
}

}  // namespace zunta::backend::realtime
