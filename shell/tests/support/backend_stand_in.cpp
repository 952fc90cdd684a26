/*
 * Runs a backend program as a child on the ports of the build settings, with its remaining
 * settings taken from a test profile. The constructor merges both into one settings file below the
 * home folder, starts the program on it and waits for its ready line; a missing profile or a
 * failed start ends up in the error text. Publishing terms runs the same program once more over
 * that file, so it needs a constructor that got past the profile check.
 */
#include "support/backend_stand_in.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

namespace zunta::testsupport {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using json = nlohmann::json;

namespace {

// The port of an http address of the build settings ("http://127.0.0.1:54321" gives 54321).
int port_of(const std::string& url) {
  // The last colon is the one before the port; for an address without a port it is the scheme's,
  // and atoi("//localhost") gives 0.
  const auto colon = url.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(url.c_str() + colon + 1);
}

}  // namespace

fs::path backend_profile(const fs::path& source_dir) {
  const char* given = std::getenv("ZUNTA_BACKEND_PROFILE");
  return given && *given ? fs::path(given) : source_dir / ".local/backend/test";
}

BackendStandIn::BackendStandIn(const fs::path& program, const fs::path& build_settings, const fs::path& profile,
                               const fs::path& home)
    : program_(program), settings_file_(home / "backend.json") {
  const json build = json::parse(read_text(build_settings));
  const fs::path profile_settings = profile / "settings.json";
  if (!fs::exists(profile_settings)) {
    error_ = profile_settings.string() + " is missing: the backend test profile is not running (scripts/test starts it)";
    return;
  }
  json settings = json::parse(read_text(profile_settings));
  settings["apiPort"] = port_of(build["backendUrl"]);
  settings["filePort"] = port_of(build["fileServiceUrl"]);
  settings["publishableKey"] = build["backendPublishableKey"];
  settings["outboxDir"] = (home / "outbox").string();
  settings["filesDir"] = (home / "files").string();
  settings["requireEmailConfirmation"] = false;
  std::ofstream(settings_file_) << settings.dump();
  fs::permissions(settings_file_, fs::perms::owner_read | fs::perms::owner_write);
  server_ = std::make_unique<Process>(std::vector<std::string>{program_.string(), "--settings", settings_file_.string()},
                                      environment_with({}), true);
  // A child that exits early closes its output, which ends this wait before the 60 s are over.
  if (!server_->started() || !server_->line_starting("zunta-backend ready ", 60s)) {
    error_ = "the backend stand-in did not start on " + build["backendUrl"].get<std::string>() +
             " (is the port taken, by scripts/run perhaps?)";
  }
}

std::string BackendStandIn::publish_terms() {
  std::mt19937_64 random(std::random_device{}());
  const std::string version = "desktop-" + std::to_string(random() % 1000000000);
  std::string digest;
  // Four 64-bit values, zero-padded to 16 hex digits each, give a fixed length of 64 digits.
  for (int i = 0; i < 4; ++i) {
    char part[17];
    std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(random()));
    digest += part;
  }
  Process publish({program_.string(), "--settings", settings_file_.string(), "publish-terms", version, digest},
                  environment_with({}), false);
  // A timeout gives nullopt, which is not equal to 0, so it counts as a failure too.
  return publish.wait(30s) == 0 ? version : std::string();
}

}  // namespace zunta::testsupport
