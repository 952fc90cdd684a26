// Realtime in the real program: against a backend stand-in on the addresses the embedded page was
// built with, the injected probe joins a project's events topic over ws:// from the program's own
// scheme and gets the event of its own save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

int port_of(const std::string& url) {
  const auto colon = url.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(url.c_str() + colon + 1);
}

// An unset and an empty ZUNTA_BACKEND_PROFILE count the same: both fall back to the folder in the
// source tree.
fs::path backend_profile() {
  const char* given = std::getenv("ZUNTA_BACKEND_PROFILE");
  return given && *given ? fs::path(given) : fs::path(ZUNTA_SOURCE_DIR) / ".local/backend/test";
}

TEST(RealtimeWindowTest, GetsTheEventOfItsOwnSaveOverTheProgramsScheme) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  // The process id keeps test processes running at the same time apart; the folder is emptied
  // first because a finished run may have had the same id.
  const fs::path home = fs::temp_directory_path() / ("zunta-realtime-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);

  const json build = json::parse(read_text(ZUNTA_SETTINGS_FILE));
  const fs::path profile_settings = backend_profile() / "settings.json";
  ASSERT_TRUE(fs::exists(profile_settings)) << profile_settings
                                            << " is missing: the backend test profile is not running (scripts/test starts it)";
  json settings = json::parse(read_text(profile_settings));
  // The page's addresses and key are fixed when it is built, so the backend takes its ports and
  // key from the build settings. Values not replaced here stay as the running test profile has
  // them.
  settings["apiPort"] = port_of(build["backendUrl"]);
  settings["filePort"] = port_of(build["fileServiceUrl"]);
  settings["publishableKey"] = build["backendPublishableKey"];
  settings["outboxDir"] = (home / "outbox").string();
  settings["filesDir"] = (home / "files").string();
  settings["requireEmailConfirmation"] = false;
  const fs::path settings_file = home / "backend.json";
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // backend is started on it.
  std::ofstream(settings_file) << settings.dump();
  fs::permissions(settings_file, fs::perms::owner_read | fs::perms::owner_write);
  Process backend({ZUNTA_BACKEND_PROGRAM, "--settings", settings_file.string()}, environment_with({}), true);
  ASSERT_TRUE(backend.started());
  // The program starts after this line has arrived, so the page's first requests find the backend
  // listening.
  ASSERT_TRUE(backend.line_starting("zunta-backend ready ", 60s))
      << "the backend stand-in did not start on " << build["backendUrl"] << " (is the port taken, by scripts/run perhaps?)";

  // A random address keeps the sign-up from meeting an account that an earlier run created.
  std::mt19937_64 random(std::random_device{}());
  const json setup = {{"api", build["backendUrl"]},
                      {"key", build["backendPublishableKey"]},
                      {"email", "realtime-" + std::to_string(random() % 1000000000) + "@example.com"},
                      {"password", "pw-realtime-1"}};
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT), setup.dump(), read_text(ZUNTA_REALTIME_PROBE));

  Process program({ZUNTA_TEST_PROGRAM}, desktop_environment(xvfb.display(), home, home / "probe.js"), true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 120s);
  ASSERT_TRUE(line) << "the probe never reported";
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0);

  const json report = json::parse(*line);
  EXPECT_NE(probe_value(report, "origin"), "http:") << "the page runs from the program's own scheme";
  EXPECT_EQ(probe_value(report, "signUp"), true);
  EXPECT_EQ(probe_value(report, "project"), 1);
  // The event must carry the revision that the save itself returned, here 2 for both.
  EXPECT_EQ(probe_value(report, "ownEvent"), (json{{"saved", 2}, {"revision", 2}, {"clientId", "desktop-probe"}, {"joinRef", "1"}}));
  fs::remove_all(home);
}

}  // namespace
