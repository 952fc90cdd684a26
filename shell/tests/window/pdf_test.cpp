// The PDF export in the real program: the probe page exports a fixture project's cover, index and
// sheets through the page's PDF pipeline; the save target comes from the native save dialog (a
// scripted test-build stand-in) and the bytes are written by the native file command. pdfinfo reads
// the file back, and its pages are kept as pictures under test-artifacts/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

TEST(PdfTest, ExportsThroughTheNativeSaveTarget) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const fs::path home = fs::temp_directory_path() / ("zunta-pdf-" + std::to_string(getpid()));
  const fs::path dir = home / "files";
  fs::remove_all(home);
  fs::create_directories(dir);

  // The user types a name without extension: the page's save target adds ".pdf".
  std::ofstream(home / "dialogs.json") << json::array({{{"typed", (dir / "miramare").string()}}}).dump();
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT), json::object().dump(), read_text(ZUNTA_PDF_PROBE));

  Process program({ZUNTA_TEST_PROGRAM},
                  desktop_environment(xvfb.display(), home, home / "probe.js",
                                      {{"ZUNTA_TEST_DIALOGS", (home / "dialogs.json").string()}}),
                  true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 240s);
  ASSERT_TRUE(line) << "the probe never reported";
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0);
  const json report = json::parse(*line);

  EXPECT_EQ(probe_value(report, "desktop"), true);
  EXPECT_EQ(probe_value(report, "export"), (json{{"cancelled", false}, {"pages", 5}}));
  const fs::path pdf = dir / "miramare.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << "nothing written at " << pdf;

  const std::string info = run_shell("pdfinfo '" + pdf.string() + "' 2>&1");
  EXPECT_NE(info.find("Pages:           5"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:"), std::string::npos) << info;
  const std::string text = run_shell("pdftotext -f 4 -l 4 '" + pdf.string() + "' - 2>&1");
  EXPECT_NE(text.find("Hotel Miramare"), std::string::npos) << text;

  const fs::path artifacts = fs::current_path() / "test-artifacts";
  fs::create_directories(artifacts);
  fs::copy_file(pdf, artifacts / "desktop-pdf.pdf", fs::copy_options::overwrite_existing);
  run_shell("pdftoppm -r 40 -png '" + pdf.string() + "' '" + (artifacts / "desktop-pdf").string() + "' 2>&1");
  fs::remove_all(home);
}

}  // namespace
