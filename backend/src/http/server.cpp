/*
 * Accepts TCP connections, spreads them over single-threaded event loops and runs each one as a
 * chain of callbacks. A session reads a head, lets the service pick a body plan or answer at once,
 * reads the body, runs the handler and writes the answer, then starts over or closes. Its pending
 * operations hold shared pointers to it, which is what keeps it alive, and its state needs no lock
 * because its callbacks run on one loop. A single timer per session enforces the deadlines. The
 * service object is shared by sessions on different loops.
 */
#include "http/server.hpp"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "core/limits.hpp"

namespace zunta::backend::http {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr const char* kAllowMethods = "GET,POST,PUT,PATCH,DELETE,HEAD,OPTIONS";
constexpr const char* kAllowHeaders =
    "apikey, authorization, content-type, x-client-info, x-supabase-api-version, accept-profile, content-profile, "
    "prefer, x-retry-count, accept, range, traceparent, tracestate, baggage";
constexpr const char* kExposeHeaders = "Content-Range, X-Supabase-Api-Version";

// Sessions on different loops log from different threads; the lock keeps their lines whole.
std::mutex log_mutex;

void log_line(const std::string& text) {
  std::lock_guard lock(log_mutex);
  std::cerr << text << std::endl;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Only printable header text goes out; a value with a line break could split the answer.
bool safe_header_text(const std::string& s) {
  for (unsigned char c : s) {
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  }
  return true;
}

// Echoes the headers the browser asked for, so a new client header needs no change here; the fixed
// list is used when none were asked for or the text holds control characters.
Response preflight(const Request& request) {
  Response r = Response::empty(204);
  r.set("Access-Control-Allow-Methods", kAllowMethods);
  const auto asked = request.header("access-control-request-headers");
  r.set("Access-Control-Allow-Headers", asked.empty() || !safe_header_text(std::string(asked)) ? kAllowHeaders
                                                                                                  : std::string(asked));
  r.set("Access-Control-Max-Age", "600");
  return r;
}

Response plain_error(int status, const std::string& message) {
  return Response::json(status, {{"message", message}, {"error", message}});
}

// One connection and the requests that follow one another on it. It must be owned by a shared_ptr
// before run(), since shared_from_this() is called there. At most one read or write is pending at
// a time, next to the timer wait.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, std::size_t loop, std::shared_ptr<Service> service, const ServerOptions& options)
      : stream_(std::move(socket)), timer_(stream_.get_executor()), loop_(loop), service_(std::move(service)),
        options_(options) {}

  void run() {
    // The accept callback runs on the first loop, so this moves the work to the loop that owns the
    // socket.
    net::dispatch(stream_.get_executor(), beast::bind_front_handler(&Session::read_header, shared_from_this()));
  }

 private:
  void read_header() {
    // A parser serves one message only, so each request gets a new one; buffer_ is kept because it
    // may already hold the start of the next request.
    head_.emplace();
    head_->header_limit(limits::kHeaderBytes);
    head_->body_limit(boost::none);  // the body's limit is decided after the head, per route
    text_.reset();
    file_.reset();
    deadline(limits::kIdleTimeout);
    bhttp::async_read_header(stream_, buffer_, *head_,
                             beast::bind_front_handler(&Session::on_header, shared_from_this()));
  }

  void on_header(beast::error_code ec, std::size_t) {
    if (ec == bhttp::error::end_of_stream || timed_out_ || ec == net::error::eof ||
        ec == net::error::connection_reset || ec == net::error::operation_aborted) {
      return close();
    }
    if (ec) {
      keep_alive_ = false;
      return respond(plain_error(ec == bhttp::error::header_limit ? 431 : 400, "the request could not be read"),
                     true);
    }
    // Timing starts once the head is in, so the logged milliseconds leave out the idle wait
    // between requests.
    started_ = std::chrono::steady_clock::now();
    const auto& head = head_->get();
    request_ = Request{};
    request_.loop = loop_;
    request_.method = std::string(head.method_string());
    request_.target = std::string(head.target());
    for (const auto& f : head) request_.headers.emplace_back(lower(f.name_string()), std::string(f.value()));
    keep_alive_ = head.keep_alive();
    const bool has_body = head_->chunked() || (head_->content_length() && *head_->content_length() > 0);

    auto target = parse_target(request_.target);
    if (!target) {
      keep_alive_ = false;
      return respond(plain_error(400, "the request address is malformed"), has_body);
    }
    request_.path = std::move(target->path);
    request_.params = std::move(target->params);

    if (options_.upgrades && beast::websocket::is_upgrade(head) && options_.upgrades->wants(request_)) {
      keep_alive_ = false;
      // A client waits for the switch before it sends frames: nothing may follow the head yet.
      if (has_body || buffer_.size() > 0) return respond(plain_error(400, "an upgrade request carries no body"), has_body);
      if (auto refused = options_.upgrades->check(request_)) return respond(std::move(*refused), false);
      if (options_.log_requests) log_line("[" + options_.name + "] " + request_.method + " " + request_.path + " upgrade");
      closed_ = true;  // the socket is the upgrade's from here on; the timer lets go of it
      timer_.cancel();
      options_.upgrades->take(std::move(stream_), head_->release(), request_);
      return;
    }

    if (request_.method == "OPTIONS") {
      // An unread body would be taken for the next request on this connection, so answering early
      // in front of one ends the connection.
      if (has_body) keep_alive_ = false;
      return respond(preflight(request_), has_body);
    }

    std::variant<BodyPlan, Response> plan = service_->plan(request_);
    if (auto* answer = std::get_if<Response>(&plan)) {
      if (has_body) keep_alive_ = false;
      return respond(std::move(*answer), has_body);
    }
    plan_ = std::get<BodyPlan>(plan);
    // Judged from Content-Length before the 100-continue, so a client that waits for it is not
    // invited to send an oversized body. Chunked bodies announce no length and meet the limit
    // while being read.
    if (head_->content_length() && *head_->content_length() > plan_.limit) {
      keep_alive_ = false;
      return respond(service_->too_large(request_, plan_.limit), true);
    }
    if (lower(head[bhttp::field::expect]) == "100-continue") {
      // Held in a member because the write needs the message alive until it completes.
      continue_.emplace(bhttp::status::continue_, 11);
      return bhttp::async_write(stream_, *continue_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return self->close();
        self->read_body();
      });
    }
    if (head_->is_done()) return handle_bodiless();
    read_body();
  }

  // No body follows the head: handle at once instead of another read.
  void handle_bodiless() {
    if (plan_.kind == BodyPlan::Kind::file) {
      // Creates an empty file, so the handler finds one at body_file just as after an upload with
      // bytes.
      std::ofstream(plan_.file, std::ios::binary).close();
      request_.body_file = plan_.file;
    }
    finish_request();
  }

  // Turns the head parser into one for the planned body type, which Beast allows only before body
  // bytes have been parsed. The body limit, lifted for the head, is set here from the plan.
  void read_body() {
    deadline(limits::kBodyTimeout);
    if (plan_.kind == BodyPlan::Kind::memory) {
      text_.emplace(std::move(*head_));
      text_->body_limit(plan_.limit);
      return bhttp::async_read(stream_, buffer_, *text_, beast::bind_front_handler(&Session::on_body, shared_from_this()));
    }
    file_.emplace(std::move(*head_));
    file_->body_limit(plan_.limit);
    beast::error_code ec;
    file_->get().body().open(plan_.file.c_str(), beast::file_mode::write, ec);
    if (ec) {
      keep_alive_ = false;
      log_line("[" + options_.name + "] cannot write " + plan_.file.string() + ": " + ec.message());
      return respond(plain_error(500, "the upload could not be stored"), true);
    }
    bhttp::async_read(stream_, buffer_, *file_, beast::bind_front_handler(&Session::on_body, shared_from_this()));
  }

  void on_body(beast::error_code ec, std::size_t) {
    if (file_) file_->get().body().close();
    if (ec == bhttp::error::body_limit) {
      keep_alive_ = false;
      // A partial upload is deleted here because the handler, whose completion normally removes
      // the file, will not run.
      if (file_) std::filesystem::remove(plan_.file, ec);
      return respond(service_->too_large(request_, plan_.limit), true);
    }
    if (ec) {
      if (file_) std::filesystem::remove(plan_.file, ec);
      return close();
    }
    finish_request();
  }

  void finish_request() {
    if (plan_.kind == BodyPlan::Kind::memory) {
      if (text_) request_.body = std::move(text_->get().body());
    } else {
      request_.body_file = plan_.file;
    }
    // The coroutine gets request_ by reference; self in the completion handler keeps the session,
    // and so the request, alive until it ends. No new head is read meanwhile, so a pipelined
    // request cannot overwrite request_.
    net::co_spawn(stream_.get_executor(), service_->handle(request_),
                  [self = shared_from_this()](std::exception_ptr error, Response answer) {
                    if (error) {
                      try {
                        std::rethrow_exception(error);
                      } catch (const std::exception& e) {
                        self->log_line_for("failed: " + std::string(e.what()));
                      }
                      // After a throw, answer is only a default Response with status 200, so it
                      // has to be replaced.
                      answer = plain_error(500, "internal error");
                    }
                    if (!self->request_.body_file.empty()) {
                      std::error_code rm;
                      std::filesystem::remove(self->request_.body_file, rm);  // handlers move what they keep
                    }
                    self->respond(std::move(answer), false);
                  });
  }

  // Sends the final answer to a request. on_write then decides what comes next from keep_alive_,
  // which callers set to false beforehand when the stream cannot be reused, and from drain_after_,
  // which matters only when the connection is to close.
  void respond(Response answer, bool drain_after) {
    drain_after_ = drain_after;
    answer.set("Access-Control-Allow-Origin", "*");
    answer.set("Access-Control-Expose-Headers", kExposeHeaders);
    const bool head_only = request_.method == "HEAD";
    if (options_.log_requests || answer.status >= 500) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
      // The path only: queries may carry one-time tokens and signatures.
      log_line("[" + options_.name + "] " + request_.method + " " + request_.path + " " + std::to_string(answer.status) +
               " " + std::to_string(ms.count()) + "ms");
    }
    const auto status = static_cast<bhttp::status>(answer.status);
    if (!answer.file.empty() && !head_only) {
      bhttp::response<bhttp::file_body> res{status, 11};
      beast::error_code ec;
      res.body().open(answer.file.c_str(), beast::file_mode::scan, ec);
      // The error answer names no file, so this recursion goes one level deep.
      if (ec) return respond(plain_error(404, "the file is gone"), drain_after);
      fill(res, answer);
      res.prepare_payload();
      file_res_.emplace(std::move(res));
      return bhttp::async_write(stream_, *file_res_, beast::bind_front_handler(&Session::on_write, shared_from_this()));
    }
    bhttp::response<bhttp::string_body> res{status, 11};
    fill(res, answer);
    if (!head_only) res.body() = std::move(answer.body);
    res.prepare_payload();
    text_res_.emplace(std::move(res));
    bhttp::async_write(stream_, *text_res_, beast::bind_front_handler(&Session::on_write, shared_from_this()));
  }

  template <class Res>
  void fill(Res& res, const Response& answer) {
    for (const auto& [name, value] : answer.headers) {
      if (safe_header_text(name) && safe_header_text(value)) res.set(name, value);
    }
    res.keep_alive(keep_alive_);
  }

  void on_write(beast::error_code ec, std::size_t) {
    text_res_.reset();
    file_res_.reset();
    if (ec) return close();
    if (!keep_alive_) {
      if (drain_after_) return drain();
      return close();
    }
    // The next head is read only after the answer is written, so pipelined requests are answered
    // in order.
    read_header();
  }

  // Reads and drops what the client is still sending after an early answer, so it sees the
  // answer instead of a connection reset; bounded in bytes and time.
  void drain() {
    beast::error_code ec;
    // Ends the sending side alone: the client sees the end of the answer while its own bytes can
    // still be read.
    stream_.shutdown(tcp::socket::shutdown_send, ec);
    // The only deadline that moves earlier: re-arm the timer for it.
    deadline_ = std::chrono::steady_clock::now() + limits::kDrainTime;
    // Moving the expiry cancels the pending wait; on_timer then runs early, finds the deadline
    // still ahead and waits again.
    timer_.expires_at(deadline_);
    drain_more();
  }

  void drain_more() {
    stream_.async_read_some(net::buffer(drain_buffer_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      if (ec || self->drained_ > limits::kDrainBytes) return self->close();
      self->drain_more();
    });
  }

  // Can run twice, for example from the timer and then from the read it aborted; socket errors are
  // ignored, so the second call has no effect.
  void close() {
    beast::error_code ec;
    closed_ = true;
    stream_.shutdown(tcp::socket::shutdown_both, ec);
    stream_.close(ec);
    timer_.cancel();
  }

  // The deadline moves with every request without touching the timer (re-arming a timer costs a
  // system call); the timer wakes at the old deadline and re-arms for the current one.
  void deadline(std::chrono::steady_clock::duration from_now) {
    deadline_ = std::chrono::steady_clock::now() + from_now;
    if (armed_) return;
    armed_ = true;
    timer_.expires_at(deadline_);
    timer_.async_wait([self = shared_from_this()](beast::error_code) { self->on_timer(); });
  }

  void on_timer() {
    armed_ = false;
    // Cancelling the timer also lands here, and closed_ keeps it from being armed again.
    if (closed_) return;
    // Say the timer was armed for second 60 and a request at second 50 moved the deadline to 110:
    // the wake-up at 60 closes nothing and waits until 110.
    if (std::chrono::steady_clock::now() >= deadline_) {
      timed_out_ = true;
      return close();
    }
    armed_ = true;
    timer_.expires_at(deadline_);
    timer_.async_wait([self = shared_from_this()](beast::error_code) { self->on_timer(); });
  }

  void log_line_for(const std::string& what) {
    log_line("[" + options_.name + "] " + request_.method + " " + request_.path + " " + what);
  }

  tcp::socket stream_;
  net::steady_timer timer_;
  std::size_t loop_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false;
  bool closed_ = false;
  bool timed_out_ = false;
  beast::flat_buffer buffer_;
  std::shared_ptr<Service> service_;
  ServerOptions options_;
  std::optional<bhttp::request_parser<bhttp::empty_body>> head_;
  std::optional<bhttp::request_parser<bhttp::string_body>> text_;
  std::optional<bhttp::request_parser<bhttp::file_body>> file_;
  std::optional<bhttp::response<bhttp::empty_body>> continue_;
  std::optional<bhttp::response<bhttp::string_body>> text_res_;
  std::optional<bhttp::response<bhttp::file_body>> file_res_;
  Request request_;
  BodyPlan plan_;
  bool keep_alive_ = true;
  bool drain_after_ = false;
  std::uint64_t drained_ = 0;
  std::array<char, 64 * 1024> drain_buffer_{};
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace

Loops::Loops(std::size_t count) {
  // At least one loop, since first() and the modulo in next() need a non-empty list.
  for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) {
    contexts_.push_back(std::make_unique<net::io_context>(1));
  }
}

Loops::~Loops() = default;

std::size_t Loops::next() { return next_.fetch_add(1) % contexts_.size(); }

std::vector<net::any_io_executor> Loops::executors() {
  std::vector<net::any_io_executor> out;
  for (auto& c : contexts_) out.push_back(c->get_executor());
  return out;
}

void Loops::run() {
  std::vector<std::thread> threads;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
  // Without a guard, a loop with no connections would run out of work and return at once.
  for (auto& c : contexts_) guards.push_back(net::make_work_guard(*c));
  for (std::size_t i = 1; i < contexts_.size(); ++i) threads.emplace_back([c = contexts_[i].get()] { c->run(); });
  contexts_.front()->run();
  for (auto& c : contexts_) c->stop();
  for (auto& t : threads) t.join();
}

void Loops::stop() {
  for (auto& c : contexts_) c->stop();
}

// Lives on the first loop and gives each accepted socket to the loop that next() picked. The
// pending accept holds a shared pointer, so the listener can outlive its Server until the acceptor
// is closed.
struct Server::Listener : std::enable_shared_from_this<Server::Listener> {
  Loops& loops;
  tcp::acceptor acceptor;
  std::shared_ptr<Service> service;
  ServerOptions options;

  Listener(Loops& l, std::shared_ptr<Service> svc, ServerOptions opts)
      : loops(l), acceptor(l.first()), service(std::move(svc)), options(std::move(opts)) {}

  void accept() {
    const std::size_t loop = loops.next();
    acceptor.async_accept(loops.at(loop), [self = shared_from_this(), loop](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted || !self->acceptor.is_open()) return;
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Session>(std::move(socket), loop, self->service, self->options)->run();
      }
      self->accept();
    });
  }
};

Server::Server(Loops& loops, const std::string& address, int port, std::shared_ptr<Service> service,
               ServerOptions options)
    : listener_(std::make_shared<Listener>(loops, std::move(service), std::move(options))) {
  const tcp::endpoint endpoint(net::ip::make_address(address), static_cast<unsigned short>(port));
  auto& acceptor = listener_->acceptor;
  acceptor.open(endpoint.protocol());
  acceptor.set_option(net::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(net::socket_base::max_listen_connections);
  // Setup errors throw before this first accept is queued. accept() calls shared_from_this(), so
  // it has to wait until the listener is held by a shared_ptr and cannot move into the Listener
  // constructor.
  listener_->accept();
}

Server::~Server() { stop(); }

// With port 0 the system picks a free port, and this returns the real one.
unsigned short Server::port() const { return listener_->acceptor.local_endpoint().port(); }

void Server::stop() {
  // The acceptor belongs to the first loop and is not thread-safe, so closing is posted there; the
  // captured pointer keeps the listener alive until then. Sessions already running go on, and a
  // second call, as from the destructor, changes nothing.
  net::post(listener_->acceptor.get_executor(), [l = listener_] {
    beast::error_code ignored;
    l->acceptor.close(ignored);
  });
}

}  // namespace zunta::backend::http
