// Starts the real test build under Xvfb, lets the injected probe exercise the page from the inside,
// takes a screenshot, closes the window the way a window manager does, and starts it again to find
// what the page stored.
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "testing/test_plugin.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace zunta::testsupport;

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb_.display().empty()) << "Xvfb did not start";
    home_ = fs::temp_directory_path() / ("zunta-desktop-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    std::ifstream in(ZUNTA_PROBE_SCRIPT);
    std::ostringstream text;
    text << in.rdbuf();
    probe_ = text.str();
    ASSERT_FALSE(probe_.empty());
    std::mt19937_64 random(std::random_device{}());
    token_ = "token-" + std::to_string(random());
  }
  void TearDown() override { fs::remove_all(home_); }

  struct PhaseResult {
    nlohmann::json report;
    std::optional<int> exit_code;
    int screenshot_colours = 0;
  };

  // An unpainted screen holds the window's background and the root's black.
  static constexpr int kPaintedColours = 8;

  PhaseResult run_phase(int phase, const fs::path& screenshot = {}) {
    const fs::path script = home_ / ("probe-" + std::to_string(phase) + ".js");
    std::ofstream(script) << "globalThis.__zuntaProbe = " << nlohmann::json{{"phase", phase}, {"token", token_}}.dump()
                          << ";\n"
                          << probe_;
    Process program({ZUNTA_TEST_PROGRAM},
                    environment_with({{"DISPLAY", xvfb_.display()},
                                      {"HOME", home_.string()},
                                      {"XDG_DATA_HOME", (home_ / "data").string()},
                                      {"XDG_CACHE_HOME", (home_ / "cache").string()},
                                      {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                      {"ZUNTA_TEST_SCRIPT", script.string()}}),
                    true);
    PhaseResult result;
    if (!program.started()) return result;
    if (auto line = program.line_starting("ZUNTA-TEST ", 120s)) {
      result.report = nlohmann::json::parse(*line, nullptr, false);
    }
    if (!screenshot.empty()) {
      // The first frame reaches the screen a little after the page is ready; wait for it.
      fs::create_directories(screenshot.parent_path());
      const auto end = Clock::now() + 20s;
      do {
        result.screenshot_colours = zunta::testsupport::screenshot(xvfb_.display(), screenshot.string());
      } while (result.screenshot_colours <= kPaintedColours && Clock::now() < end);
    }
    if (request_close(xvfb_.display(), "Zunta")) result.exit_code = program.wait(30s);
    return result;
  }

  Xvfb xvfb_;
  fs::path home_;
  std::string probe_;
  std::string token_;
};

nlohmann::json value_of(const nlohmann::json& report, const char* name) {
  const auto results = report.value("results", nlohmann::json::object());
  const auto entry = results.value(name, nlohmann::json::object());
  EXPECT_TRUE(entry.value("ok", false)) << name << ": " << entry.dump();
  return entry.value("value", nlohmann::json::object());
}

TEST_F(DesktopTest, PageRunsFromEmbeddedFilesTalksToTheShellAndKeepsItsStorage) {
  const fs::path shot = fs::current_path() / "test-artifacts" / "desktop.png";
  fs::remove(shot);
  const PhaseResult first = run_phase(1, shot);
  const nlohmann::json& report = first.report;
  ASSERT_TRUE(report.is_object()) << "the probe never reported";

  EXPECT_EQ(value_of(report, "origin"), "zunta://localhost");
  EXPECT_EQ(value_of(report, "desktopFlag"), "ipc://localhost/");
  EXPECT_EQ(value_of(report, "policyEnforced"), true);
  EXPECT_EQ(value_of(report, "pageRuntime"), "App desktop");
  EXPECT_EQ(value_of(report, "pageVersion"), "1.2.4");
  EXPECT_EQ(value_of(report, "bridgeLoadedByPage"), true);
  EXPECT_EQ(value_of(report, "version"), "1.2.4");
  EXPECT_EQ(value_of(report, "notAllowed"), "Command plugin:window|set_title not allowed by ACL");
  const auto channel = value_of(report, "channel");
  EXPECT_EQ(channel["sent"], 300);
  EXPECT_EQ(channel["received"], 300);
  EXPECT_EQ(channel["inOrder"], true);
  EXPECT_EQ(channel["text"], zunta::testing::kHostileText);
  const auto raw = value_of(report, "rawBytes");
  EXPECT_EQ(raw["same"], true);
  EXPECT_EQ(raw["tail"], "job-7");
  const auto dwg = value_of(report, "dwgImport");
  const nlohmann::json not_installed = {{"status", "error"}, {"code", "unavailable"},
                                        {"message", "the local converter is not installed"}, {"report", nullptr}};
  EXPECT_EQ(dwg["small"], (nlohmann::json{{"n", 102}, {"header", not_installed}, {"payload", 0}}));
  EXPECT_EQ(dwg["missing"], "missing job id");
  EXPECT_EQ(dwg["badCancel"], nullptr);
  EXPECT_EQ(dwg["over"]["n"], 115);
  EXPECT_EQ(dwg["over"]["header"]["code"], "limit_input");
  EXPECT_EQ(dwg["cancelled"], nullptr);
  EXPECT_EQ(dwg["order"], (nlohmann::json{"cancel", "import"})) << "the big body is read off the main thread";
  EXPECT_EQ(value_of(report, "moduleWorker"), 42);
  EXPECT_EQ(value_of(report, "wasmStreaming"), 5);
  EXPECT_EQ(value_of(report, "leavingRefused"), (nlohmann::json{{"newWindow", false}, {"origin", "zunta://localhost"}}));
  EXPECT_EQ(value_of(report, "storageWritten"), token_);
  EXPECT_EQ(first.exit_code, 0) << "closing the window ends the program with 0";

  EXPECT_GT(first.screenshot_colours, kPaintedColours) << "the screenshot shows the painted page: " << shot;

  const PhaseResult second = run_phase(2);
  ASSERT_TRUE(second.report.is_object()) << "the probe never reported after the restart";
  const auto kept = value_of(second.report, "storageKept");
  EXPECT_EQ(kept["indexedDB"], token_);
  EXPECT_EQ(kept["localStorage"], token_);
  EXPECT_EQ(kept["pagehide"], token_) << "the page's unload writes reach the disk";
  EXPECT_EQ(second.exit_code, 0);
}

}  // namespace
