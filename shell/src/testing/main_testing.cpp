// The test build of the program: the release program plus test-only commands, and, when
// ZUNTA_TEST_SCRIPT names a file, that script injected into the page with its messages printed to
// standard output as "ZUNTA-TEST <json>" lines. File dialogs answer from the script that
// ZUNTA_TEST_DIALOGS names, and opened addresses are only reported. ZUNTA_TEST_UPDATER_ENDPOINT,
// ZUNTA_TEST_UPDATER_PUBKEY and ZUNTA_TEST_UPDATER_CA point the updater at a test server; a build
// with ZUNTA_TEST_VERSION defined reports that version (the "newer" program of the update tests).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/run.hpp"
#include "testing/stand_ins.hpp"
#include "testing/test_plugin.hpp"

int main() {
  zunta::TestHooks hooks;
  hooks.plugins = [] {
    std::vector<std::unique_ptr<zunta::fw::Plugin>> plugins;
    plugins.push_back(zunta::testing::make_test_plugin());
    return plugins;
  };
  if (const char* path = std::getenv("ZUNTA_TEST_SCRIPT"); path && *path) {
    std::ifstream in(path);
    if (!in) {
      std::fprintf(stderr, "cannot read ZUNTA_TEST_SCRIPT %s\n", path);
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    hooks.scripts.push_back(text.str());
  }
  // The test build never opens real dialogs or a browser.
  const char* dialog_script = std::getenv("ZUNTA_TEST_DIALOGS");
  hooks.dialogs = zunta::testing::make_scripted_dialogs(dialog_script ? dialog_script : "");
  hooks.url_opener = zunta::testing::make_recording_opener();
  const auto env = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  hooks.updater_endpoint = env("ZUNTA_TEST_UPDATER_ENDPOINT");
  hooks.updater_pubkey = env("ZUNTA_TEST_UPDATER_PUBKEY");
  hooks.updater_ca_file = env("ZUNTA_TEST_UPDATER_CA");
#ifdef ZUNTA_TEST_VERSION
  hooks.version = ZUNTA_TEST_VERSION;
#endif
  hooks.on_message = [](const std::string& json) {
    std::printf("ZUNTA-TEST %s\n", json.c_str());
    std::fflush(stdout);
  };
  zunta::run_with(std::move(hooks));
}
