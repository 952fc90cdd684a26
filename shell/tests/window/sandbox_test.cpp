// Agent scripts in the real program: the sandbox probe page starts the QuickJS worker (its
// WebAssembly served by the embedded files under the page's policy), runs hostile scripts that
// must end with their kind and text, checks that nothing of one run reaches the next, and reads the
// fixture project through the host API.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/desktop_session.hpp"
#include "support/probe_report.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zunta::testsupport;
using json = nlohmann::json;

json failure(const char* kind, const char* message) { return json{{"kind", kind}, {"message", message}}; }

TEST(SandboxTest, EndsHostileScriptsAndReadsAProject) {
  Xvfb xvfb;
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
  const fs::path home = fs::temp_directory_path() / ("zunta-sandbox-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  write_probe(home / "probe.js", read_text(ZUNTA_PROBE_KIT), json::object().dump(), read_text(ZUNTA_SANDBOX_PROBE));

  Process program({ZUNTA_TEST_PROGRAM}, desktop_environment(xvfb.display(), home, home / "probe.js"), true);
  ASSERT_TRUE(program.started());
  const auto line = program.line_starting("ZUNTA-TEST ", 240s);
  ASSERT_TRUE(line) << "the probe never reported";
  ASSERT_TRUE(request_close(xvfb.display(), "Zunta"));
  EXPECT_EQ(program.wait(30s), 0);
  const json report = json::parse(*line);

  EXPECT_EQ(probe_value(report, "desktop"), true);
  EXPECT_EQ(probe_value(report, "loop"), failure("timeout", "execution exceeded 5000 ms"));
  EXPECT_EQ(probe_value(report, "allocation")["kind"], "oom");
  EXPECT_EQ(probe_value(report, "recursion")["kind"], "error");
  EXPECT_EQ(probe_value(report, "hostCalls"), failure("limit", "more than 500 host calls"));
  EXPECT_EQ(probe_value(report, "largeResult"), failure("result-too-large", "result larger than 262144 bytes"));
  EXPECT_EQ(probe_value(report, "deepResult"), failure("result-too-deep", "result nesting deeper than 64"));
  EXPECT_EQ(probe_value(report, "neverSettles"),
            failure("never-settles", "promise can never settle: no pending host calls and no timers exist in the sandbox"));
  EXPECT_EQ(probe_value(report, "replacedBuiltins"), (json{false, 1, "undefined"}));
  EXPECT_EQ(probe_value(report, "logCalls"), failure("limit", "more than 5000 log calls"));
  for (const char* name : {"loopThen", "allocationThen", "recursionThen", "hostCallsThen", "largeResultThen", "deepResultThen",
                           "neverSettlesThen", "replacedBuiltinsThen", "logCallsThen"}) {
    EXPECT_EQ(probe_value(report, name), (json{"undefined", "undefined", "number"})) << name;
  }
  EXPECT_EQ(probe_value(report, "reads"), (json{"Villa Rossi", 2, json{"PL-5000"}}));
  fs::remove_all(home);
}

}  // namespace
