// The framework without a window: start-up failures and their exit codes, the command checkpoint
// and routing, the one-answer rule, and channels. A fake host stands in for GTK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <stdexcept>

#include "framework/app.hpp"
#include "framework/fatal.hpp"
#include "support/calls.hpp"
#include "support/fake_host.hpp"

namespace zunta::fw {
namespace {

using ::testing::ExitedWithCode;
using testsupport::FakeHost;
using testsupport::RecordingSink;


// A plugin whose start always fails. Returned text means failure, while std::nullopt elsewhere in
// these tests means success, so the cases below expect this name and this text joined as "failed
// to initialize plugin `broken`: no device".
class FailingPlugin final : public Plugin {
 public:
  std::string name() const override { return "broken"; }
  MaybeError initialize(App&) override { return "no device"; }
  bool handle(std::string_view, Invoke&) override { return false; }
};

// Makes a new context on each call, so no test sees another's changes. Later tests rest on its
// values: the version command must give back 1.2.4, and "main" is the one configured window, so a
// call labelled "other" has to be refused. The access table is the release one, so which commands
// are granted below depends on that table and not on this file.
Context test_context() {
  Context context;
  context.config.product_name = "Zunta";
  context.config.version = "1.2.4";
  context.config.windows.push_back({"main", "Zunta", "index.html", 1440, 900, 1024, 700});
  context.acl = &acl::release_table();
  // Static, so the empty table lives until the process ends and a service that refers to it stays
  // valid after this function returns.
  static const EmbeddedAssets kNoFiles{};
  context.assets = std::make_shared<AssetService>(kNoFiles);
  return context;
}

// --- Start-up failures ---------------------------------------------------------------------------

// Child processes re-run from main, since other tests leave threads behind. Set in each test: set
// from a global's initialiser it could run before gtest's own flag is constructed, and be lost.
class StartupDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The anchored pattern has to match the whole of standard error. The exception's own text, "bad
// table", must therefore not show up there: the fixed line is all that may be printed, with exit
// code 101.
TEST_F(StartupDeathTest, ContextThatFailsOnItsThreadEndsWithOneLine) {
  EXPECT_EXIT(build_context_on_thread([]() -> Context { throw std::runtime_error("bad table"); }),
              ExitedWithCode(101), "^the generated application context failed during creation\n$");
}

TEST_F(StartupDeathTest, ContextIsBuiltOnALargeStack) {
  // 6 MiB of stack would overflow an ordinary 2 MiB thread.
  auto context = build_context_on_thread([] {
    // Volatile keeps the compiler from dropping an array nobody reads. Writing the first and the
    // last byte touches both ends of the 6 MiB, so the stack must really reach that far. This runs
    // in the test process itself, not in a child, so an overflow would end the whole test program.
    volatile char big[6 * 1024 * 1024];
    big[0] = 1;
    big[sizeof big - 1] = big[0];
    return test_context();
  });
  // Reading a field here also shows that the context made on the other thread came back to the
  // caller intact.
  EXPECT_EQ(context.config.version, "1.2.4");
}

TEST_F(StartupDeathTest, SecondStateOfOneTypeIsFatal) {
  // A type local to the test has its enclosing scope in its printed name, which is why the pattern
  // allows anything before "Jobs". The two objects differ, so it is the type alone that makes them
  // clash.
  struct Jobs {};
  EXPECT_EXIT(
      {
        Builder builder;
        builder.manage(std::make_shared<Jobs>());
        builder.manage(std::make_shared<Jobs>());
      },
      ExitedWithCode(101), "state for type '.*Jobs' is already managed");
}

// One way for start-up to fail. The message is pasted into a regular expression, so a new case
// whose text holds characters such as brackets or a question mark must escape them.
struct FailureCase {
  const char* name;
  // Runs in the child process, on a fresh host and builder, just before run; it plants the single
  // fault the case is about.
  std::function<void(FakeHost&, Builder&)> arrange;
  const char* message;  // the whole of standard error
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of FailureCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartupFailureTest : public ::testing::TestWithParam<FailureCase> {
 protected:
  // Repeated from StartupDeathTest because this fixture derives from TestWithParam and does not
  // inherit that SetUp.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(StartupFailureTest, EndsWith101AndItsText) {
  const auto& c = GetParam();
  // Host and builder are made inside the statement so that they exist only in the child. If run
  // returned instead of ending the process, the statement would finish without an exit and the
  // expectation would fail.
  EXPECT_EXIT(
      {
        FakeHost host;
        Builder builder;
        c.arrange(host, builder);
        builder.run(test_context(), host);
      },
      ExitedWithCode(101), std::string("^") + c.message + "\n$");
}

// The prefix tells how far start-up got. An event loop error, or a plugin registered on the
// builder, gives "error while running application"; a window or setup hook error comes later and
// gives "Failed to setup app". The name of each case becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailureTest,
    ::testing::Values(
        FailureCase{"event_loop",
                    [](FakeHost& h, Builder&) { h.loop_error = "the event loop must be created on the main thread"; },
                    "error while running application: the event loop must be created on the main thread"},
        FailureCase{"plugin_at_build",
                    [](FakeHost&, Builder& b) { b.plugin(std::make_unique<FailingPlugin>()); },
                    "error while running application: failed to initialize plugin `broken`: no device"},
        FailureCase{"window", [](FakeHost& h, Builder&) { h.window_error = "no display"; },
                    "Failed to setup app: no display"},
        FailureCase{"setup_hook",
                    [](FakeHost&, Builder& b) { b.setup([](App&) -> MaybeError { return "boom"; }); },
                    "Failed to setup app: error encountered during setup hook: boom"},
        FailureCase{"plugin_in_setup_hook",
                    [](FakeHost&, Builder& b) {
                      // The hook returns the plugin's error as its own, so the expected message
                      // has three layers: the set-up prefix, the hook prefix, then the plugin's
                      // name and text.
                      b.setup([](App& app) { return app.plugin(std::make_unique<FailingPlugin>()); });
                    },
                    "Failed to setup app: error encountered during setup hook: failed to initialize plugin "
                    "`broken`: no device"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exit code carries the result out of the child: 7 means the hook ran with everything in
// place, 3 means something was not ready. Leaving through std::_Exit inside the hook ends the
// process there, so nothing run does afterwards can affect the outcome.
TEST_F(StartupDeathTest, SuccessfulStartCreatesTheWindowThenRunsTheHook) {
  EXPECT_EXIT(
      {
        FakeHost host;
        Builder builder;
        builder.setup([&host](App& app) -> MaybeError {
          // The window exists and the assets are served before the hook runs.
          if (host.windows.size() != 1 || host.windows[0].label != "main") std::_Exit(3);
          // Comparing addresses shows that the host serves the very asset service held by the
          // app's context, not another one with equal content.
          if (!host.assets || host.assets != app.context().assets.get()) std::_Exit(3);
          std::_Exit(7);
        });
        builder.run(test_context(), host);
      },
      ExitedWithCode(7), "");
}

// --- The checkpoint and routing ------------------------------------------------------------------

class CallTest : public ::testing::Test {
 protected:
  FakeHost host;
  // Each command that reaches the app's handler, whether the handler knows it or not.
  std::vector<std::string> handled;
  // A copy of the latest accepted call, kept so that a test can look at its arguments after the
  // call has ended. It holds a copy of the resolver too, which would put off the automatic
  // rejection of an unanswered call, so only calls answered at once are kept.
  std::optional<Invoke> last;
  // Declared last so that it is destroyed first: the app uses the host, and its handler writes to
  // the two members above.
  std::unique_ptr<App> app;

  void SetUp() override {
    app = std::make_unique<App>(
        test_context(), StateRegistry{},
        [this](Invoke& call) {
          // Recorded before the command is compared, so an empty list proves that the checkpoint
          // stopped a call. Returning false on the next line is what leads to the "not found"
          // answer.
          handled.push_back(call.command);
          if (call.command != "dwg_import_local") return false;
          last.emplace(call);
          call.resolver.resolve(nullptr);
          return true;
        },
        [](App&) -> MaybeError { return std::nullopt; }, host);
    // An empty error means success. The assertion stops the test here, since without a built app
    // no call could be routed.
    ASSERT_FALSE(app->build({}));
  }

  // Plays the page: hands one call to the host and returns its answer. The defaults describe a
  // call from the right window and origin with an empty JSON object, so each test changes only the
  // part it is about.
  Response call(std::string command, std::string body = "{}", std::string label = "main",
                std::string origin = "zunta://localhost", std::string type = "application/json") {
    auto sink = std::make_shared<RecordingSink>();
    IpcCall c;
    c.window_label = std::move(label);
    c.origin = std::move(origin);
    c.command = std::move(command);
    c.content_type = std::move(type);
    c.body.assign(body.begin(), body.end());
    c.headers.add("X-Zunta-Job", "job-1");
    c.reply = sink;
    host.on_call(std::move(c));
    // Read straight after on_call, so the answer must have been given before on_call returned. A
    // handler that answered later from another thread would fail here.
    EXPECT_EQ(sink->count(), 1u) << "every call is answered exactly once";
    // No waiting is needed, as the answer is already there. If there is none, the default response
    // lets the caller's checks fail instead of reading an empty optional.
    return sink->wait(std::chrono::milliseconds(0)).value_or(Response{});
  }
};

TEST_F(CallTest, GrantedFrameworkCommandAnswers) {
  const Response r = call("plugin:app|version");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.content_type, "application/json");
  // The quotes belong to the body: the result is a JSON string, not bare text.
  EXPECT_EQ(r.body, "\"1.2.4\"");
}

TEST_F(CallTest, RefusalsNeverReachAHandler) {
  struct Case {
    std::string command, label, origin, body;
  };
  // The first two commands are not granted even to the main window. The next three are one granted
  // command from a wrong origin, an empty origin and a wrong window, then an app command from the
  // origin "null". An unknown name gets the same wording as a known one that is not granted.
  const Case cases[] = {
      {"plugin:window|set_title", "main", "zunta://localhost", "\"Command plugin:window|set_title not allowed by ACL\""},
      {"plugin:process|exit", "main", "zunta://localhost", "\"Command plugin:process|exit not allowed by ACL\""},
      {"plugin:app|version", "main", "https://zunta.app", "\"Command plugin:app|version not allowed by ACL\""},
      {"plugin:app|version", "main", "", "\"Command plugin:app|version not allowed by ACL\""},
      {"plugin:app|version", "other", "zunta://localhost", "\"Command plugin:app|version not allowed by ACL\""},
      {"dwg_import_local", "main", "null", "\"Command dwg_import_local not allowed by ACL\""},
      {"no_such_command", "main", "zunta://localhost", "\"Command no_such_command not allowed by ACL\""},
  };
  for (const auto& c : cases) {
    const Response r = call(c.command, "{}", c.label, c.origin);
    EXPECT_EQ(r.status, 400) << c.command << " from " << c.origin << " in " << c.label;
    EXPECT_EQ(r.body, c.body);
  }
  EXPECT_TRUE(handled.empty());
}

// Both names pass the access table, so what refuses them is routing: no plugin and no app handler
// takes them.
TEST_F(CallTest, GrantedButUnknownCommandsAreNotFound) {
  EXPECT_EQ(call("plugin:app|bundle_type").body, "\"Command plugin:app|bundle_type not found\"");
  EXPECT_EQ(call("mcp_relay_stop").body, "\"Command mcp_relay_stop not found\"");
  EXPECT_EQ(handled, std::vector<std::string>{"mcp_relay_stop"});  // plugin commands never reach it
}

TEST_F(CallTest, RawBodyArrivesAsBytesWithHeaders) {
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end: 3 raw bytes and the 8 characters of " drawing" make 11.
  const std::string body("\x00\x01\xff drawing", 11);
  EXPECT_EQ(call("dwg_import_local", body, "main", "zunta://localhost", "application/octet-stream").status, 200);
  ASSERT_TRUE(last && last->bytes());
  EXPECT_EQ(std::string(last->bytes()->begin(), last->bytes()->end()), body);
  // The helper adds the header as X-Zunta-Job, so these two lookups show that letter case does not
  // matter.
  EXPECT_EQ(last->headers.get("x-zunta-job"), "job-1");
  EXPECT_EQ(last->headers.get("X-ZUNTA-JOB"), "job-1");
}

TEST_F(CallTest, JsonBodiesAreParsedOrRefused) {
  EXPECT_EQ(call("dwg_import_local", R"({"a":[1,2]})").status, 200);
  ASSERT_TRUE(last && last->json());
  EXPECT_EQ((*last->json())["a"][1], 2);
  EXPECT_EQ(call("dwg_import_local", "").status, 200);
  // The second call replaced the kept one, so this looks at the empty body, which counts as an
  // empty object and not as broken JSON.
  EXPECT_TRUE(last->json()->is_object());
  const Response bad = call("dwg_import_local", "{not json");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body, "\"invalid JSON arguments for command dwg_import_local\"");
}

// --- One answer per call -------------------------------------------------------------------------

TEST(ResolverTest, FirstAnswerWinsAndADroppedCallIsRejected) {
  auto sink = std::make_shared<RecordingSink>();
  {
    // Both objects stand for the same call. The rejection through the copy comes first, so the two
    // later answers are dropped, and the end of the scope, which destroys both holders unanswered
    // or not, must not add another.
    InvokeResolver resolver("mcp_relay_stats", sink);
    InvokeResolver copy = resolver;
    copy.reject("not_running");
    resolver.resolve(42);
    resolver.resolve_bytes({1, 2});
  }
  ASSERT_EQ(sink->count(), 1u);
  EXPECT_EQ(sink->wait()->body, "\"not_running\"");

  // Here the only holder goes away without answering. The rejection it sends then keeps the page
  // from waiting for ever, and it names the command.
  auto dropped = std::make_shared<RecordingSink>();
  { InvokeResolver resolver("dwg_import_local", dropped); }
  ASSERT_EQ(dropped->count(), 1u);
  EXPECT_EQ(dropped->wait()->status, 400);
  EXPECT_EQ(dropped->wait()->body, "\"command dwg_import_local ended without an answer\"");
}

TEST(ResolverTest, BytesAndJsonAnswers) {
  auto bytes = std::make_shared<RecordingSink>();
  // The resolver is a temporary that is gone when the statement ends; the sink keeps the answer
  // for the checks.
  InvokeResolver("a", bytes).resolve_bytes({0, 255, 7});
  EXPECT_EQ(bytes->wait()->content_type, "application/octet-stream");
  EXPECT_EQ(bytes->wait()->body, std::string("\x00\xff\x07", 3));
  auto text = std::make_shared<RecordingSink>();
  // By default nlohmann's dump throws on bytes that are not UTF-8. The answer expected below has
  // U+FFFD, bytes EF BF BD, in place of the bad one, so a stray byte does not cost the page its
  // reply.
  InvokeResolver("b", text).resolve(nlohmann::json{{"k", "\xff"}});  // invalid UTF-8 still answers
  EXPECT_EQ(text->wait()->status, 200);
  EXPECT_EQ(text->wait()->body, "{\"k\":\"\xEF\xBF\xBD\"}");
}

// --- Channels ------------------------------------------------------------------------------------

class RecordingTarget final : public ChannelTarget {
 public:
  // Set to false, it makes post refuse without recording anything, as for a webview that is gone.
  bool alive = true;
  std::vector<std::tuple<std::uint32_t, std::uint64_t, std::string>> posted;
  bool post(std::uint32_t id, std::uint64_t seq, std::string text) override {
    if (!alive) return false;
    posted.emplace_back(id, seq, std::move(text));
    return true;
  }
};

TEST(ChannelTest, ReferencesParseOnlyInTheirExactForm) {
  struct Case {
    nlohmann::json value;
    std::optional<std::uint32_t> id;
  };
  // 4294967295 is the largest 32-bit value and still parses; one more must be refused, not wrapped
  // round to 0. Zero is no valid id, nothing may follow the digits, the prefix must match in
  // letter case, and a bare number is not a reference.
  const Case cases[] = {
      {"__CHANNEL__:17", 17u},
      {"__CHANNEL__:4294967295", 4294967295u},
      {"__CHANNEL__:4294967296", std::nullopt},
      {"__CHANNEL__:0", std::nullopt},
      {"__CHANNEL__:", std::nullopt},
      {"__CHANNEL__:12x", std::nullopt},
      {"__CHANNEL__:-3", std::nullopt},
      {"__channel__:3", std::nullopt},
      {17, std::nullopt},
      {nlohmann::json::object(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Channel::parse_reference(c.value), c.id) << c.value.dump();
}

// Two holders send in turn and get 0 and 1. The send while the target is gone fails, and the next
// good one gets 2 and not 3, so the receiver sees no gap in the numbers.
TEST(ChannelTest, SequenceFollowsSendsAndAGoneWebviewFails) {
  auto target = std::make_shared<RecordingTarget>();
  Channel channel(9, target);
  Channel copy = channel;  // holders share one sequence
  EXPECT_TRUE(channel.send({{"i", 0}}));
  // A plain string is sent as JSON too, so it arrives in quotes with its inner quote escaped.
  EXPECT_TRUE(copy.send("x\"y"));
  target->alive = false;
  EXPECT_FALSE(channel.send(1));
  target->alive = true;
  EXPECT_TRUE(channel.send(2));
  ASSERT_EQ(target->posted.size(), 3u);
  EXPECT_EQ(target->posted[0], std::make_tuple(9u, 0ull, std::string(R"({"i":0})")));
  EXPECT_EQ(target->posted[1], std::make_tuple(9u, 1ull, std::string(R"("x\"y")")));
  EXPECT_EQ(std::get<1>(target->posted[2]), 2u);  // a failed send uses no number
}

}  // namespace
}  // namespace zunta::fw
