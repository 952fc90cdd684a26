// Local DWG import: the reply frame, the converter's absence in its forms, the job table, and the
// two commands end to end through the dispatcher.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dwg_helper/commands.hpp"
#include "dwg_helper/converter.hpp"
#include "dwg_helper/jobs.hpp"
#include "dwg_helper/reply.hpp"
#include "lib/dispatcher.hpp"
#include "support/calls.hpp"

namespace zunta::dwg {
namespace {

namespace fs = std::filesystem;
using testsupport::Call;
using json = nlohmann::json;

// Copies by length, so zero bytes inside a frame survive the comparison.
std::string text(const fw::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::string text(const fw::Response& r) { return r.body; }

// Builds the expected reply by hand: four bytes with the header's length, highest byte first, then
// the header, then the payload up to the end. A length of 115 is written as 00 00 00 73.
std::string frame(std::uint32_t n, std::string_view header, std::string_view payload = {}) {
  // Each cast keeps the low eight bits, so shifting by 24, 16, 8 and 0 picks the bytes in turn.
  std::string out{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                  static_cast<char>(n)};
  return out.append(header).append(payload);
}

constexpr std::string_view kLimitHeader =
    R"({"status":"error","code":"limit_input","message":"the drawing is larger than the local import limit","report":null})";
constexpr std::string_view kNotInstalledHeader =
    R"({"status":"error","code":"unavailable","message":"the local converter is not installed","report":null})";

TEST(DwgReplyTest, FramesAreExact) {
  // Ties the literals to the lengths used in the frames, 0x73 and 0x66, so an edit to a text fails
  // here first.
  ASSERT_EQ(kLimitHeader.size(), 115u);
  ASSERT_EQ(kNotInstalledHeader.size(), 102u);
  EXPECT_EQ(text(error_reply("limit_input", "the drawing is larger than the local import limit")),
            frame(0x73, kLimitHeader));
  EXPECT_EQ(text(error_reply("unavailable", "the local converter is not installed")),
            frame(0x66, kNotInstalledHeader));

  // Ends in a zero byte on purpose; the payload is measured with sizeof, so a reply that stopped
  // at the zero would be one byte short.
  const std::uint8_t dxf[] = {'0', '\n', 'E', 'O', 'F', 0};
  const json report = {{"entities", 3}, {"notes", json::array()}};
  EXPECT_EQ(text(encode_reply("ok", "ok", "converted", report, dxf)),
            frame(84, R"({"status":"ok","code":"ok","message":"converted","report":{"entities":3,"notes":[]}})",
                  std::string_view(reinterpret_cast<const char*>(dxf), sizeof dxf)));

  // A header that cannot be written falls back to the fixed one, payload kept.
  EXPECT_EQ(text(encode_reply("error", "decode", "bad \xff byte", std::nullopt, dxf)),
            frame(36, kFallbackHeader, std::string_view(reinterpret_cast<const char*>(dxf), sizeof dxf)));
}

class ConverterTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("zunta-dwg-" + std::to_string(getpid()));
  // No such file is created; the checks need just its folder, where the converter is looked for.
  fs::path program = dir / "zunta";
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

// Goes through the reasons in the order they are checked, and clears the converter's name between
// the steps so that each one sees a single state.
TEST_F(ConverterTest, SaysWhyTheConverterCannotBeUsed) {
  EXPECT_EQ(converter_unavailable_reason(program), "the local converter is not installed");
  fs::create_directory(dir / kConverterName);
  EXPECT_EQ(converter_unavailable_reason(program), "the local converter is not a regular file");
  fs::remove(dir / kConverterName);
  std::ofstream(dir / "elsewhere") << "#!/bin/sh\n";
  // The link leads to a regular file and is still refused, so the check looks at the link itself
  // and does not follow it.
  fs::create_symlink(dir / "elsewhere", dir / kConverterName);
  EXPECT_EQ(converter_unavailable_reason(program), "the local converter is not a regular file");
  fs::remove(dir / kConverterName);
  std::ofstream(dir / kConverterName) << "#!/bin/sh\n";
  // The file now passes the checks on its kind, so this reason shows up in a build without a
  // pinned converter.
  EXPECT_EQ(converter_unavailable_reason(program), "this build does not pin the local converter");
  // A bare name has no folder part, so there is no place to look for the converter.
  EXPECT_EQ(converter_unavailable_reason("zunta"), "cannot locate the app folder");
}

TEST(JobsTest, IdsFollowTheirRule) {
  EXPECT_TRUE(valid_job_id("dwg-" + std::string(36, 'a')));
  EXPECT_TRUE(valid_job_id(std::string(64, 'Z')));
  // The limit is 64 characters, so 65 fail, and so does none. Underscore, space, line break and
  // letters outside ASCII are refused; the good ids above show letters and the hyphen.
  for (const std::string& id : {std::string(65, 'a'), std::string(), std::string("a_b"), std::string("a b"),
                               std::string("caf\xc3\xa9"), std::string("a\nb")}) {
    EXPECT_FALSE(valid_job_id(id)) << id;
  }
}

TEST(JobsTest, CancelsBeforeAndDuringImportsShareTheFlag) {
  Jobs jobs;
  // Cancelling an unknown but well-formed id stores an entry with its flag set, which the later
  // registration then picks up.
  cancel_job("early", jobs);
  const auto early = register_job("early", jobs);
  ASSERT_TRUE(early);
  EXPECT_TRUE((*early)->load()) << "an import that starts after its cancel starts cancelled";

  const auto first = register_job("twice", jobs);
  const auto second = register_job("twice", jobs);
  ASSERT_TRUE(first && second);
  // Compares the pointers, not the flags' values: both must lead to the same flag, so one cancel
  // reaches both imports.
  EXPECT_EQ(*first, *second) << "two imports under one id share one flag";
  cancel_job("twice", jobs);
  EXPECT_TRUE((*second)->load());
  // Takes away the table's entry alone; a running import still holds the flag and can read it.
  remove_job("twice", jobs);
  EXPECT_TRUE((*first)->load()) << "the flag outlives its entry";

  cancel_job(std::string(65, 'x'), jobs);
  cancel_job("bad id", jobs);
  // The one entry left is "early", which was not removed; "twice" is gone and the two bad ids
  // added nothing.
  EXPECT_EQ((*jobs.lock())->size(), 1u) << "ill-formed ids store nothing";
}

TEST(JobsTest, CancelsFillTheTableOnlyUpTo64) {
  Jobs jobs;
  const auto known = register_job("known", jobs);
  // "known" already takes one place, so the loop adds c0 to c62 and stops at 64. The lock taken in
  // the condition is released before the body runs, which matters because cancel_job takes it
  // again.
  for (int i = 0; (*jobs.lock())->size() < kMaxCancelEntries; ++i) cancel_job("c" + std::to_string(i), jobs);
  cancel_job("one-too-many", jobs);
  EXPECT_EQ((*jobs.lock())->size(), kMaxCancelEntries);
  EXPECT_FALSE((*jobs.lock())->contains("one-too-many"));
  // The cap applies to new entries made by cancels. This id is already in the table, so its flag
  // is set although the table is full.
  cancel_job("known", jobs);
  EXPECT_TRUE((*known)->load()) << "a known id is cancelled at any size";
  EXPECT_TRUE(register_job("import-past-the-cap", jobs)) << "imports register whatever the count";
}

TEST(JobsTest, AHolderThatFailedPoisonsTheTable) {
  Jobs jobs;
  const auto flag = register_job("a", jobs);
  try {
    // The exception leaves the block while the guard is held; its destruction during unwinding is
    // what marks the table as poisoned.
    auto guard = jobs.lock();
    (*guard)->clear();
    throw std::runtime_error("failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(jobs.lock());
  // Registration reports the failure to its caller, while the cancel below just returns without
  // setting the flag.
  EXPECT_FALSE(register_job("b", jobs));
  cancel_job("a", jobs);  // ignored
  EXPECT_FALSE((*flag)->load());
}

// --- The commands through the dispatcher ---------------------------------------------------------

class ImportTest : public ::testing::Test {
 protected:
  // The fixture keeps its own pointer to the table it registers, so a test can look at the jobs
  // the command has left behind.
  std::shared_ptr<Jobs> jobs = std::make_shared<Jobs>();
  fw::StateRegistry states;
  void SetUp() override { states.manage(jobs); }

  fw::Response import(fw::InvokeBody body, std::vector<std::pair<std::string, std::string>> headers) {
    Call call("dwg_import_local", std::move(body), &states, std::move(headers));
    EXPECT_TRUE(invoke_handler(call.invoke));
    // Waits for the answer with a generous limit, since the limit tests send large inputs.
    auto answer = call.sink->wait(std::chrono::seconds(60));
    EXPECT_TRUE(answer);
    // A second answer to the same call would be an error even if the first was right.
    EXPECT_EQ(call.sink->count(), 1u);
    // Without an answer this gives an empty response, so the caller's checks fail in the normal
    // way and no empty value is read.
    return answer.value_or(fw::Response{});
  }
};

TEST_F(ImportTest, RefusesCallsWithoutAGoodJobIdOrRawBody) {
  const std::string id64(64, 'j');
  struct Case {
    fw::InvokeBody body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;
  };
  // The job id is checked before the body: a JSON body without an id reports the id. With a valid
  // id of 64 characters the same body reaches the second check, and the header's name is matched
  // in any letter case.
  const std::vector<Case> cases = {
      {fw::Bytes{1}, {}, "\"missing job id\""},
      {fw::Bytes{1}, {{"x-zunta-job", ""}}, "\"missing job id\""},
      {fw::Bytes{1}, {{"x-zunta-job", id64 + "j"}}, "\"missing job id\""},
      {fw::Bytes{1}, {{"x-zunta-job", "job_1"}}, "\"missing job id\""},
      {fw::Bytes{1}, {{"x-zunta-job", "job 1"}}, "\"missing job id\""},
      {json::object(), {}, "\"missing job id\""},
      {json::object(), {{"X-Zunta-Job", id64}}, "\"the drawing must be sent as raw bytes\""},
  };
  for (const auto& c : cases) {
    const auto answer = import(c.body, c.headers);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, c.error);
  }
}

TEST_F(ImportTest, ConvertsUpToTheLimitAndAnswersFrames) {
  const auto not_installed = frame(0x66, kNotInstalledHeader);
  // An empty drawing is not refused for its size; it gets as far as the converter check like any
  // other.
  const auto empty = import(fw::Bytes{}, {{"x-zunta-job", "dwg-empty"}});
  EXPECT_EQ(empty.content_type, "application/octet-stream");
  EXPECT_EQ(text(empty), not_installed);

  fw::Bytes at_limit(kMaxInputBytes, 0x41);
  // Exactly the limit is still allowed, so this input passes the size check and meets the missing
  // converter.
  EXPECT_EQ(text(import(std::move(at_limit), {{"x-zunta-job", std::string(64, 'L')}})), not_installed);

  // One byte more is answered with the size error, although the converter is missing here too, so
  // the size is checked first. The status stays 200, because the failure is reported inside the
  // frame.
  fw::Bytes over(kMaxInputBytes + 1, 0x41);
  const auto limited = import(std::move(over), {{"x-zunta-job", "dwg-over"}});
  EXPECT_EQ(limited.status, 200);
  EXPECT_EQ(text(limited), frame(0x73, kLimitHeader));
  // Holds after three imports that ended in different ways, so both the missing converter and the
  // size limit leave the table clean of their ids.
  EXPECT_TRUE((*jobs->lock())->empty()) << "no job stays registered";
}

TEST_F(ImportTest, APoisonedTableIsAnInternalStateError) {
  try {
    // Throwing while this guard is alive poisons the table that the command is about to use.
    auto guard = jobs->lock();
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  // The id and the body are both good, so the error can come from the table alone. It arrives as a
  // plain command error, not as a frame.
  const auto answer = import(fw::Bytes{1, 2}, {{"x-zunta-job", "dwg-1"}});
  EXPECT_EQ(answer.body, "\"internal state error\"");
}

TEST_F(ImportTest, CancelAnswersNullForAnyValidOrInvalidId) {
  // The same id twice shows that a repeated cancel is harmless; the other two break the rules on
  // length and characters and are answered just the same.
  for (const std::string& id : {std::string("dwg-7"), std::string("dwg-7"), std::string(65, 'x'), std::string("nope nope")}) {
    Call call("dwg_import_cancel", json{{"job", id}}, &states);
    ASSERT_TRUE(invoke_handler(call.invoke));
    // Checked before any waiting, so the answer must be there when invoke_handler returns.
    EXPECT_TRUE(call.invoke.resolver.answered()) << "cancel answers inline";
    EXPECT_EQ(call.sink->wait()->body, "null");
  }
  // Four cancels leave one entry: the repeat found the first one's entry, and the two bad ids
  // stored nothing.
  EXPECT_EQ((*jobs->lock())->size(), 1u);
  EXPECT_TRUE((*jobs->lock())->at("dwg-7")->load());
}

}  // namespace
}  // namespace zunta::dwg
