// The application frame in the real program: against a backend stand-in on the addresses the
// embedded page was built with, the injected probe signs up, signs out and in, opens the preferences
// (the update check's box and the agent cards of the desktop build), creates a project,
// switches through its views, closes it and opens it again, and works the schematic (two devices
// from the library, a cable, a refused one, a move undone, a zone drop, zoom and fit); the test then
// takes a screenshot of the open workspace and closes the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "support/backend_stand_in.hpp"
#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

// The workspace's views, in the order the view switch lists them.
const json kViews = {"overview",        "field", "history",      "proposals", "schematic", "frontPanel", "equipmentSchedule",
                     "rack",            "dinPanels", "deviceLayout", "cableList", "commissioning", "network"};


TEST(WorkspaceTest, SignsUpOpensAProjectAndFindsItAgain) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const fs::path home = fs::temp_directory_path() / ("zunta-workspace-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);

  // The embedded page talks to the addresses of its build settings, so the stand-in listens there.
  BackendStandIn backend(ZUNTA_BACKEND_PROGRAM, ZUNTA_SETTINGS_FILE, backend_profile(ZUNTA_SOURCE_DIR), home);
  ASSERT_EQ(backend.error(), "");
  // Terms of its own, so the sign-up has terms to accept whatever ran before.
  const std::string terms_version = backend.publish_terms();
  ASSERT_NE(terms_version, "") << "publishing the terms failed";

  std::mt19937_64 random(std::random_device{}());
  const std::string email = "desktop-" + std::to_string(random() % 1000000000) + "@example.com";
  const json setup = {{"email", email},
                      {"password", "pw-desktop-1"},
                      {"projectName", "Villa desktop"},
                      {"termsVersion", terms_version},
                      {"views", kViews}};
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT), setup.dump(), read_text(ZUNTA_WORKSPACE_PROBE));

  Process program({ZUNTA_TEST_PROGRAM}, desktop_environment(xvfb.display(), home, home / "probe.js"), true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 180s);
  ASSERT_TRUE(line) << "the probe never reported";

  const fs::path shot = fs::current_path() / "test-artifacts" / "workspace.png";
  const int colours = painted_screenshot(xvfb.display(), shot, 20s);
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0) << "closing the window with a project open ends the program with 0";

  const json report = json::parse(*line);
  EXPECT_EQ(probe_value(report, "signInScreen"), "App desktop");
  EXPECT_EQ(probe_value(report, "signUp"), (json{{"termsAccepted", true}, {"termsGate", false}}))
      << "terms accepted at sign-up ask nothing more";
  EXPECT_EQ(probe_value(report, "signOutAndIn"), true);
  EXPECT_EQ(probe_value(report, "preferences"),
            (json{{"cards", {"Lingua", "Aspetto", "Formato data", "Guide di primo utilizzo", "Aggiornamenti", "Accesso per agenti AI (MCP)",
                             "Proposte degli agenti AI"}},
                  {"autoCheck", {{{"checked", true}, {"stored", nullptr}}, {{"checked", false}, {"stored", false}}, {{"checked", true}, {"stored", true}}}}}))
      << "the desktop build's preferences: updates, then the agent cards last; the box writes autoCheck";
  EXPECT_EQ(probe_value(report, "created"), (json{{"view", "overview"}, {"devices", "0"}}));
  EXPECT_EQ(probe_value(report, "views"), kViews);
  EXPECT_EQ(probe_value(report, "reopened"), (json{{"view", "overview"}, {"devices", "0"}, {"name", "Villa desktop"}}));
  EXPECT_EQ(probe_value(report, "schematic"), "hint");
  EXPECT_EQ(probe_value(report, "schematicWorked"),
            (json{{"devices", 2},
                  {"cables", 1},
                  {"refused", "Connessione non valida: LAN / Rete non può collegarsi a Video (HDMI)"},
                  {"inZone", "1"},
                  {"fitted", true}}))
      << "the schematic worked as in the browser test";
  EXPECT_GT(colours, kPaintedColours) << "the screenshot shows the painted workspace: " << shot;
  fs::remove_all(home);
}

}  // namespace
