// The Device Layout view's imports in the real program: against a backend stand-in on the embedded
// page's addresses, the injected probe signs up, creates a project and uses "+ Importa disegno",
// whose open dialog the test build answers from a script: a DXF written here is imported and made
// active; a DWG opens the DWG dialog, whose local choice reaches the program's own local converter
// and shows what it answers (no converter is installed: unavailable).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A room of four walls on "MURI" and a door arc on "PORTE", each group as two lines.
std::string plan_dxf() {
  std::string out;
  const auto g = [&out](int code, const std::string& value) { out += std::to_string(code) + "\n" + value + "\n"; };
  const auto line = [&g](const char* layer, int x1, int y1, int x2, int y2) {
    g(0, "LINE");
    g(8, layer);
    g(10, std::to_string(x1)), g(20, std::to_string(y1)), g(30, "0");
    g(11, std::to_string(x2)), g(21, std::to_string(y2)), g(31, "0");
  };
  g(0, "SECTION");
  g(2, "ENTITIES");
  line("MURI", 0, 0, 1000, 0);
  line("MURI", 1000, 0, 1000, 600);
  line("MURI", 1000, 600, 0, 600);
  line("MURI", 0, 600, 0, 0);
  g(0, "ARC"), g(8, "PORTE"), g(10, "200"), g(20, "0"), g(30, "0"), g(40, "80"), g(50, "0"), g(51, "90");
  g(0, "ENDSEC");
  g(0, "EOF");
  return out;
}

TEST(DeviceLayoutTest, ImportsADxfAndOffersTheLocalConverterForADwg) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const fs::path home = fs::temp_directory_path() / ("zunta-device-layout-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  std::ofstream(home / "pianta.dxf") << plan_dxf();
  std::ofstream(home / "pianta.dwg") << "AC1032 not really a drawing";
  std::ofstream(home / "dialogs.json")
      << json::array({{{"paths", {(home / "pianta.dxf").string()}}}, {{"paths", {(home / "pianta.dwg").string()}}}}).dump();

  BackendStandIn backend(ZUNTA_BACKEND_PROGRAM, ZUNTA_SETTINGS_FILE, backend_profile(ZUNTA_SOURCE_DIR), home);
  ASSERT_EQ(backend.error(), "");
  const std::string terms_version = backend.publish_terms();
  ASSERT_NE(terms_version, "") << "publishing the terms failed";

  std::mt19937_64 random(std::random_device{}());
  const std::string email = "layout-" + std::to_string(random() % 1000000000) + "@example.com";
  const json setup = {{"email", email}, {"password", "pw-desktop-1"}, {"projectName", "Villa planimetrie"}, {"termsVersion", terms_version}};
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT), setup.dump(), read_text(ZUNTA_DEVICE_LAYOUT_PROBE));

  Process program({ZUNTA_TEST_PROGRAM},
                  desktop_environment(xvfb.display(), home, home / "probe.js",
                                      {{"ZUNTA_TEST_DIALOGS", (home / "dialogs.json").string()}}),
                  true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 180s);
  ASSERT_TRUE(line) << "the probe never reported";
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0);

  const json report = json::parse(*line);
  EXPECT_EQ(probe_value(report, "signedUp"), true);
  EXPECT_EQ(probe_value(report, "view"), "Disegni (0)");
  EXPECT_EQ(probe_value(report, "dxf"),
            (json{{"name", "pianta.dxf"}, {"tool", "pan"}, {"layers", {"MURI", "PORTE"}}, {"error", nullptr}}))
      << "the DXF picked through the dialog is imported and made active";
  EXPECT_EQ(probe_value(report, "dwg"),
            (json{{"title", "Importa DWG — pianta.dwg"},
                  {"error", "Il convertitore locale non è disponibile in questa installazione. Il file non è stato inviato al cloud."},
                  {"drawings", "Disegni (1)"}}))
      << "the DWG dialog's local choice shows what the program's converter answers";
  fs::remove_all(home);
}

}  // namespace
