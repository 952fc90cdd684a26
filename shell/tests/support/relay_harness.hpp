#pragma once
// Driving the agent relay from tests: a page that records the relay's channel messages (and may
// answer them through mcp_relay_respond), a blocking HTTP client on loopback that sends exactly
// the bytes it is given, and the relay commands called the way the page calls them.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/invoke.hpp"
#include "framework/runtime.hpp"
#include "framework/state.hpp"

namespace zunta::testsupport {

using namespace std::chrono_literals;

// Runs a task on the shared runtime and waits for its result.
template <class T>
T run_sync(boost::asio::awaitable<T> task) {
  return boost::asio::co_spawn(fw::runtime().executor(), std::move(task), boost::asio::use_future).get();
}

// A token and its SHA-256 digest, the latter a published test vector, so the relay's hashing is
// checked against a value it did not compute.
inline constexpr const char* kToken = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
inline constexpr const char* kTokenDigest = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";

// The page's end of the relay's channel.
class TestPage final : public fw::ChannelTarget {
 public:
  using Responder = std::function<void(const nlohmann::json& message)>;

  bool post(std::uint32_t channel_id, std::uint64_t seq, std::string json_text) override;

  // While gone, every post fails as it does once the web view is closed.
  void set_gone(bool gone);
  // Called with every request message, after it has been recorded.
  void set_responder(Responder responder);

  std::vector<nlohmann::json> messages();
  std::vector<std::string> texts();
  std::vector<std::uint64_t> ids(const std::string& type);
  // Waits until `count` messages of `type` have arrived; false when they did not within `timeout`.
  bool wait_for(const std::string& type, std::size_t count, std::chrono::milliseconds timeout = 10s);
  std::uint64_t last_seq();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<nlohmann::json> messages_;
  std::vector<std::string> texts_;
  std::uint64_t last_seq_ = 0;
  bool gone_ = false;
  Responder responder_;
};

// One answer as the client saw it.
struct HttpReply {
  bool answered = false;  // a complete response arrived
  unsigned status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names as written
  std::string body;
  std::string raw;

  std::optional<std::string> header(const std::string& lower_name) const;
};

// A blocking TCP client on 127.0.0.1.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& bytes);
  void shutdown_write();
  void close();
  // Reads until the peer closes (or `timeout` passes) and parses what came as one response.
  HttpReply read_reply(std::chrono::milliseconds timeout = 10s);
  // Reads whatever arrives until the peer closes; nullopt when it is still open after `timeout`.
  std::optional<std::string> read_until_closed(std::chrono::milliseconds timeout);
  // The bytes of the first read that returns within `timeout` ("" when the peer closed or nothing
  // came).
  std::string read_some(std::chrono::milliseconds timeout);
  // True when nothing arrived and the connection is still open after `wait`.
  bool quiet_for(std::chrono::milliseconds wait);

 private:
  int fd_ = -1;
};

// A complete request: "<method> <target> HTTP/1.1", the given header lines, and the body with its
// Content-Length (unless a header line already frames it).
std::string http_request(const std::string& method, const std::string& target,
                         const std::vector<std::string>& header_lines, const std::string& body = "");
// The usual admissible headers for the relay on `port`: Host and the test token.
std::vector<std::string> agent_headers(std::uint16_t port, const std::string& token = kToken);

// Sends one request on a new connection and reads its answer.
HttpReply round_trip(std::uint16_t port, const std::string& request, std::chrono::milliseconds timeout = 10s);

// A loopback port that was free a moment ago.
std::uint16_t free_port();

// The relay commands through the shell's dispatcher, as the page calls them. `page` receives what
// is posted on channels passed in the arguments.
struct CommandAnswer {
  bool ok = false;  // resolved (true) or rejected (false)
  nlohmann::json value;  // the result, or the error text
  std::string body;      // as the page receives it (key order kept)
};
CommandAnswer command(const fw::StateRegistry& states, const std::string& name, nlohmann::json args,
                      const std::shared_ptr<fw::ChannelTarget>& page = nullptr);
// mcp_relay_respond without waiting for its answer, as a page that answers from its handler does.
void respond_async(const fw::StateRegistry& states, std::uint64_t id, unsigned status,
                   const nlohmann::json& headers, const std::string& body);

// What the counters account for: forwarded requests and every kind of refusal.
std::uint64_t accounted(const nlohmann::json& stats);

}  // namespace zunta::testsupport
