// The cable router in the real program: the probe page lays out a generated schematic in the
// layout worker (a module worker named for the interface language, loaded from the embedded files
// under the page's policy) and on the page, and the two drawings must agree; a screenshot shows
// the routes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

TEST(RouterTest, LaysOutInTheWorkerWhatThePageLaysOut) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const fs::path home = fs::temp_directory_path() / ("zunta-router-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const int cables = 160;
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT), json{{"devices", 80}, {"cables", cables}}.dump(),
              read_text(ZUNTA_ROUTER_PROBE));

  Process program({ZUNTA_TEST_PROGRAM}, desktop_environment(xvfb.display(), home, home / "probe.js"), true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 240s);
  ASSERT_TRUE(line) << "the probe never reported";
  const fs::path shot = fs::current_path() / "test-artifacts" / "router.png";
  const int colours = painted_screenshot(xvfb.display(), shot, 20s);
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0);

  const json layout = probe_value(json::parse(*line), "layout");
  ASSERT_TRUE(layout.is_object()) << layout;
  EXPECT_EQ(layout["cables"], cables);
  EXPECT_GT(layout["routes"].get<int>(), cables * 9 / 10);
  EXPECT_EQ(layout["fellBack"], json::array()) << "the layout fell back to the page instead of running in the worker";
  EXPECT_EQ(layout["canvasUsesWorker"], true);
  EXPECT_EQ(layout["progress"], cables) << "the worker's progress reaches every cable";
  EXPECT_EQ(layout["sameInWorker"], true) << "the worker's drawing differs from the page's";
  EXPECT_EQ(layout["sameInExport"], true);
  EXPECT_EQ(layout["sameOnCanvas"], true);
  ASSERT_EQ(layout["workers"].size(), 3u) << layout["workers"];
  const std::regex script(R"(assets/cableLayoutWorker-[\w-]+\.js)");
  for (const auto& worker : layout["workers"]) {
    EXPECT_EQ(worker["name"], "zunta-lang:it");
    EXPECT_TRUE(std::regex_match(worker["script"].get<std::string>(), script)) << worker;
  }
  EXPECT_GT(colours, kPaintedColours) << "the screenshot shows the routes: " << shot;
  fs::remove_all(home);
}

}  // namespace
