// The platform plugins in the real program: scripted dialogs (a test-build stand-in), files limited
// to what the user picked, the save dialog's extension and overwrite rules, and the URL opener.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;


// Runs the program once with scripted dialog answers, closes it, and then compares three records
// of the same run: the probe's report, the files on disk, and the ZUNTA-EVENT lines the program
// printed. A refusal reported to the page is thus also checked against what really happened
// outside it.
TEST(PluginsTest, DialogsFilesAndLinks) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty());
  const fs::path home = fs::temp_directory_path() / ("zunta-plugins-" + std::to_string(getpid()));
  const fs::path dir = home / "files";
  fs::remove_all(home);
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program starts.
  std::ofstream(dir / "input.txt") << "hello dialog";

  const json settings = json::parse(read_text(ZUNTA_SETTINGS_FILE));
  const std::string site = settings["vendorSite"], mail = settings["privacyMail"];
  const std::string report_pdf = (dir / "report.pdf").string();

  // The order is part of the test. "report" is first saved as report.pdf; typed again, it meets
  // that file and the overwrite is declined; REPORT.PDF comes last.
  std::ofstream(home / "dialogs.json") << json::array({
      {{"paths", {(dir / "input.txt").string()}}},
      {{"typed", (dir / "report").string()}},
      {{"typed", (dir / "report").string()}, {"replace", false}},
      {{"cancel", true}},
      {{"typed", (dir / "REPORT.PDF").string()}, {"replace", true}},
  }).dump();
  // REPORT.PDF keeps its own extension (case ignored) and is a new name on this file system; the
  // overwrite case is the second dialog, where "report" becomes the existing report.pdf.
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT),
              json{{"dir", dir.string()}, {"site", site}, {"mail", mail}}.dump(), read_text(ZUNTA_PLUGINS_PROBE));

  Process program({ZUNTA_TEST_PROGRAM},
                  desktop_environment(xvfb.display(), home, home / "probe.js",
                                      {{"ZUNTA_TEST_DIALOGS", (home / "dialogs.json").string()}}),
                  true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 120s);
  ASSERT_TRUE(line) << "the probe never reported";
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0);
  const json report = json::parse(*line);

  EXPECT_EQ(probe_value(report, "openAndRead"),
            (json{{"path", (dir / "input.txt").string()}, {"content", "hello dialog"}}));
  EXPECT_EQ(probe_value(report, "saveNew"), report_pdf) << "the pdf extension is added before the dialog closes";
  EXPECT_EQ(probe_value(report, "saveDeclined"), nullptr);
  EXPECT_EQ(probe_value(report, "saveReplacing"), (dir / "REPORT.PDF").string());
  // Still the first content, which shows that neither the declined overwrite nor the later save to
  // REPORT.PDF touched this file.
  EXPECT_EQ(read_text(report_pdf), "PDF-1");
  EXPECT_EQ(read_text(dir / "REPORT.PDF"), "PDF-2");

  const auto refused = probe_value(report, "notPicked");
  // The message continues with the path, so the fixed beginning is compared and not the whole
  // text.
  for (const char* key : {"write", "readSaved", "readSystem"}) {
    EXPECT_TRUE(refused[key].get<std::string>().starts_with("forbidden path: ")) << key << ": " << refused[key];
  }
  // An error message alone would not prove that nothing was written, so the disk is checked as
  // well.
  EXPECT_FALSE(fs::exists(dir / "other.txt"));

  const auto links = probe_value(report, "links");
  EXPECT_EQ(links["direct"], "Not allowed to open url https://evil.example/");
  EXPECT_EQ(links["stillHere"], "zunta://localhost");

  std::map<std::string, int> opened;
  std::vector<json> asked;
  // Read after the program has ended, so that late events are included in the counts.
  for (const auto& text : program.lines_starting("ZUNTA-EVENT ")) {
    const json event = json::parse(text);
    // A new address starts at 0 and becomes 1. A link opened twice would give 2, and an unexpected
    // one would add a key; either breaks the comparison below.
    if (event.contains("opened")) ++opened[event["opened"]];
    if (event.contains("overwriteAsked")) asked.push_back(event);
  }
  EXPECT_EQ(opened, (std::map<std::string, int>{{site + "/help", 1}, {site + "/privacy/", 1}, {"mailto:" + mail, 1}}))
      << "approved links open exactly once, others never";
  // Exactly one question is expected. REPORT.PDF has "replace" set to true but raises none,
  // because on a case-sensitive file system that name does not exist yet.
  EXPECT_EQ(asked, (std::vector<json>{{{"overwriteAsked", report_pdf}, {"replaced", false}}}))
      << "asked before the existing report.pdf was overwritten";
  fs::remove_all(home);
}

}  // namespace
