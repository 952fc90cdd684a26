// Starting, replacing and stopping the relay, the page's commands on it, and broken locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <future>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/relay_fixture.hpp"

namespace zunta::relay {
namespace {

using namespace std::chrono_literals;
using testsupport::agent_headers;
using testsupport::command;
using testsupport::round_trip;
using testsupport::http_request;
using testsupport::RawClient;
using testsupport::TestPage;
using json = nlohmann::json;
using tcp = boost::asio::ip::tcp;

// A holder that fails while it holds the lock, which leaves the lock unusable for good.
template <class Guarded>
void poison(Guarded& guarded) {
  try {
    const auto held = guarded.lock();
    throw std::runtime_error("a holder fails");
  } catch (const std::runtime_error&) {
  }
}

class RelayLifecycleTest : public testsupport::RelayFixture {
 protected:
  // A request that gets 405 with the test token and 401 without: shows whether the token counts.
  unsigned token_probe(std::uint16_t port) { return round_trip(port, http_request("GET", "/mcp", agent_headers(port))).status; }

  std::string post(std::uint16_t port) { return http_request("POST", "/mcp", agent_headers(port), "{}"); }
};

// Holders of the relay's lock, each suspending while it holds it, never overlap and all get through.
asio::awaitable<void> hold(AsyncMutex& mutex, int& inside, int& most, int& done) {
  const AsyncMutex::Lock lock = co_await mutex.lock();
  most = std::max(most, ++inside);
  boost::asio::steady_timer pause(co_await boost::asio::this_coro::executor, 1ms);
  co_await pause.async_wait(boost::asio::use_awaitable);
  --inside;
  ++done;
}

TEST(RelayLockTest, AdmitsOneHolderAtATime) {
  AsyncMutex mutex(fw::runtime().executor());
  int inside = 0, most = 0, done = 0;
  // One strand for the counters; the lock still has to make the holders wait for each other.
  const boost::asio::any_io_executor strand = boost::asio::make_strand(fw::runtime().executor());
  std::vector<std::future<void>> holders;
  for (int i = 0; i < 50; ++i) {
    holders.push_back(boost::asio::co_spawn(strand, hold(mutex, inside, most, done), boost::asio::use_future));
  }
  for (auto& holder : holders) ASSERT_EQ(holder.wait_for(30s), std::future_status::ready) << "a waiter was never woken";
  EXPECT_EQ(done, 50);
  EXPECT_EQ(most, 1);
}

TEST_F(RelayLifecycleTest, RefusedStartsLeaveTheRunningRelayServing) {
  const std::uint16_t port = start();
  auto with = [](json base, const char* key, json value) {
    base[key] = std::move(value);
    return base;
  };
  struct Case {
    std::uint16_t port;
    json limits;
    std::string error;
  };
  const std::vector<Case> cases = {
      {1023, limits(), "bad_args"},
      {0, limits(), "bad_args"},
      {port, with(limits(), "maxBodyBytes", 0), "bad_args"},
      {port, with(limits(), "maxResponseBytes", 0), "bad_args"},
      {port, with(limits(), "requestTimeoutMs", 0), "bad_args"},
      {port, with(limits(), "maxInflight", 0), "bad_args"},
      {port, json{{"maxBodyBytes", 1}, {"maxResponseBytes", 1}, {"requestTimeoutMs", 1}},
       "invalid args `limits` for command `mcp_relay_start`: missing field `maxInflight`"},
  };
  for (const auto& c : cases) {
    const auto answer = start_command(c.port, c.limits, page_);
    EXPECT_FALSE(answer.ok) << c.limits.dump();
    EXPECT_EQ(answer.value, c.error) << c.limits.dump();
  }
  EXPECT_EQ(token_probe(port), 405u) << "the old relay, with its tokens, still serves";
  EXPECT_EQ(stats()["requests"], 1);
}

TEST_F(RelayLifecycleTest, LimitsAreClampedAndExtraKeysIgnored) {
  json record = limits(10'000'000, 1, 999'999, 100);
  record["somethingElse"] = true;
  start(record);
  const RelaySettings& settings = shared().settings;
  EXPECT_EQ(settings.max_body_bytes, 1'048'576u);
  EXPECT_EQ(settings.max_response_bytes, 1u);
  EXPECT_EQ(settings.request_timeout, 120'000ms);
  EXPECT_EQ(settings.max_inflight, 16u);
  EXPECT_EQ(settings.header_read_timeout, 10s) << "the page cannot shorten the header time-out";
  EXPECT_EQ(settings.body_read_timeout, 15s);
}

TEST_F(RelayLifecycleTest, StatsStartAtZeroInTheirOrder) {
  start();
  EXPECT_EQ(command(states_, "mcp_relay_stats", json::object()).body,
            R"({"requests":0,"forwarded":0,"rejectedHost":0,"rejectedOrigin":0,"rejectedToken":0,)"
            R"("rejectedMethod":0,"rejectedPath":0,"rejectedSize":0,"rejectedBusy":0,"rejectedBad":0,)"
            R"("timeouts":0,"cancelled":0})");
}

TEST_F(RelayLifecycleTest, APortAnsweringOnEitherLoopbackIsInUse) {
  const std::uint16_t running = start();
  boost::asio::io_context io;
  struct Case {
    const char* name;
    tcp::endpoint endpoint;
  };
  for (const Case& c : {Case{"127.0.0.1", {boost::asio::ip::address_v4::loopback(), 0}},
                       Case{"::1 only", {boost::asio::ip::address_v6::loopback(), 0}}}) {
    SCOPED_TRACE(c.name);
    tcp::acceptor other(io);
    boost::system::error_code ec;
    other.open(c.endpoint.protocol(), ec);
    if (!ec && c.endpoint.address().is_v6()) other.set_option(boost::asio::ip::v6_only(true), ec);
    if (!ec) other.bind(c.endpoint, ec);
    if (!ec) other.listen(8, ec);
    if (ec) {
      ADD_FAILURE() << "cannot listen on " << c.name << ": " << ec.message();
      continue;
    }
    const auto answer = start_command(other.local_endpoint().port(), limits(), page_);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "port_in_use");
  }
  // The first failed start had already stopped the relay that ran.
  EXPECT_EQ(command(states_, "mcp_relay_stats", json::object()).value, "not_running");
  EXPECT_EQ(respond(1, 200, json::array(), "").value, "not_running");
  EXPECT_FALSE(RawClient(running).connected()) << "nothing listens on the old port";
}

TEST_F(RelayLifecycleTest, StopWithRequestsPendingCancelsThemAndClosesEveryConnection) {
  const std::uint16_t port = start();
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 5; ++i) clients.push_back(std::make_unique<RawClient>(port));
  ASSERT_TRUE(clients[0]->send(post(port)));
  ASSERT_TRUE(clients[1]->send(post(port)));
  clients[2]->send("POST /mcp HTTP/1.1\r\n");
  ASSERT_TRUE(page_->wait_for("request", 2));

  const auto stopped = command(states_, "mcp_relay_stop", json::object());
  EXPECT_TRUE(stopped.ok);
  EXPECT_EQ(stopped.value, nullptr);
  // The cancels were sent before the stop answered.
  auto cancelled = page_->ids("cancel");
  auto requested = page_->ids("request");
  // Two clients race to be forwarded first: compare the sets, not the order.
  std::sort(cancelled.begin(), cancelled.end());
  std::sort(requested.begin(), requested.end());
  EXPECT_EQ(cancelled, requested);
  for (auto& client : clients) EXPECT_EQ(client->read_until_closed(5s), "") << "closed without an answer";
  EXPECT_FALSE(RawClient(port).connected()) << "the listener is closed";
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(page_->ids("cancel").size(), 2u);

  EXPECT_EQ(command(states_, "mcp_relay_stop", json::object()).value, nullptr) << "a second stop";
  for (const auto& [name, args] : std::vector<std::pair<std::string, json>>{
           {"mcp_relay_stats", json::object()},
           {"mcp_relay_respond", {{"id", 1}, {"status", 200}, {"headers", json::array()}, {"body", ""}}},
           {"mcp_relay_set_tokens", {{"digests", json::array()}}}}) {
    const auto answer = command(states_, name, args);
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.value, "not_running") << name;
  }
}

TEST_F(RelayLifecycleTest, RestartOnTheSamePortRightAfterServing) {
  const std::uint16_t port = start();
  answer_at_once();
  // Each served connection leaves the relay's side of it in TIME_WAIT.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(round_trip(port, post(port)).status, 200u);
  page_->set_responder(nullptr);
  RawClient waiting(port);
  ASSERT_TRUE(waiting.send(post(port)));
  ASSERT_TRUE(page_->wait_for("request", 21));

  const auto old_page = page_;
  page_ = std::make_shared<TestPage>();
  const auto restarted = start_command(port, limits(), page_);
  ASSERT_TRUE(restarted.ok) << restarted.value.dump();
  EXPECT_EQ(restarted.value, port);
  EXPECT_EQ(old_page->ids("cancel"), (std::vector<std::uint64_t>{21})) << "on the old relay's channel";
  EXPECT_EQ(waiting.read_until_closed(5s), "");

  EXPECT_EQ(token_probe(port), 401u) << "a new relay starts with no digests";
  set_tokens({testsupport::kTokenDigest});
  RawClient agent(port);
  ASSERT_TRUE(agent.send(post(port)));
  ASSERT_TRUE(page_->wait_for("request", 1));
  EXPECT_EQ(page_->ids("request"), (std::vector<std::uint64_t>{1})) << "ids begin again at 1";
  EXPECT_TRUE(respond(1, 200, json::array(), "").ok);
  EXPECT_EQ(agent.read_reply().status, 200u);
  EXPECT_EQ(stats()["requests"], 2);
}

TEST_F(RelayLifecycleTest, ASecondLiveListenerIsStillRefused) {
  // Address reuse must not let two listeners share the port: bind directly, past the probe.
  const std::uint16_t port = start();
  boost::asio::io_context io;
  tcp::acceptor other(io);
  boost::system::error_code ec;
  other.open(tcp::v4(), ec);
  other.set_option(tcp::acceptor::reuse_address(true), ec);
  other.bind({boost::asio::ip::address_v4::loopback(), port}, ec);
  EXPECT_EQ(ec, boost::asio::error::address_in_use);
}

TEST_F(RelayLifecycleTest, TokenDigestsAreReplacedWholeOrNotAtAll) {
  const std::uint16_t port = start(limits(), false);
  const std::string good = testsupport::kTokenDigest;
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string other(64, 'a');

  set_tokens({upper});
  EXPECT_EQ(token_probe(port), 405u) << "upper-case hexadecimal is the same digest";

  json too_many = json::array();
  for (int i = 0; i < 257; ++i) too_many.push_back(other);
  struct Case {
    const char* name;
    json digests;
  };
  for (const auto& c : {Case{"257 entries", too_many}, Case{"63 characters", {other, good.substr(1)}},
                        Case{"65 characters", {good + "0"}}, Case{"not hexadecimal", {"g" + good.substr(1)}},
                        Case{"not ASCII", {"\xC3\xA9" + good.substr(2)}}}) {
    const auto answer = command(states_, "mcp_relay_set_tokens", {{"digests", c.digests}});
    EXPECT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.value, "bad_args") << c.name;
    EXPECT_EQ(token_probe(port), 405u) << c.name << ": the list in force is kept";
  }

  json just_enough = json::array();
  for (int i = 0; i < 255; ++i) just_enough.push_back(other);
  just_enough.push_back(good);
  set_tokens(just_enough);
  EXPECT_EQ(token_probe(port), 405u) << "256 entries are accepted, the match found at the end";
  set_tokens(json::array());
  EXPECT_EQ(token_probe(port), 401u);
}

TEST_F(RelayLifecycleTest, APoisonedDigestListRefusesEveryTokenAndEveryNewList) {
  const std::uint16_t port = start();
  poison(shared().token_digests);
  EXPECT_EQ(token_probe(port), 401u);
  const auto answer = command(states_, "mcp_relay_set_tokens", {{"digests", {testsupport::kTokenDigest}}});
  EXPECT_EQ(answer.value, "internal");
  expect_counters_add_up();
}

TEST_F(RelayLifecycleTest, APoisonedPendingMapAnswers500AndStillStops) {
  const std::uint16_t port = start();
  poison(shared().pending);
  const auto reply = round_trip(port, post(port));
  EXPECT_EQ(reply.status, 500u);
  EXPECT_EQ(reply.body, R"({"error":"internal"})");
  EXPECT_EQ(respond(1, 200, json::array(), "").value, "unknown_request");
  const json counters = stats();
  EXPECT_EQ(counters["forwarded"], 0);
  EXPECT_EQ(counters["cancelled"], 0);
  EXPECT_EQ(counters["requests"], testsupport::accounted(counters) + 1) << "the 500 has no counter of its own";
  EXPECT_EQ(command(states_, "mcp_relay_stop", json::object()).value, nullptr);
  EXPECT_TRUE(page_->messages().empty());
}

}  // namespace
}  // namespace zunta::relay
