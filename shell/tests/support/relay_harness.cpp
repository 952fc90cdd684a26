/*
 * Gives tests both ends of a relay: a page that records the messages posted to it, and a blocking
 * socket client for the HTTP side. The page keeps its records behind one mutex and wakes waiters
 * through a condition variable, so a test may wait on one thread while messages arrive on another.
 * On the HTTP side a request is built as text, sent on a fresh connection, read until the peer
 * closes and only then parsed. Commands go through invoke_handler, and their answer is picked up
 * from the call's sink.
 */
#include "support/relay_harness.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include "lib/dispatcher.hpp"
#include "support/calls.hpp"

namespace zunta::testsupport {

namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

namespace {

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, so a byte above 127 in a signed char has to
  // pass through unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool TestPage::post(std::uint32_t, std::uint64_t seq, std::string json_text) {
  // Parsing with exceptions off turns malformed text into a discarded value, while texts_ still
  // keeps the exact characters that were posted.
  nlohmann::json message = nlohmann::json::parse(json_text, nullptr, false);
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    // A post refused here leaves no trace: nothing is recorded, last_seq_ stays as it was and no
    // waiter is woken.
    if (gone_) return false;
    messages_.push_back(message);
    texts_.push_back(std::move(json_text));
    last_seq_ = seq;
    // The copy lets the responder run after the lock is released. It may then call messages() or
    // another method here, which would deadlock on this non-recursive mutex if the lock were still
    // held.
    responder = responder_;
  }
  changed_.notify_all();
  // Waiters have already been notified, so wait_for() can return while the responder is still
  // running.
  if (responder && message.value("type", "") == "request") responder(message);
  return true;
}

void TestPage::set_gone(bool gone) {
  std::lock_guard lock(mutex_);
  gone_ = gone;
}

void TestPage::set_responder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

std::vector<nlohmann::json> TestPage::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> TestPage::texts() {
  std::lock_guard lock(mutex_);
  return texts_;
}

std::vector<std::uint64_t> TestPage::ids(const std::string& type) {
  std::lock_guard lock(mutex_);
  std::vector<std::uint64_t> out;
  for (const auto& message : messages_) {
    if (message.value("type", "") == type) out.push_back(message.value("id", std::uint64_t{0}));
  }
  return out;
}

// The count covers everything recorded since the page was made, not since the last wait. To wait
// for a second request after a first one, ask for 2.
bool TestPage::wait_for(const std::string& type, std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    std::size_t seen = 0;
    for (const auto& message : messages_) seen += message.value("type", "") == type;
    return seen >= count;
  });
}

std::uint64_t TestPage::last_seq() {
  std::lock_guard lock(mutex_);
  return last_seq_;
}

// Only the stored name is lowered, so the argument must already be lower case. When a header is
// repeated, the first one wins.
std::optional<std::string> HttpReply::header(const std::string& lower_name) const {
  for (const auto& pair : headers) {
    if (lower(pair.first) == lower_name) return pair.second;
  }
  return std::nullopt;
}

// A failed socket or connect does not throw. It leaves fd_ at -1, which connected() reports and
// the other methods check before using the descriptor.
RawClient::RawClient(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
}

RawClient::~RawClient() { close(); }

bool RawClient::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed peer into an error return, where SIGPIPE would end the test process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

void RawClient::shutdown_write() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void RawClient::close() {
  if (fd_ >= 0) ::close(fd_);
  // Resetting to -1 makes a second close harmless, so the destructor may run after an explicit
  // close().
  fd_ = -1;
}

std::optional<std::string> RawClient::read_until_closed(std::chrono::milliseconds timeout) {
  std::string data;
  const auto end = Clock::now() + timeout;
  while (fd_ >= 0) {
    // The time left is worked out anew each round, so slow trickling data or interrupted polls
    // cannot stretch the total beyond the timeout.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd watch{fd_, POLLIN, 0};
    const int ready = ::poll(&watch, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that timed out loops once more, and the check on the time left then returns nullopt.
    if (ready <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return data;  // closed, or reset
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

std::string RawClient::read_some(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return {};
  pollfd watch{fd_, POLLIN, 0};
  // A timeout, a poll error and a closed peer all give the same empty string.
  if (::poll(&watch, 1, static_cast<int>(timeout.count())) <= 0) return {};
  char buffer[65536];
  const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool RawClient::quiet_for(std::chrono::milliseconds wait) {
  if (fd_ < 0) return false;
  pollfd watch{fd_, POLLIN, 0};
  // A close by the peer makes the socket readable, so poll returns 1 and the answer is false, just
  // as when data arrives.
  return ::poll(&watch, 1, static_cast<int>(wait.count())) == 0;
}

HttpReply RawClient::read_reply(std::chrono::milliseconds timeout) {
  HttpReply reply;
  // On a timeout the bytes read so far are dropped, so raw is empty and answered stays false.
  reply.raw = read_until_closed(timeout).value_or("");
  std::string_view rest = reply.raw;
  // Interim answers (100 Continue) come before the final one.
  while (rest.substr(0, 12) == "HTTP/1.1 100") {
    const auto end = rest.find("\r\n\r\n");
    if (end == std::string_view::npos) return reply;
    rest.remove_prefix(end + 4);
  }
  http::response_parser<http::string_body> parser;
  // Eager parsing carries on into the body within the single put() below; otherwise the parser
  // would stop after the header.
  parser.eager(true);
  parser.body_limit(boost::none);
  boost::system::error_code ec;
  parser.put(boost::asio::buffer(rest.data(), rest.size()), ec);
  // A body with no declared length ends where the connection does, and put_eof tells the parser
  // so. With a Content-Length of 10 and only 6 bytes received, the parser stays unfinished and the
  // reply counts as unanswered.
  if (!parser.is_done() && parser.got_some()) parser.put_eof(ec);
  if (!parser.is_done()) return reply;
  reply.answered = true;
  reply.status = parser.get().result_int();
  for (const auto& field : parser.get()) reply.headers.emplace_back(field.name_string(), field.value());
  reply.body = parser.get().body();
  return reply;
}

std::string http_request(const std::string& method, const std::string& target,
                         const std::vector<std::string>& header_lines, const std::string& body) {
  std::string text = method + " " + target + " HTTP/1.1\r\n";
  bool framed = false;
  for (const auto& line : header_lines) {
    text += line + "\r\n";
    const std::string name = lower(line.substr(0, line.find(':')));
    framed = framed || name == "content-length" || name == "transfer-encoding";
  }
  // An empty POST still gets "Content-Length: 0", while an empty GET gets no length line. A
  // framing header from the caller is left alone even if it disagrees with the body, so tests can
  // send wrong lengths.
  if (!framed && (method == "POST" || !body.empty())) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

std::vector<std::string> agent_headers(std::uint16_t port, const std::string& token) {
  return {"Host: 127.0.0.1:" + std::to_string(port), "Authorization: Bearer " + token};
}

HttpReply round_trip(std::uint16_t port, const std::string& request, std::chrono::milliseconds timeout) {
  RawClient client(port);
  if (!client.connected() || !client.send(request)) return {};
  return client.read_reply(timeout);
}

std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is zero at bind, so the kernel picks one, and getsockname writes the choice back into
  // address.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("no free loopback port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

CommandAnswer command(const fw::StateRegistry& states, const std::string& name, nlohmann::json args,
                      const std::shared_ptr<fw::ChannelTarget>& page) {
  Call call(name, std::move(args), &states);
  call.invoke.webview = page;
  const auto sink = call.sink;
  CommandAnswer answer;
  if (!invoke_handler(call.invoke)) {
    answer.value = "unknown command";
    return answer;
  }
  // Blocks the calling thread for up to 60 seconds; without an answer ok stays false and value
  // says so.
  const auto response = sink->wait(std::chrono::seconds(60));
  if (!response) {
    answer.value = "no answer";
    return answer;
  }
  answer.ok = response->status == 200;
  answer.body = response->body;
  answer.value = nlohmann::json::parse(response->body, nullptr, false);
  return answer;
}

void respond_async(const fw::StateRegistry& states, std::uint64_t id, unsigned status,
                   const nlohmann::json& headers, const std::string& body) {
  Call call("mcp_relay_respond", nlohmann::json{{"id", id}, {"status", status}, {"headers", headers}, {"body", body}},
            &states);
  invoke_handler(call.invoke);
}

std::uint64_t accounted(const nlohmann::json& stats) {
  std::uint64_t total = 0;
  for (const char* key : {"forwarded", "rejectedHost", "rejectedOrigin", "rejectedToken", "rejectedMethod",
                          "rejectedPath", "rejectedSize", "rejectedBusy", "rejectedBad"}) {
    // A counter missing from the stats adds zero. With forwarded at 3 and rejectedHost at 1 the
    // total is 4.
    total += stats.value(key, std::uint64_t{0});
  }
  return total;
}

}  // namespace zunta::testsupport
