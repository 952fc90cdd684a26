#pragma once
// A test fixture around one McpRelay: started through the page's command (always with the fixed
// header and body time-outs) or, where a test needs them short, directly with its settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mcp_relay/lifecycle.hpp"
#include "mcp_relay/relay_state.hpp"
#include "support/relay_harness.hpp"

namespace zunta::testsupport {

class RelayFixture : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  RelayFixture() { states_.manage(relay_); }
  void TearDown() override { command(states_, "mcp_relay_stop", json::object()); }

  static json limits(std::uint64_t body = 1024, std::uint64_t response = 4096, std::uint64_t timeout_ms = 60'000,
                     std::uint64_t inflight = 4) {
    return {{"maxBodyBytes", body}, {"maxResponseBytes", response}, {"requestTimeoutMs", timeout_ms},
            {"maxInflight", inflight}};
  }

  CommandAnswer start_command(std::uint16_t port, const json& limit_record, const std::shared_ptr<TestPage>& page) {
    return command(states_, "mcp_relay_start",
                   {{"port", port}, {"limits", limit_record}, {"onRequest", "__CHANNEL__:1"}}, page);
  }

  // Starts through mcp_relay_start on a free port, with the test token allowed unless told not to.
  std::uint16_t start(const json& limit_record = limits(), bool allow_token = true) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::uint16_t port = free_port();
      const CommandAnswer answer = start_command(port, limit_record, page_);
      if (!answer.ok && answer.value == "port_in_use") continue;  // taken meanwhile by someone else
      EXPECT_TRUE(answer.ok) << answer.value.dump();
      EXPECT_EQ(answer.value, port);
      if (allow_token) set_tokens({kTokenDigest});
      return port;
    }
    ADD_FAILURE() << "no free port";
    return 0;
  }

  // Starts with settings a page cannot choose (short header and body time-outs).
  std::uint16_t start_with(relay::RelaySettings settings, bool allow_token = true) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      settings.listen_port = free_port();
      const relay::StartOutcome outcome =
          run_sync(relay::relay_start(*relay_, settings, relay::relay_event_sink(fw::Channel(1, page_))));
      if (outcome.error == "port_in_use") continue;
      EXPECT_EQ(outcome.error, "");
      if (allow_token) set_tokens({kTokenDigest});
      return outcome.port;
    }
    ADD_FAILURE() << "no free port";
    return 0;
  }

  void set_tokens(const json& digests) {
    const CommandAnswer answer = command(states_, "mcp_relay_set_tokens", {{"digests", digests}});
    EXPECT_TRUE(answer.ok) << answer.value.dump();
  }

  json stats() {
    const CommandAnswer answer = command(states_, "mcp_relay_stats", json::object());
    EXPECT_TRUE(answer.ok) << answer.value.dump();
    return answer.value;
  }

  CommandAnswer respond(std::uint64_t id, unsigned status, const json& headers, const std::string& body) {
    return command(states_, "mcp_relay_respond", {{"id", id}, {"status", status}, {"headers", headers}, {"body", body}});
  }

  // The page answers every request at once with `status` and `body`.
  void answer_at_once(unsigned status = 200, std::string body = "{}") {
    page_->set_responder([this, status, body](const json& message) {
      respond_async(states_, message.at("id").get<std::uint64_t>(), status, json::array(), body);
    });
  }

  // Every request is forwarded or refused, except `unaccounted` of them (hand-overs that failed,
  // or requests still on their way).
  void expect_counters_add_up(std::uint64_t unaccounted = 0) {
    const json counters = stats();
    EXPECT_EQ(counters.value("requests", 0u), accounted(counters) + unaccounted) << counters.dump();
    EXPECT_LE(counters.value("timeouts", 0u), counters.value("cancelled", 0u)) << counters.dump();
  }

  relay::RelayShared& shared() { return *relay_->running->shared; }

  std::shared_ptr<relay::McpRelay> relay_ = std::make_shared<relay::McpRelay>();
  fw::StateRegistry states_;
  std::shared_ptr<TestPage> page_ = std::make_shared<TestPage>();
};

}  // namespace zunta::testsupport
