// The export menu in the real program: the probe page's workspace exports the schematic's DXF and
// the PDF of all zones; each save target comes from the native save dialog (a scripted test-build
// stand-in) and the bytes are written by the native file command. dxf-parser (from Node) reads the
// drawing back, pdfinfo and pdftotext the PDF.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The job's end is reported before the last write may have landed; the files get a moment.
bool appears(const fs::path& path) {
  for (int i = 0; i < 100 && !fs::exists(path); ++i) std::this_thread::sleep_for(100ms);
  return fs::exists(path);
}

TEST(ExportsTest, WritesTheDrawingAndThePdfWhereTheDialogSays) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const fs::path home = fs::temp_directory_path() / ("zunta-exports-" + std::to_string(getpid()));
  const fs::path dir = home / "files";
  fs::remove_all(home);
  fs::create_directories(dir);

  // The two save dialogs in the order the probe asks: the drawing, then the PDF.
  std::ofstream(home / "dialogs.json") << json::array({{{"typed", (dir / "schema.dxf").string()}}, {{"typed", (dir / "zone.pdf").string()}}}).dump();
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT), json::object().dump(), read_text(ZUNTA_EXPORTS_PROBE));

  Process program({ZUNTA_TEST_PROGRAM},
                  desktop_environment(xvfb.display(), home, home / "probe.js",
                                      {{"ZUNTA_TEST_DIALOGS", (home / "dialogs.json").string()}}),
                  true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 240s);
  ASSERT_TRUE(line) << "the probe never reported";
  const json report = json::parse(*line);
  EXPECT_EQ(probe_value(report, "desktop"), true);
  EXPECT_EQ(probe_value(report, "dxf"), true);
  EXPECT_EQ(probe_value(report, "pdf").value("status", ""), "completed") << report.dump();

  const fs::path dxf = dir / "schema.dxf";
  const fs::path pdf = dir / "zone.pdf";
  ASSERT_TRUE(appears(dxf)) << "nothing written at " << dxf;
  ASSERT_TRUE(appears(pdf)) << "nothing written at " << pdf;
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0);

  // An ASCII drawing with CR LF line ends, read back: three device blocks and the two cable codes.
  const std::string text = read_bytes(dxf);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  EXPECT_TRUE(text.size() > 8 && text.compare(text.size() - 8, 8, "0\r\nEOF\r\n") == 0);
  const std::string read = run_shell("node '" ZUNTA_READ_DXF "' '" + dxf.string() + "' 2>&1");
  const auto at = read.find("DXF ");
  ASSERT_NE(at, std::string::npos) << read;
  const json drawing = json::parse(read.substr(at + 4));
  EXPECT_EQ(drawing["layers"].value("DEVICES", 0), 3) << drawing.dump();
  EXPECT_EQ(drawing["cableTexts"], (json{"AV-001", "AV-002"})) << drawing.dump();

  const std::string info = run_shell("pdfinfo '" + pdf.string() + "' 2>&1");
  EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
  const std::string pages = run_shell("pdftotext '" + pdf.string() + "' - 2>&1");
  EXPECT_NE(pages.find("Zona Sala pagina 1"), std::string::npos) << pages;
  EXPECT_NE(pages.find("Zona Regia pagina 2"), std::string::npos) << pages;
  fs::remove_all(home);
}

}  // namespace
