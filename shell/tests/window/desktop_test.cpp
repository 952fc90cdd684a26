// Starts the real test build under Xvfb, lets the injected probe exercise the page from the inside,
// takes a screenshot, closes the window the way a window manager does, and starts it again to find
// what the page stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"
#include "support/relay_harness.hpp"
#include "testing/test_plugin.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace zunta::testsupport;

// Drives the program as a separate process on a virtual display and judges it by the JSON lines
// the probe prints, by what curl gets from the page's relay, and by the screenshot and exit code.
// SetUp fixes one home folder and one pair of tokens for the whole test, and run_phase starts the
// program on that same home each time. Phase 2 therefore depends on phase 1 having run first: it
// looks for the token that phase 1 left in storage.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    home_ = fs::temp_directory_path() / ("zunta-desktop-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, since old storage would
    // otherwise reach phase 1.
    fs::remove_all(home_);
    fs::create_directories(home_);
    kit_ = read_text(ZUNTA_PROBE_KIT);
    probe_ = read_text(ZUNTA_PROBE_SCRIPT);
    ASSERT_FALSE(kit_.empty() || probe_.empty());
    // Fresh random values per run, so a matching token found in storage or in a relay request
    // cannot stem from older data.
    std::mt19937_64 random(std::random_device{}());
    token_ = "token-" + std::to_string(random());
    agent_token_ = "agent-" + std::to_string(random());
  }
  void TearDown() override { fs::remove_all(home_); }

  // What the agent saw when the page announced its relay.
  struct AgentExchange {
    std::string answer;   // curl's output: status line, headers, body
    std::string refused;  // the status of the GET that the relay refuses by itself
  };

  // The defaults stand for things that did not happen: a null report when no probe line came, no
  // exit code when the close request failed, no agent when no relay was announced. The test's
  // checks fail on them.
  struct PhaseResult {
    nlohmann::json report;
    std::optional<int> exit_code;
    int screenshot_colours = 0;
    std::optional<AgentExchange> agent;
  };

  // Plays the agent against the page's relay: one request for the page, then a GET that only
  // moves the counters (the page's sign that the first answer has been written).
  AgentExchange ask_relay(int port) const {
    // The token and the port are letters, digits and hyphens only: safe inside the command line.
    const std::string base = "curl -sS --max-time 60 -H 'Authorization: Bearer " + agent_token_ + "' ";
    const std::string url = " http://127.0.0.1:" + std::to_string(port) + "/mcp";
    AgentExchange exchange;
    // --data-binary makes this a POST, and -i puts the status line and headers ahead of the body,
    // so one string can be checked from its first characters to its last.
    exchange.answer = run_shell(base + "-i -H 'Content-Type: application/json' -H 'X-Agent: desktop-test' "
                                       "--data-binary '{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}'" + url);
    // Without data curl sends a GET. The body is dropped and the status code alone is printed, so
    // the result is a bare "405".
    exchange.refused = run_shell(base + "-o /dev/null -w '%{http_code}'" + url);
    return exchange;
  }

  // Runs the program once from start to close. If it does not start, the untouched result goes
  // back and the caller's check for a report object fails.
  PhaseResult run_phase(int phase, const fs::path& screenshot = {}) {
    const fs::path script = home_ / ("probe-" + std::to_string(phase) + ".js");
    const nlohmann::json setup = {
        {"phase", phase}, {"token", token_}, {"relayPort", free_port()}, {"agentToken", agent_token_}};
    write_probe(script, kit_, setup.dump(), probe_);
    Process program({ZUNTA_TEST_PROGRAM}, desktop_environment(xvfb_.display(), home_, script), true);
    PhaseResult result;
    if (!program.started()) return result;
    // The 120 seconds apply to each wait for a line, not to the whole phase. A timeout ends the
    // loop with the report still null.
    while (auto line = program.line_starting("ZUNTA-TEST ", 120s)) {
      // With exceptions off, malformed text becomes a discarded value; it is not an object, so it
      // ends up as the report and fails the test's is_object check.
      const auto message = nlohmann::json::parse(*line, nullptr, false);
      if (message.is_object() && message.contains("relayReady")) {
        // Asked while the program is still running, because the page itself has to answer. The
        // report, with the relay's counters, arrives on a later line.
        result.agent = ask_relay(message["relayReady"].get<int>());
        continue;
      }
      result.report = message;
      break;
    }
    // Must come before the close request, while the window is still on the display. Phase 2 passes
    // no path and keeps the count at 0.
    if (!screenshot.empty()) result.screenshot_colours = painted_screenshot(xvfb_.display(), screenshot, 20s);
    if (request_close(xvfb_.display(), "Zunta")) result.exit_code = program.wait(30s);
    return result;
  }

  Xvfb xvfb_;
  fs::path home_;
  std::string kit_;
  std::string probe_;
  std::string token_;
  std::string agent_token_;
};

TEST_F(DesktopTest, PageRunsFromEmbeddedFilesTalksToTheShellAndKeepsItsStorage) {
  const fs::path shot = fs::current_path() / "test-artifacts" / "desktop.png";
  const PhaseResult first = run_phase(1, shot);
  const nlohmann::json& report = first.report;
  ASSERT_TRUE(report.is_object()) << "the probe never reported";

  EXPECT_EQ(probe_value(report, "origin"), "zunta://localhost");
  EXPECT_EQ(probe_value(report, "desktopFlag"), "ipc://localhost/");
  EXPECT_EQ(probe_value(report, "policyEnforced"), true);
  EXPECT_EQ(probe_value(report, "pageRuntime"), "App desktop");
  EXPECT_EQ(probe_value(report, "pageVersion"), "1.2.4");
  EXPECT_EQ(probe_value(report, "bridgeLoadedByPage"), true);
  EXPECT_EQ(probe_value(report, "version"), "1.2.4");
  EXPECT_EQ(probe_value(report, "notAllowed"), "Command plugin:window|set_title not allowed by ACL");
  const auto channel = probe_value(report, "channel");
  EXPECT_EQ(channel["sent"], 300);
  EXPECT_EQ(channel["received"], 300);
  EXPECT_EQ(channel["inOrder"], true);
  EXPECT_EQ(channel["text"], zunta::testing::kHostileText);
  const auto raw = probe_value(report, "rawBytes");
  EXPECT_EQ(raw["same"], true);
  EXPECT_EQ(raw["tail"], "job-7");
  const auto dwg = probe_value(report, "dwgImport");
  // The converter's refusal is expected as an ordinary answer with a null report, not as a failed
  // call.
  const nlohmann::json not_installed = {{"status", "error"}, {"code", "unavailable"},
                                        {"message", "the local converter is not installed"}, {"report", nullptr}};
  EXPECT_EQ(dwg["small"], (nlohmann::json{{"n", 102}, {"header", not_installed}, {"payload", 0}}));
  EXPECT_EQ(dwg["missing"], "missing job id");
  EXPECT_EQ(dwg["badCancel"], nullptr);
  EXPECT_EQ(dwg["over"]["n"], 115);
  EXPECT_EQ(dwg["over"]["header"]["code"], "limit_input");
  EXPECT_EQ(dwg["cancelled"], nullptr);
  EXPECT_EQ(dwg["order"], (nlohmann::json{"cancel", "import"})) << "the big body is read off the main thread";
  const auto relay = probe_value(report, "relay");
  EXPECT_EQ(relay["tokensSet"], nullptr);
  EXPECT_EQ(relay["request"]["id"], 1);
  EXPECT_EQ(relay["request"]["token"], true) << "the page receives the agent's token";
  EXPECT_EQ(relay["request"]["body"], R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
  const auto& forwarded = relay["request"]["headers"];
  // Headers arrive as [name, value] pairs with the name in lower case: curl sent X-Agent, the page
  // sees x-agent.
  EXPECT_NE(std::find(forwarded.begin(), forwarded.end(), nlohmann::json::array({"x-agent", "desktop-test"})),
            forwarded.end())
      << forwarded;
  for (const auto& pair : forwarded) EXPECT_NE(pair[0], "authorization");
  EXPECT_EQ(relay["responded"], nullptr);
  // ask_relay sent two requests, the POST and the GET. The relay refused the GET itself, so 2 are
  // counted and 1 is forwarded.
  EXPECT_EQ(relay["stats"]["requests"], 2);
  EXPECT_EQ(relay["stats"]["forwarded"], 1);
  EXPECT_EQ(relay["stopped"], nullptr);
  EXPECT_EQ(relay["afterStop"], "not_running");
  EXPECT_EQ(relay["cancels"], 0);
  // Has to stop the test here, since the next line dereferences the optional.
  ASSERT_TRUE(first.agent) << "the page never announced its relay";
  const std::string& answer = first.agent->answer;
  // rfind with position 0 can match at the very start alone, which makes it a prefix test.
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\ncontent-type: application/json\r\n"), std::string::npos) << answer;
  EXPECT_NE(answer.find("\r\ncache-control: no-store\r\n"), std::string::npos) << answer;
  // The first letter is left out so that both "Session=1" and "session=1" would be found.
  EXPECT_EQ(answer.find("ession=1"), std::string::npos) << "the page's cookie never reaches the agent: " << answer;
  EXPECT_TRUE(answer.ends_with(R"({"echo":{"jsonrpc":"2.0","id":1,"method":"ping"}})")) << answer;
  EXPECT_EQ(first.agent->refused, "405");
  EXPECT_EQ(probe_value(report, "moduleWorker"), 42);
  EXPECT_EQ(probe_value(report, "wasmStreaming"), 5);
  EXPECT_EQ(probe_value(report, "leavingRefused"), (nlohmann::json{{"newWindow", false}, {"origin", "zunta://localhost"}}));
  EXPECT_EQ(probe_value(report, "storageWritten"), token_);
  // An empty optional does not equal 0, so a window that could not be closed fails here too.
  EXPECT_EQ(first.exit_code, 0) << "closing the window ends the program with 0";

  EXPECT_GT(first.screenshot_colours, kPaintedColours) << "the screenshot shows the painted page: " << shot;

  const PhaseResult second = run_phase(2);
  ASSERT_TRUE(second.report.is_object()) << "the probe never reported after the restart";
  // Three separate stores must hold phase 1's token. The pagehide one depends on the window having
  // been closed in the normal way, as it is written while the page unloads.
  const auto kept = probe_value(second.report, "storageKept");
  EXPECT_EQ(kept["indexedDB"], token_);
  EXPECT_EQ(kept["localStorage"], token_);
  EXPECT_EQ(kept["pagehide"], token_) << "the page's unload writes reach the disk";
  EXPECT_EQ(second.exit_code, 0);
}

}  // namespace
