// The application frame in the real program: against a backend stand-in on the addresses the
// embedded page was built with, the injected probe signs up, signs out and in, creates a project,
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


// The port of an http address of the build settings ("http://127.0.0.1:54321" gives 54321).
int port_of(const std::string& url) {
  const auto colon = url.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(url.c_str() + colon + 1);
}

// The backend test profile that the test command starts; its settings name the database.
fs::path backend_profile() {
  const char* given = std::getenv("ZUNTA_BACKEND_PROFILE");
  return given && *given ? fs::path(given) : fs::path(ZUNTA_SOURCE_DIR) / ".local/backend/test";
}

TEST(WorkspaceTest, SignsUpOpensAProjectAndFindsItAgain) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const fs::path home = fs::temp_directory_path() / ("zunta-workspace-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);

  // The embedded page talks to the addresses of its build settings, so the stand-in listens there,
  // with the build's key, over the test profile's database.
  const json build = json::parse(read_text(ZUNTA_SETTINGS_FILE));
  const fs::path profile_settings = backend_profile() / "settings.json";
  ASSERT_TRUE(fs::exists(profile_settings)) << profile_settings
                                            << " is missing: the backend test profile is not running (scripts/test starts it)";
  json settings = json::parse(read_text(profile_settings));
  settings["apiPort"] = port_of(build["backendUrl"]);
  settings["filePort"] = port_of(build["fileServiceUrl"]);
  settings["publishableKey"] = build["backendPublishableKey"];
  settings["outboxDir"] = (home / "outbox").string();
  settings["filesDir"] = (home / "files").string();
  settings["requireEmailConfirmation"] = false;
  const fs::path settings_file = home / "backend.json";
  std::ofstream(settings_file) << settings.dump();
  fs::permissions(settings_file, fs::perms::owner_read | fs::perms::owner_write);
  Process backend({ZUNTA_BACKEND_PROGRAM, "--settings", settings_file.string()}, environment_with({}), true);
  ASSERT_TRUE(backend.started());
  ASSERT_TRUE(backend.line_starting("zunta-backend ready ", 60s))
      << "the backend stand-in did not start on " << build["backendUrl"] << " (is the port taken, by scripts/run perhaps?)";

  // Terms of its own, so the sign-up has terms to accept whatever ran before.
  std::mt19937_64 random(std::random_device{}());
  const std::string terms_version = "desktop-" + std::to_string(random() % 1000000000);
  std::string digest;
  for (int i = 0; i < 4; ++i) {
    char part[17];
    std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(random()));
    digest += part;
  }
  Process publish({ZUNTA_BACKEND_PROGRAM, "--settings", settings_file.string(), "publish-terms", terms_version, digest},
                  environment_with({}), false);
  ASSERT_EQ(publish.wait(30s), 0) << "publishing the terms failed";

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
  EXPECT_EQ(probe_value(report, "created"), (json{{"view", "overview"}, {"devices", "0 dispositivi"}}));
  EXPECT_EQ(probe_value(report, "views"), kViews);
  EXPECT_EQ(probe_value(report, "reopened"), (json{{"view", "overview"}, {"devices", "0 dispositivi"}, {"name", "Villa desktop"}}));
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
