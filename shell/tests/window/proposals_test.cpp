// Agents' proposals end to end in the real program, on the set-up of the agent access test: the
// injected probe (proposals_probe.js) signs up, makes three local projects from the small fixture,
// switches agent access on and grants one consent for the three that may propose changes and new
// projects. The real Model Context Protocol client (agent_client.mjs, Node) proposes through the
// native relay: two changes to Villa Bianchi from one read, the first again, and a new project.
// The user approves the new project on the dashboard (listed at once), previews and approves the
// first change in the project's proposals view (one undo step, the audit marker in the saved
// document), finds the second in conflict with nothing changed; then the agent proposes one change
// to each of the three projects and approve-all applies them in one run.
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

class ProposalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    home_ = fs::temp_directory_path() / ("zunta-proposals-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    backend_ = std::make_unique<BackendStandIn>(ZUNTA_BACKEND_PROGRAM, ZUNTA_SETTINGS_FILE, backend_profile(ZUNTA_SOURCE_DIR), home_);
    ASSERT_EQ(backend_->error(), "");
    terms_ = backend_->publish_terms();
    ASSERT_NE(terms_, "") << "publishing the terms failed";
    fixture_ = json::parse(read_text(ZUNTA_AGENT_FIXTURE));
    std::mt19937_64 random(std::random_device{}());
    email_ = "proposals-" + std::to_string(random() % 1000000000) + "@example.com";
  }

  void TearDown() override { fs::remove_all(home_); }

  // The agent client's answer for one plan, run with the setup text the probe handed over.
  json run_agent(const std::string& plan) {
    const fs::path file = home_ / "agent-setup.json";
    std::ofstream(file) << setup_;
    Process client({"node", ZUNTA_AGENT_CLIENT, "propose", file.string(), plan}, environment_with({}), true);
    if (!client.started()) return {{"failed", "node did not start"}};
    const auto line = client.line_starting("AGENT ", 120s);
    client.wait(10s);
    return line ? json::parse(*line) : json{{"failed", "the client said nothing"}};
  }

  // Runs the program until its probe reports, serving its questions; answers the report.
  json drive() {
    const json setup = {{"email", email_}, {"password", "pw-proposals-1"}, {"termsVersion", terms_}, {"projects", kProjects}, {"fixture", fixture_}};
    write_probe(home_ / "probe.js", read_text(ZUNTA_PROBE_KIT), setup.dump(), read_text(ZUNTA_PROPOSALS_PROBE));
    Process program({ZUNTA_TEST_PROGRAM}, desktop_environment(xvfb_.display(), home_, home_ / "probe.js"), true, true);
    EXPECT_TRUE(program.started());
    json report = json::object();
    for (;;) {
      // The approve-all run opens, saves and closes three projects before the probe speaks again.
      const auto line = program.line_starting("ZUNTA-TEST ", 300s);
      if (!line) {
        ADD_FAILURE() << "the probe went quiet";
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
      } else if (ask.starts_with("propose ")) {
        agent_[ask.substr(8)] = run_agent(ask.substr(8));
      }
      program.send_line("ok");
    }
    EXPECT_TRUE(request_close(xvfb_.display(), "Zunta"));
    EXPECT_EQ(program.wait(30s), 0) << "the program ends with 0 when its window is closed";
    return report;
  }

  const json kProjects = {"Villa Bianchi", "Villa Neri", "Villa Rossi"};
  Xvfb xvfb_;
  fs::path home_;
  std::unique_ptr<BackendStandIn> backend_;
  std::string terms_, email_, setup_;
  json fixture_;
  std::map<std::string, json> agent_;
};

TEST_F(ProposalsTest, AgentProposalsAreApprovedOneByOneAndAllAtOnce) {
  const json report = drive();
  EXPECT_EQ(probe_value(report, "signUp"), true);
  EXPECT_EQ(probe_value(report, "granted"), "può proporre modifiche · può proporre nuovi progetti") << report.dump();

  // The agent's first execute: one read, two proposals from it, the first again, a new project.
  const json effects_first = {{"devicesAdded", 1}, {"connectionsAdded", 1}, {"devicesChanged", 1}, {"connectionsChanged", 0},
                              {"zonesAdded", 0},   {"racksAdded", 0},       {"floorsAdded", 0}};
  const json first = agent_["first"];
  EXPECT_EQ(first["isError"], false) << first;
  EXPECT_EQ(first["answer"]["first"], (json{{"ok", true}, {"state", "pending"}, {"duplicate", false}, {"effects", effects_first}})) << first;
  EXPECT_EQ(first["answer"]["again"],
            (json{{"ok", true}, {"state", "pending"}, {"duplicate", true}, {"effects", effects_first}, {"sameId", true}}))
      << first;
  EXPECT_EQ(first["answer"]["second"]["ok"], true) << first;
  EXPECT_EQ(first["answer"]["newProject"]["ok"], true) << first;
  EXPECT_EQ(first["answer"]["newProject"]["effects"]["zonesAdded"], 1) << first;

  const json inbox = probe_value(report, "inbox");
  EXPECT_EQ(inbox["cards"],
            (json{{{"title", "Modifica a «Villa Bianchi»"}, {"state", "pending"}, {"note", "Nota dell’agente: Dalla stessa lettura"}},
                  {{"title", "Modifica a «Villa Bianchi»"},
                   {"state", "pending"},
                   {"note", "Nota dell’agente: Switch rinominato, una telecamera e il suo cavo. <b>Da verificare</b>"}},
                  {{"title", "Nuovo progetto «Sala conferenze»"}, {"state", "pending"}, {"note", nullptr}}}))
      << inbox;
  EXPECT_EQ(inbox["markupAsText"], true) << inbox;

  const json created = probe_value(report, "newProject");
  EXPECT_EQ(created["state"], "applied") << created;
  EXPECT_EQ(created["notice"], "Proposta applicata.") << created;
  EXPECT_EQ(created["preview"], (json{"Nuova zona «Palco»", "Nuovo dispositivo «Diffusore palco» (speaker-mono) nella zona «Palco»"})) << created;
  EXPECT_EQ(created["listed"], (json{"Sala conferenze", "Villa Bianchi", "Villa Neri", "Villa Rossi"})) << created;
  EXPECT_EQ(created["stored"]["labels"], (json{"Diffusore palco"})) << created;
  EXPECT_EQ(created["stored"]["zones"], (json{"Palco"})) << created;
  EXPECT_EQ(created["fromThisProposal"], true) << created;

  const json original = {"Diffusore ingresso", "Switch rack", "Telecamera sala riunioni"};
  const json changed = {"Diffusore ingresso", "Switch principale", "Telecamera ingresso", "Telecamera sala riunioni"};
  const json approved = probe_value(report, "approved");
  EXPECT_EQ(approved["preview"], (json{"Rinomina «Switch rack» in «Switch principale»", "Nuovo dispositivo «Telecamera ingresso» (ptz-camera)",
                                      "Nuovo cavo ND-01: «Switch principale» → «Telecamera ingresso» (uplink-1 → lan)"}))
      << approved;
  EXPECT_EQ(approved["outcome"], (json{{"state", "applied"}, {"notice", "Proposta applicata."}})) << approved;
  EXPECT_EQ(approved["applied"]["labels"], changed) << approved;
  EXPECT_EQ(approved["marker"], true) << "the saved audit log names the approved proposal: " << approved;
  // One undo takes the whole batch back, and nothing is left to undo.
  EXPECT_EQ(approved["undone"]["labels"], original) << approved;
  EXPECT_EQ(approved["undone"]["connections"], 0) << approved;
  EXPECT_EQ(approved["undoLeft"], false) << approved;
  EXPECT_EQ(approved["redone"]["labels"], changed) << approved;
  EXPECT_EQ(approved["redone"]["connections"], 1) << approved;

  const json conflict = probe_value(report, "conflict");
  EXPECT_EQ(conflict["state"], "conflict") << conflict;
  EXPECT_EQ(conflict["approvable"], false) << conflict;
  EXPECT_EQ(conflict["stored"]["labels"], changed) << "the conflicting proposal changes nothing: " << conflict;
  EXPECT_EQ(conflict["stored"]["applied"].size(), 1u) << conflict;

  // The agent reads the three projects again and proposes one change to each; approve-all runs them.
  const json all = agent_["all"];
  EXPECT_EQ(all["answer"], (json{{"Villa Bianchi", {{"ok", true}, {"state", "pending"}}},
                                 {"Villa Neri", {{"ok", true}, {"state", "pending"}}},
                                 {"Villa Rossi", {{"ok", true}, {"state", "pending"}}}}))
      << all;
  const json run = probe_value(report, "approveAll");
  EXPECT_EQ(run["status"], (json{"Proposte approvate: 3 di 3."})) << run;
  EXPECT_EQ(run["onDashboard"], true) << run;
  for (const auto& name : kProjects) {
    const json stored = run["documents"][name.get<std::string>()];
    const auto labels = stored["labels"];
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Diffusore ingresso (rivisto)"), labels.end()) << name << stored;
    EXPECT_EQ(stored["applied"].size(), name == "Villa Bianchi" ? 2u : 1u) << name << stored;
  }
}

}  // namespace
