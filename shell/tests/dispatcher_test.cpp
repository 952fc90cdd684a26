// The shell's command dispatcher: its name table, the argument errors, and the relay commands'
// answers while no relay runs (the relay itself has its own suites).
#include <gtest/gtest.h>

#include "dwg_helper/jobs.hpp"
#include "lib/dispatcher.hpp"
#include "mcp_relay/relay_state.hpp"
#include "support/calls.hpp"

namespace zunta {
namespace {

using testsupport::Call;
using json = nlohmann::json;

// Holds the two shared states that the commands work on. Each call makes fresh ones, so no test
// sees another's jobs or relay.
fw::StateRegistry registered_states() {
  fw::StateRegistry states;
  states.manage(std::make_shared<dwg::Jobs>());
  states.manage(std::make_shared<relay::McpRelay>());
  return states;
}

TEST(DispatcherTest, MatchesTheSevenNamesExactly) {
  const auto states = registered_states();
  for (const char* name : {"mcp_relay_stop", "mcp_relay_start", "mcp_relay_stats", "dwg_import_local",
                           "dwg_import_cancel", "mcp_relay_respond", "mcp_relay_set_tokens"}) {
    // The empty arguments do not suit most of these commands, which is enough here: an error is an
    // answer too, and the test is about the name being recognised.
    Call call(name, json::object(), &states);
    EXPECT_TRUE(invoke_handler(call.invoke)) << name;
    EXPECT_TRUE(call.sink->wait()) << name << " is answered";
  }
  // Each name is close to a real one: other letter case, a character lost at the front or the end,
  // or extra text behind it. A comparison by prefix or by length alone would let some of them
  // through.
  for (const char* name : {"MCP_RELAY_STOP", "Mcp_relay_stop", "mcp_relay_sto", "cp_relay_stop", "mcp_relay_stopx",
                           "mcp_relay_set_tokens_", "mcp_relay_set_tokens_and_more", "dwg_import_cancel ", "",
                           "dwg_import", "plugin:app|version"}) {
    Call call(name, json::object(), &states);
    EXPECT_FALSE(invoke_handler(call.invoke)) << "'" << name << "'";
    // A false return must leave the resolver unused, so that the caller can still answer the call
    // itself.
    EXPECT_FALSE(call.invoke.resolver.answered()) << "an unknown call is handed back untouched";
  }
}

// The body is the raw JSON text of the answer, so an error string includes its quotation marks.
struct Answer {
  const char* command;
  json args;
  int status;
  std::string body;
};

// Runs the cases in order against one set of states, so an earlier command can affect a later one.
// A case that is not handled or not answered ends the list.
void expect_answers(const std::vector<Answer>& cases) {
  const auto states = registered_states();
  for (const auto& c : cases) {
    Call call(c.command, c.args, &states);
    ASSERT_TRUE(invoke_handler(call.invoke)) << c.command;
    const auto answer = call.sink->wait();
    ASSERT_TRUE(answer) << c.command << " " << c.args.dump();
    EXPECT_EQ(answer->status, c.status) << c.command << " " << c.args.dump();
    EXPECT_EQ(answer->body, c.body) << c.command << " " << c.args.dump();
  }
}

// A complete and well-typed set of limits; the error cases below remove or change one field at a
// time.
const json kLimits = {{"maxBodyBytes", 524288}, {"maxResponseBytes", 2097152}, {"requestTimeoutMs", 100000}, {"maxInflight", 8}};

TEST(DispatcherTest, RelayCommandsWithNoRelayRunning) {
  // Stopping is no error when nothing runs, while the other commands report "not_running". Port
  // 1023 fits the argument type, so the refusal comes from the command itself as "bad_args", not
  // from the argument reader. The last stop shows that the failed start left a state that can
  // still be stopped.
  expect_answers({
      {"mcp_relay_stop", json::object(), 200, "null"},
      {"mcp_relay_stats", json::object(), 400, "\"not_running\""},
      {"mcp_relay_respond", {{"id", 1}, {"status", 200}, {"headers", json::array({{"a", "b"}})}, {"body", ""}}, 400,
       "\"not_running\""},
      {"mcp_relay_set_tokens", {{"digests", json::array()}}, 400, "\"not_running\""},
      {"mcp_relay_start", {{"port", 1023}, {"limits", kLimits}, {"onRequest", "__CHANNEL__:5"}}, 400, "\"bad_args\""},
      {"mcp_relay_stop", json::object(), 200, "null"},
  });
}

TEST(DispatcherTest, ArgumentErrorsNameTheKeyAndTheCommand) {
  const json respond = {{"id", 1}, {"status", 200}, {"headers", json::array()}, {"body", ""}};
  // Takes the base by value, so each case gets its own changed copy and the shared one stays valid
  // for the next.
  auto with = [](json base, const char* key, json value) {
    base[key] = std::move(value);
    return base;
  };
  auto without = [](json base, const char* key) {
    base.erase(key);
    return base;
  };
  const json start = {{"port", 47821}, {"limits", kLimits}, {"onRequest", "__CHANNEL__:5"}};
  // Builds the expected body including its outer quotation marks. The reason is inserted as it is,
  // so quotes inside it must already be escaped the way JSON writes them.
  auto bad = [](const char* key, const char* command, const char* reason) {
    return "\"invalid args `" + std::string(key) + "` for command `" + command + "`: " + reason + "\"";
  };
  // Each case breaks a single argument, so the message has one possible cause. Wrong kind and
  // wrong range read differently: 1.5 for an id is an "invalid type", while -1 is an "invalid
  // value", as is 70000 for a u16, which ends at 65535. Faults inside "limits" are reported under
  // that key and not under the field's own name. The timeout is parsed from the text 1e3 because
  // JSON then keeps it as a floating point number, which is refused although its value is whole.
  expect_answers({
      {"dwg_import_cancel", json::object(), 400, "\"command dwg_import_cancel missing required key job\""},
      {"dwg_import_cancel", {{"job", 5}}, 400, bad("job", "dwg_import_cancel", "invalid type: integer `5`, expected a string")},
      {"mcp_relay_respond", without(respond, "body"), 400, "\"command mcp_relay_respond missing required key body\""},
      {"mcp_relay_respond", with(respond, "status", 70000), 400,
       bad("status", "mcp_relay_respond", "invalid value: integer `70000`, expected u16")},
      {"mcp_relay_respond", with(respond, "id", -1), 400,
       bad("id", "mcp_relay_respond", "invalid value: integer `-1`, expected u64")},
      {"mcp_relay_respond", with(respond, "id", 1.5), 400,
       bad("id", "mcp_relay_respond", "invalid type: floating point `1.5`, expected u64")},
      {"mcp_relay_respond", with(respond, "headers", json::array({json::array({"a", "b", "c"})})), 400,
       bad("headers", "mcp_relay_respond", "invalid length 3, expected a tuple of size 2")},
      {"mcp_relay_respond", with(respond, "headers", json::array({json::array({"a", 1})})), 400,
       bad("headers", "mcp_relay_respond", "invalid type: integer `1`, expected a string")},
      {"mcp_relay_respond", with(respond, "headers", "a: b"), 400,
       bad("headers", "mcp_relay_respond", "invalid type: string \\\"a: b\\\", expected a sequence")},
      {"mcp_relay_set_tokens", {{"digests", json::array({"ab", nullptr})}}, 400,
       bad("digests", "mcp_relay_set_tokens", "invalid type: null, expected a string")},
      {"mcp_relay_start", with(start, "port", 65536), 400,
       bad("port", "mcp_relay_start", "invalid value: integer `65536`, expected u16")},
      {"mcp_relay_start", with(start, "limits", "x"), 400,
       bad("limits", "mcp_relay_start", "invalid type: string \\\"x\\\", expected struct StartLimits")},
      {"mcp_relay_start", with(start, "limits", without(kLimits, "maxInflight")), 400,
       bad("limits", "mcp_relay_start", "missing field `maxInflight`")},
      {"mcp_relay_start", with(start, "limits", with(kLimits, "maxBodyBytes", -4)), 400,
       bad("limits", "mcp_relay_start", "invalid value: integer `-4`, expected usize")},
      {"mcp_relay_start", with(start, "limits", with(kLimits, "requestTimeoutMs", json::parse("1e3"))), 400,
       bad("limits", "mcp_relay_start", "invalid type: floating point `1000`, expected u64")},
      {"mcp_relay_start", with(start, "onRequest", "not a channel"), 400,
       bad("onRequest", "mcp_relay_start", "invalid value: string \\\"not a channel\\\", expected a channel reference")},
      {"mcp_relay_start", with(start, "onRequest", 5), 400,
       bad("onRequest", "mcp_relay_start", "invalid type: integer `5`, expected a channel reference")},
  });
}

TEST(DispatcherTest, RawBodyToAJsonCommandLacksItsKeys) {
  const auto states = registered_states();
  // Raw bytes hold no named arguments, so the command reports its first key as missing and does
  // not complain about the kind of body.
  Call call("dwg_import_cancel", fw::Bytes{1, 2, 3}, &states);
  ASSERT_TRUE(invoke_handler(call.invoke));
  EXPECT_EQ(call.sink->wait()->body, "\"command dwg_import_cancel missing required key job\"");
}

}  // namespace
}  // namespace zunta
