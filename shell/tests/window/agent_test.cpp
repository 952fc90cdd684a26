// Agent access end to end in the real program, against the backend stand-in. The injected probe
// (agent_probe.js) signs up, makes two local projects from a small fixture, switches agent access
// on in the preferences and grants a consent for one project; the real Model Context Protocol
// client (agent_client.mjs, Node) is configured from the card's own setup text and, through the
// native relay, initializes, lists the two tools, searches the API documentation and runs a script
// that must see only the granted project's devices. Then: a revoked consent's token gets 401, as
// does a token from before switching off and on; after a restart of the program agent access is
// back on and the last token still works; an Origin header or a foreign Host is refused; after
// sign-out the token is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "support/backend_stand_in.hpp"
#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

class AgentAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    home_ = fs::temp_directory_path() / ("zunta-agent-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    backend_ = std::make_unique<BackendStandIn>(ZUNTA_BACKEND_PROGRAM, ZUNTA_SETTINGS_FILE, backend_profile(ZUNTA_SOURCE_DIR), home_);
    ASSERT_EQ(backend_->error(), "");
    terms_ = backend_->publish_terms();
    ASSERT_NE(terms_, "") << "publishing the terms failed";
    fixture_ = json::parse(read_text(ZUNTA_AGENT_FIXTURE));
    std::mt19937_64 random(std::random_device{}());
    email_ = "agent-" + std::to_string(random() % 1000000000) + "@example.com";
  }

  void TearDown() override { fs::remove_all(home_); }

  // The agent client's answer for one mode, run with the setup text the probe handed over last.
  json run_agent(const std::string& mode) {
    const fs::path file = home_ / "agent-setup.json";
    std::ofstream(file) << setup_;
    Process client({"node", ZUNTA_AGENT_CLIENT, mode, file.string()}, environment_with({}), true);
    if (!client.started()) return {{"failed", "node did not start"}};
    const auto line = client.line_starting("AGENT ", 120s);
    client.wait(10s);
    return line ? json::parse(*line) : json{{"failed", "the client said nothing"}};
  }

  // Runs the program over the shared profile until its probe reports, serving its questions;
  // answers the report.
  json drive(const std::string& phase) {
    const json setup = {{"email", email_},   {"password", "pw-agent-1"}, {"termsVersion", terms_},
                        {"phase", phase},    {"projects", kProjects},    {"fixture", fixture_}};
    write_probe(home_ / "probe.js", read_text(ZUNTA_PROBE_KIT), setup.dump(), read_text(ZUNTA_AGENT_PROBE));
    Process program({ZUNTA_TEST_PROGRAM}, desktop_environment(xvfb_.display(), home_, home_ / "probe.js"), true, true);
    EXPECT_TRUE(program.started());
    json report = json::object();
    for (;;) {
      const auto line = program.line_starting("ZUNTA-TEST ", 180s);
      if (!line) {
        ADD_FAILURE() << "the probe of the " << phase << " run went quiet";
        break;
      }
      const json message = json::parse(*line);
      if (!message.contains("ask")) {
        report = message;
        break;
      }
      const std::string ask = message["ask"];
      if (message.contains("setup") && message["setup"].is_string()) setup_ = message["setup"];
      if (ask.starts_with("shoot ")) {
        painted_screenshot(xvfb_.display(), fs::current_path() / "test-artifacts" / (ask.substr(6) + ".png"), 20s);
      } else if (ask.starts_with("agent ")) {
        const std::string rest = ask.substr(6);
        const std::string mode = rest.substr(0, rest.find(' '));
        agent_[rest.substr(rest.find(' ') + 1)] = run_agent(mode);
      }
      program.send_line("ok");
    }
    EXPECT_TRUE(request_close(xvfb_.display(), "Zunta"));
    EXPECT_EQ(program.wait(30s), 0) << "the " << phase << " run ends with 0 when its window is closed";
    return report;
  }

  json labels(const std::string& suffix = "") const {
    json out = json::array();
    for (const auto& device : fixture_["devices"]) out.push_back(device["label"].get<std::string>() + suffix);
    return out;
  }

  const json kProjects = {"Villa Bianchi", "Villa Neri"};
  Xvfb xvfb_;
  fs::path home_;
  std::unique_ptr<BackendStandIn> backend_;
  std::string terms_, email_, setup_;
  json fixture_;
  std::map<std::string, json> agent_;
};

TEST_F(AgentAccessTest, AnAgentReadsOnlyTheGrantedProjectUntilItsTokenIsTakenBack) {
  const json first = drive("first");
  EXPECT_EQ(probe_value(first, "signUp"), true);
  const json listed = probe_value(first, "projects");
  for (const auto& name : kProjects) EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  EXPECT_EQ(probe_value(first, "switchedOn"), (json{{"status", "Server attivo su 127.0.0.1:47821"}, {"empty", true}}));

  const json granted = probe_value(first, "granted");
  const json setup = json::parse(granted.value("json", "{}"));
  const json server = setup["mcpServers"]["zunta"];
  EXPECT_EQ(granted["url"], "http://127.0.0.1:47821/mcp");
  EXPECT_EQ(server["url"], "http://127.0.0.1:47821/mcp");
  EXPECT_EQ(server["type"], "http");
  const std::string authorization = server["headers"].value("Authorization", "");
  EXPECT_TRUE(authorization.starts_with("Bearer ") && authorization.size() == 7 + 68) << authorization;
  EXPECT_EQ(granted["cli"], "claude mcp add --transport http zunta http://127.0.0.1:47821/mcp --header \"Authorization: " + authorization + "\"");
  EXPECT_EQ(granted["explored"],
            (json{{"choices", {"Villa Bianchi · solo locale", "Villa Neri · solo locale"}},
                  {"createWithoutProject", "disabled"},
                  {"futureBeforeChoosing", "disabled"},
                  {"allChosen", {{"future", true}, {"allNote", true}, {"create", "enabled"}}},
                  {"oneUnchosen", {{"future", false}, {"futureDisabled", true}, {"allNote", false}}},
                  {"blankLabel", "disabled"}}))
      << granted["explored"].dump();

  // The agent, from the card's own setup text, through the native relay.
  const json session = agent_["granted"];
  EXPECT_EQ(session["server"], "zunta") << session;
  EXPECT_EQ(session["tools"], (json{{{"name", "search"}, {"described", true}, {"annotations", {{"readOnlyHint", true}, {"openWorldHint", false}}}},
                                   {{"name", "execute"},
                                    {"described", true},
                                    {"annotations", {{"readOnlyHint", false}, {"destructiveHint", false}, {"openWorldHint", false}}}}}))
      << session;
  const json found = session["search"].value("entries", json::array());
  EXPECT_EQ(session["search"]["isError"], false) << session;
  ASSERT_FALSE(found.empty()) << session;
  EXPECT_LE(found.size(), 5u) << session;
  EXPECT_NE(std::find(found.begin(), found.end(), "devices.list"), found.end()) << session;
  const json only_granted = {{{"name", "Villa Bianchi"}, {"labels", labels()}}};
  EXPECT_EQ(session["execute"], (json{{"isError", false}, {"answer", only_granted}})) << session;

  EXPECT_EQ(probe_value(first, "revoked"), (json{{"listed", {"Claude Code"}}, {"after", json::array()}}));
  EXPECT_EQ(agent_["revoked"]["status"], 401) << agent_["revoked"];
  EXPECT_EQ(agent_["beforeSwitch"]["status"], 200) << agent_["beforeSwitch"];
  EXPECT_EQ(probe_value(first, "switchedOffAndOn"), (json{{"status", "Server attivo su 127.0.0.1:47821"}, {"listed", json::array()}}))
      << "switching on again starts with no consents";
  EXPECT_EQ(agent_["afterSwitch"]["status"], 401) << agent_["afterSwitch"];
  EXPECT_EQ(probe_value(first, "grantedForRestart"), (json{"Claude Code"}));
  EXPECT_EQ(agent_["beforeRestart"]["status"], 200) << agent_["beforeRestart"];

  const json second = drive("second");
  EXPECT_EQ(probe_value(second, "restored"),
            (json{{"status", "Server attivo su 127.0.0.1:47821"}, {"switchOn", true}, {"listed", {"Claude Code"}}}));
  EXPECT_EQ(agent_["restarted"]["execute"], (json{{"isError", false}, {"answer", only_granted}})) << agent_["restarted"];
  EXPECT_EQ(agent_["refusals"], (json{{"origin", {{"status", 403}, {"error", "{\"error\":\"forbidden origin\"}"}}},
                                      {"host", {{"status", 403}, {"error", "{\"error\":\"forbidden host\"}"}}}}))
      << agent_["refusals"];
  EXPECT_EQ(probe_value(second, "signedOut"), true);
  EXPECT_EQ(agent_["signedOut"]["status"], 401) << agent_["signedOut"];
}

}  // namespace
