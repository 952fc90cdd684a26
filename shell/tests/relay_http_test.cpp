// The relay as agents meet it: real HTTP clients on loopback against a relay whose page side is a
// test channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/relay_fixture.hpp"

namespace zunta::relay {
namespace {

using namespace std::chrono_literals;
using testsupport::agent_headers;
using testsupport::round_trip;
using testsupport::http_request;
using testsupport::HttpReply;
using testsupport::kToken;
using testsupport::RawClient;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// An answer the relay made itself: the status, {"error": text}, and the headers it always sets.
void expect_own_answer(const HttpReply& reply, unsigned status, const std::string& text) {
  // A failed assertion in a helper ends only the helper, so the test that called it goes on to its
  // next step.
  ASSERT_TRUE(reply.answered) << "no answer for " << text;
  EXPECT_EQ(reply.status, status) << text;
  // The text is pasted in unescaped, so it must hold no quotes or backslashes.
  EXPECT_EQ(reply.body, R"({"error":")" + text + R"("})");
  EXPECT_EQ(reply.header("content-type"), "application/json") << text;
  EXPECT_EQ(reply.header("cache-control"), "no-store") << text;
  EXPECT_EQ(reply.header("x-content-type-options"), "nosniff") << text;
  EXPECT_EQ(reply.header("connection"), "close") << text;
  EXPECT_TRUE(reply.header("date")) << text;
  EXPECT_EQ(reply.header("content-length"), std::to_string(reply.body.size())) << text;
  std::vector<std::string> names;
  for (const auto& pair : reply.headers) names.push_back(pair.first);
  // The six headers checked above are the base. A 401 adds www-authenticate and a 405 adds allow,
  // which makes seven; any further header fails the count.
  const std::size_t extra = (status == 401 || status == 405) ? 1 : 0;
  EXPECT_EQ(names.size(), 6 + extra) << text << ": only its own headers, the date and the length";
}

class RelayHttpTest : public testsupport::RelayFixture {
 protected:
  // Only builds the text of a request and sends nothing. The extra lines follow the standard agent
  // headers, so a test can add to a request that would be accepted as it is.
  std::string post(std::uint16_t port, const std::string& body = "{}", std::vector<std::string> extra = {}) {
    auto lines = agent_headers(port);
    lines.insert(lines.end(), extra.begin(), extra.end());
    return http_request("POST", "/mcp", lines, body);
  }
};

// The checks run in the order host, origin, token, path, method and then the body. Cases with
// several faults prove it: "origin before token" has no token and a wrong path too, yet it gets
// the answer for its origin. Moving a check would change the status, the text and the counter of
// such a case.
TEST_F(RelayHttpTest, EveryRefusalInTheOrderOfTheChecks) {
  const std::uint16_t port = start(limits(1024));
  const std::string p = std::to_string(port);
  const std::string host = "Host: 127.0.0.1:" + p;
  const std::string bearer = std::string("Authorization: Bearer ") + kToken;
  struct Case {
    std::string name;
    std::string request;
    unsigned status;
    std::string text;
    std::string counter;
  };
  // The limit is 1024 bytes, so a declared length of 1025 is refused without any body being sent.
  // Chunks declare no total: 258 is hexadecimal for 600, so each of the two chunks would fit, but
  // together they make 1200 and the limit has to be applied to the running sum.
  const std::vector<Case> cases = {
      {"no host", http_request("POST", "/mcp", {bearer}, "{}"), 403, "forbidden host", "rejectedHost"},
      {"other port", http_request("POST", "/mcp", {"Host: localhost:1", bearer}, "{}"), 403, "forbidden host", "rejectedHost"},
      {"no port", http_request("POST", "/mcp", {"Host: localhost", bearer}, "{}"), 403, "forbidden host", "rejectedHost"},
      {"two hosts", http_request("POST", "/mcp", {host, host, bearer}, "{}"), 403, "forbidden host", "rejectedHost"},
      {"other name", http_request("POST", "/mcp", {"Host: zunta.example:" + p, bearer}, "{}"), 403, "forbidden host",
       "rejectedHost"},
      {"empty origin", http_request("POST", "/mcp", {host, bearer, "Origin:"}, "{}"), 403, "forbidden origin",
       "rejectedOrigin"},
      {"origin before token", http_request("GET", "/x", {host, "Origin: http://localhost"}), 403, "forbidden origin",
       "rejectedOrigin"},
      {"no token", http_request("POST", "/mcp", {host}, "{}"), 401, "unauthorized", "rejectedToken"},
      {"lower-case scheme", http_request("POST", "/mcp", {host, std::string("Authorization: bearer ") + kToken}, "{}"),
       401, "unauthorized", "rejectedToken"},
      {"unknown token", http_request("POST", "/mcp", {host, "Authorization: Bearer some-other-token"}, "{}"), 401,
       "unauthorized", "rejectedToken"},
      {"two tokens", http_request("POST", "/mcp", {host, bearer, bearer}, "{}"), 401, "unauthorized", "rejectedToken"},
      {"token before path", http_request("GET", "/elsewhere", {host}), 401, "unauthorized", "rejectedToken"},
      {"other path", http_request("GET", "/elsewhere", {host, bearer}), 404, "not found", "rejectedPath"},
      {"query", http_request("POST", "/mcp?x=1", {host, bearer}, "{}"), 404, "not found", "rejectedPath"},
      {"trailing slash", http_request("POST", "/mcp/", {host, bearer}, "{}"), 404, "not found", "rejectedPath"},
      {"capitals in the host", http_request("GET", "/mcp", {"Host: LOCALHOST:" + p, bearer}), 405,
       "method not allowed", "rejectedMethod"},
      {"declared too large", http_request("POST", "/mcp", {host, bearer, "Content-Length: 1025"}), 413,
       "payload too large", "rejectedSize"},
      {"chunks too large",
       http_request("POST", "/mcp", {host, bearer, "Transfer-Encoding: chunked"},
                    "258\r\n" + std::string(600, 'a') + "\r\n258\r\n" + std::string(600, 'b') + "\r\n0\r\n\r\n"),
       413, "payload too large", "rejectedSize"},
      {"broken chunks", http_request("POST", "/mcp", {host, bearer, "Transfer-Encoding: chunked"}, "zz\r\n\r\n"), 400,
       "bad request", "rejectedBad"},
      {"not UTF-8", http_request("POST", "/mcp", {host, bearer}, "{\"a\":\"\xC3\x28\"}"), 400, "bad request",
       "rejectedBad"},
  };
  // Filled from the table while the cases run, so a new case needs no change to the counter checks
  // below.
  std::map<std::string, unsigned> expected_counts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = round_trip(port, c.request);
    expect_own_answer(reply, c.status, c.text);
    if (c.status == 401) {
      EXPECT_EQ(reply.header("www-authenticate"), "Bearer realm=\"zunta-mcp\"");
    }
    if (c.status == 405) {
      EXPECT_EQ(reply.header("allow"), "POST");
    }
    ++expected_counts[c.counter];
  }
  const json counters = stats();
  // Each case counts as one request, whichever check refused it.
  EXPECT_EQ(counters["requests"], cases.size());
  EXPECT_EQ(counters["forwarded"], 0);
  for (const auto& [counter, count] : expected_counts) EXPECT_EQ(counters[counter], count) << counter;
  EXPECT_TRUE(page_->messages().empty()) << "nothing refused reaches the page";
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, FramingIsReadByTheRelayAndOddFramingAnswered400) {
  const std::uint16_t port = start(limits(1024));
  answer_at_once(200, "fine");
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port);
  const std::string bearer = std::string("Authorization: Bearer ") + kToken;
  // Exactly 12 bytes long, which is c in hexadecimal, so the lengths and the chunk size in the
  // table fit it.
  const std::string twelve = R"({"x":"1234"})";
  struct Case {
    std::string name;
    std::vector<std::string> framing;
    std::string body;
    unsigned status;
    // Only the last case turns this off. Its length is malformed as well, and the 401 it gets
    // shows that the token is checked before the framing.
    bool with_token = true;
  };
  // Lengths are compared as numbers, so "12" and "0012" agree and "+12" is taken. Where two
  // readings of the body's end would be possible, as with unequal lengths or a length next to
  // chunks, the request is refused and neither reading is chosen. The number with 21 digits does
  // not fit in 64 bits.
  const std::vector<Case> cases = {
      {"a leading plus", {"Content-Length: +12"}, twelve, 200},
      {"the same length twice", {"Content-Length: 12", "content-length: 0012"}, twelve, 200},
      {"chunks", {"Transfer-Encoding: chunked"}, "c\r\n" + twelve + "\r\n0\r\n\r\n", 200},
      {"a trailing letter", {"Content-Length: 12x"}, twelve, 400},
      {"an empty length", {"Content-Length:"}, twelve, 400},
      {"21 digits", {"Content-Length: 123456789012345678901"}, twelve, 400},
      {"two lengths", {"Content-Length: 12", "Content-Length: 13"}, twelve, 400},
      {"a length and chunks", {"Content-Length: 12", "Transfer-Encoding: chunked"}, twelve, 400},
      {"chunks twice", {"Transfer-Encoding: chunked", "Transfer-Encoding: chunked"}, "0\r\n\r\n", 400},
      {"another coding", {"Transfer-Encoding: gzip, chunked"}, "0\r\n\r\n", 400},
      {"a folded length", {"Content-Length: 1", " 2"}, twelve, 400},
      {"a bad length without a token", {"Content-Length: 12x"}, twelve, 401, false},
  };
  std::size_t answered = 0, refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {host};
    if (c.with_token) lines.push_back(bearer);
    lines.insert(lines.end(), c.framing.begin(), c.framing.end());
    const HttpReply reply = round_trip(port, http_request("POST", "/mcp", lines, c.body));
    if (c.status == 200) {
      ASSERT_TRUE(reply.answered);
      EXPECT_EQ(reply.status, 200u);
      EXPECT_EQ(reply.body, "fine");
      // The raised count is also the number of messages to wait for, so the last message read next
      // belongs to this case and not to an earlier one.
      ASSERT_TRUE(page_->wait_for("request", ++answered));
      // The page gets the same 12 bytes whichever framing carried them, so chunk sizes never show
      // up in the body.
      EXPECT_EQ(page_->messages().back()["body"], twelve);
    } else {
      expect_own_answer(reply, c.status, c.status == 400 ? "bad request" : "unauthorized");
      // The case without a token is left out here, as it adds to rejectedToken and not to
      // rejectedBad.
      if (c.status == 400) ++refused;
    }
  }
  const json counters = stats();
  EXPECT_EQ(counters["requests"], cases.size());
  EXPECT_EQ(counters["forwarded"], answered);
  EXPECT_EQ(counters["rejectedBad"], refused);
  EXPECT_EQ(counters["rejectedToken"], 1);
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, RefusesEveryTokenUntilThePageSendsDigests) {
  // The false starts the relay with no digests set, and until some arrive even the right token is
  // refused.
  const std::uint16_t port = start(limits(), false);
  const std::string probe = http_request("GET", "/mcp", agent_headers(port));
  expect_own_answer(round_trip(port, probe), 401, "unauthorized");
  // An empty list is a valid message, but it must not be taken to mean that no token is needed.
  set_tokens(json::array());
  expect_own_answer(round_trip(port, probe), 401, "unauthorized");
  set_tokens({testsupport::kTokenDigest});
  // The probe is a GET. Being refused for its method proves that its token was accepted, because
  // the method is checked after the token.
  expect_own_answer(round_trip(port, probe), 405, "method not allowed");
}

// Follows one request all the way: the agent's headers are filtered and passed to the page, the
// page's reply is filtered and written back, and a second reply to the same id is turned down. A
// raw client is used so that the test can act between the request and its answer.
TEST_F(RelayHttpTest, ForwardsTheRequestAndRelaysTheFilteredReply) {
  const std::uint16_t port = start(limits(4096));
  std::vector<std::string> extra = {"Cookie: session=secret", "X-Trace: abc",     "X-Multi: 1",
                                    "Content-Type: application/json", "X-Multi: 2", "Proxy-Authorization: x"};
  // Four of the lines above may pass, the trace, the two x-multi values and the content type. With
  // these 70 that makes 74, more than the 64 that are forwarded.
  for (int i = 0; i < 70; ++i) extra.push_back("X-H" + std::to_string(i) + ": " + std::to_string(i));
  RawClient agent(port);
  ASSERT_TRUE(agent.send(post(port, "{\"line\":1}\n{\"caf\xC3\xA9\":2}", extra)));
  ASSERT_TRUE(page_->wait_for("request", 1));

  const std::string text = page_->texts().at(0);
  // Compares the start of the raw text, since a parsed object would not show the order of the
  // keys. The token is in the message as the agent sent it, so the page can tell agents apart.
  EXPECT_EQ(text.rfind(std::string(R"({"type":"request","id":1,"token":")") + kToken + R"(","headers":[["x-trace","abc"],)", 0), 0u)
      << text;
  const json message = page_->messages().at(0);
  EXPECT_EQ(message["body"], "{\"line\":1}\n{\"caf\xC3\xA9\":2}");
  const json& headers = message["headers"];
  ASSERT_EQ(headers.size(), 64u);
  EXPECT_EQ(headers[1], json::array({"x-multi", "1"}));
  EXPECT_EQ(headers[2], json::array({"x-multi", "2"})) << "values of one name stay together";
  EXPECT_EQ(headers[3], json::array({"content-type", "application/json"}));
  // The cut drops the end of the list: after the 4 headers before them there is room for 60
  // numbered ones, 0 to 59.
  EXPECT_EQ(headers[63], json::array({"x-h59", "59"}));
  for (const auto& pair : headers) {
    for (const char* hidden : {"cookie", "authorization", "host", "origin", "content-length", "proxy-authorization"}) {
      EXPECT_NE(pair[0], hidden);
    }
  }

  // A mix of headers that pass and headers that must not. Cookies, the length, the access-control
  // lines, a name with a space and a value with a line break are dropped, whatever their letter
  // case. Cache-Control and X-Content-Type-Options give way to the relay's own values, and of the
  // two X-Dup lines the last one wins.
  const json reply_headers = json::array({
      json::array({"Content-Type", "application/json"}), json::array({"X-Dup", "1"}),
      json::array({"Set-Cookie", "a=1"}),                json::array({"set-cookie", "b=2"}),
      json::array({"Content-Length", "1"}),              json::array({"Access-Control-Allow-Origin", "*"}),
      json::array({"ACCESS-CONTROL-MAX-AGE", "5"}),      json::array({"Cache-Control", "public"}),
      json::array({"X-Content-Type-Options", "sniff"}),  json::array({"bad name", "x"}),
      json::array({"x-newline", "a\nb"}),                json::array({"X-Dup", "2"}),
  });
  const auto answered = respond(1, 201, reply_headers, "{\"ok\":true}");
  EXPECT_TRUE(answered.ok);
  // A successful respond command has nothing to report, so its value is null.
  EXPECT_EQ(answered.value, nullptr);
  const HttpReply reply = agent.read_reply();
  ASSERT_TRUE(reply.answered);
  EXPECT_EQ(reply.status, 201);
  EXPECT_EQ(reply.body, "{\"ok\":true}");
  EXPECT_EQ(reply.header("content-type"), "application/json");
  EXPECT_EQ(reply.header("x-dup"), "2");
  EXPECT_EQ(reply.header("cache-control"), "no-store");
  EXPECT_EQ(reply.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(reply.header("connection"), "close");
  // Counted from the body actually sent, 11 bytes; the page's claim of 1 would have cut it short.
  EXPECT_EQ(reply.header("content-length"), "11");
  EXPECT_TRUE(reply.header("date"));
  std::vector<std::string> names;
  for (const auto& pair : reply.headers) names.push_back(pair.first);
  EXPECT_EQ(names, (std::vector<std::string>{"content-type", "x-dup", "cache-control", "x-content-type-options",
                                             "connection", "date", "Content-Length"}))
      << "lower-case names as the relay sets them, then the framing";

  // The first answer used up the id, so a repeat finds no waiting request and cannot reach an
  // agent.
  const auto again = respond(1, 200, json::array(), "");
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.value, "unknown_request") << "one answer per request";

  // From here the page side answers by itself, which lets round_trip block until the reply is in.
  answer_at_once();
  EXPECT_EQ(round_trip(port, post(port)).status, 200u);
  EXPECT_EQ(page_->ids("request"), (std::vector<std::uint64_t>{1, 2}));
  // An answered request sends no cancel, although its connection is closed right afterwards.
  EXPECT_TRUE(page_->ids("cancel").empty());
  EXPECT_EQ(stats()["forwarded"], 2);
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, RepliesAreCheckedWhenTheyAreWritten) {
  // The second limit is the largest reply body, 16 bytes: the first case just fits and the next is
  // one byte over.
  const std::uint16_t port = start(limits(1024, 16));
  struct Case {
    unsigned status;
    json headers;
    std::string body;
    unsigned agent_status;
    std::string agent_body;
  };
  json many = json::array();
  for (int i = 0; i < 33; ++i) many.push_back(json::array({"x-" + std::to_string(i), "v"}));
  // 99 and 1000 lie just outside the accepted statuses, while 999 passes. More than the allowed
  // number of headers spoils the whole reply instead of being trimmed, unlike on the way to the
  // page. With 204 the body is dropped, since such a reply may not carry one.
  const std::vector<Case> cases = {
      {200, json::array(), std::string(16, 'x'), 200, std::string(16, 'x')},
      {200, json::array(), std::string(17, 'x'), 502, R"({"error":"response too large"})"},
      {99, json::array(), "", 502, R"({"error":"bad reply"})"},
      {1000, json::array(), "", 502, R"({"error":"bad reply"})"},
      {999, json::array(), "", 999, ""},
      {200, many, "", 502, R"({"error":"bad reply"})"},
      {204, json::array(), "dropped", 204, ""},
  };
  std::uint64_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    RawClient agent(port);
    ASSERT_TRUE(agent.send(post(port)));
    // Ids count up from 1 with each forwarded request, so one number serves as the count to wait
    // for and as the id to answer.
    ASSERT_TRUE(page_->wait_for("request", ++id));
    // The command succeeds even for a reply that cannot be used. The fault is found when the reply
    // is written, so it is the agent that learns of it, as a 502.
    const auto answered = respond(id, c.status, c.headers, c.body);
    EXPECT_TRUE(answered.ok) << "the command checks nothing: " << answered.value.dump();
    const HttpReply reply = agent.read_reply();
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.status, c.agent_status);
    EXPECT_EQ(reply.body, c.agent_body);
  }
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, AnArgumentErrorLeavesTheRequestWaiting) {
  const std::uint16_t port = start();
  RawClient agent(port);
  ASSERT_TRUE(agent.send(post(port)));
  ASSERT_TRUE(page_->wait_for("request", 1));
  // 70000 is above 65535 and does not fit the argument's type, so the command fails before it
  // looks for the request. The 1000 in the test above does fit, which is why it gets as far as the
  // writing step.
  const auto refused = respond(1, 70000, json::array(), "");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "invalid args `status` for command `mcp_relay_respond`: invalid value: integer `70000`, expected u16");
  // Silence here means neither an answer nor a close: the failed command has not used up the
  // request, and the same id can be answered below.
  EXPECT_TRUE(agent.quiet_for(200ms));
  EXPECT_TRUE(respond(1, 200, json::array(), "late").ok);
  EXPECT_EQ(agent.read_reply().body, "late");
}

TEST_F(RelayHttpTest, BusyWhileEveryInflightPermitIsHeld) {
  // The arguments are the body limit, the reply limit, the time the page has in milliseconds, and
  // the number of requests in flight. A minute is long enough that the two held requests do not
  // time out while the test works.
  const std::uint16_t port = start(limits(1024, 4096, 60'000, 2));
  RawClient first(port), second(port);
  ASSERT_TRUE(first.send(post(port)));
  ASSERT_TRUE(second.send(post(port)));
  ASSERT_TRUE(page_->wait_for("request", 2));

  const auto started = Clock::now();
  expect_own_answer(round_trip(port, post(port)), 503, "busy");
  EXPECT_LT(Clock::now() - started, 5s) << "refused at once, not after waiting for a permit";

  // Taken by order of arrival at the page. Which of the two clients this is cannot be known, since
  // they connect side by side.
  const std::uint64_t first_id = page_->ids("request").at(0);
  ASSERT_TRUE(respond(first_id, 200, json::array(), "done").ok);
  answer_at_once();
  // The permit comes back as the first request's handler ends, just after its answer is written.
  HttpReply third;
  // Tries again for as long as the relay is still busy. Each such try adds to rejectedBusy, so the
  // check at the end asks for at least 1 and not for an exact number.
  for (const auto until = Clock::now() + 10s; Clock::now() < until;) {
    third = round_trip(port, post(port));
    if (third.status != 503) break;
  }
  EXPECT_EQ(third.status, 200u);
  // Later requests are added behind it, so index 1 is still the other request that was held from
  // the start.
  const std::uint64_t second_id = page_->ids("request").at(1);
  ASSERT_TRUE(respond(second_id, 200, json::array(), "also").ok);
  std::vector<std::string> bodies = {first.read_reply().body, second.read_reply().body};
  // Sorted because either client may have received either answer.
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(bodies, (std::vector<std::string>{"also", "done"}));
  EXPECT_GE(stats()["rejectedBusy"], 1);
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, PageTooSlowGets504AndACancel) {
  // Gives the page 300 ms and starts no automatic answer, so the time always runs out.
  const std::uint16_t port = start(limits(1024, 4096, 300));
  const auto started = Clock::now();
  expect_own_answer(round_trip(port, post(port)), 504, "timeout");
  // The bound is a little under 300 ms to leave room for timer rounding; it only has to show that
  // the relay did wait.
  EXPECT_GE(Clock::now() - started, 250ms);
  // The cancel tells the page to stop working on a request whose agent already has its answer.
  ASSERT_TRUE(page_->wait_for("cancel", 1));
  EXPECT_EQ(page_->ids("request"), page_->ids("cancel"));
  EXPECT_EQ(page_->texts().back(), R"({"type":"cancel","id":1})");
  const json counters = stats();
  EXPECT_EQ(counters["timeouts"], 1);
  // A time-out counts both as a time-out and as a cancel, and the request stays counted as
  // forwarded.
  EXPECT_EQ(counters["cancelled"], 1);
  EXPECT_EQ(counters["forwarded"], 1);
  // The id is dropped when the time runs out, so a page that answers late is told so and the agent
  // gets nothing more.
  const auto late = respond(1, 200, json::array(), "");
  EXPECT_EQ(late.value, "unknown_request");
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, AnAgentThatHangsUpWhileWaitingIsCancelledOnce) {
  const std::uint16_t port = start();
  struct Case {
    const char* name;
    bool half_close;
  };
  std::uint64_t id = 0;
  // A client that closes only its sending side could still read an answer, but the relay takes the
  // end of its input as hanging up and treats both cases alike.
  for (const Case c : {Case{"close", false}, Case{"half-close", true}}) {
    SCOPED_TRACE(c.name);
    RawClient agent(port);
    ASSERT_TRUE(agent.send(post(port)));
    ASSERT_TRUE(page_->wait_for("request", ++id));
    if (c.half_close) {
      agent.shutdown_write();
      EXPECT_EQ(agent.read_until_closed(10s), "") << "closed without an answer";
    } else {
      agent.close();
    }
    ASSERT_TRUE(page_->wait_for("cancel", id));
    // Each round leaves one more cancel, so the last one has to carry the id of this round.
    EXPECT_EQ(page_->ids("cancel").back(), id);
    EXPECT_EQ(respond(id, 200, json::array(), "").value, "unknown_request");
  }
  // A second cancel for the same request would come late if at all, so it gets a moment to appear
  // before they are counted.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(page_->ids("cancel").size(), 2u) << "one cancel per request";
  const json counters = stats();
  EXPECT_EQ(counters["cancelled"], 2);
  // Hanging up is kept apart from the page being slow, although both end in a cancel.
  EXPECT_EQ(counters["timeouts"], 0);
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, AGoneChannelAnswers503AndForwardsNothing) {
  const std::uint16_t port = start();
  page_->set_gone(true);
  // Posting to the page fails at once, so the agent gets its 503 now and does not wait for the
  // time-out.
  expect_own_answer(round_trip(port, post(port)), 503, "unavailable");
  const json counters = stats();
  EXPECT_EQ(counters["forwarded"], 0);
  // The request counts as cancelled although it never counted as forwarded, because the page never
  // received it.
  EXPECT_EQ(counters["cancelled"], 1);
  expect_counters_add_up(1);
  page_->set_gone(false);
  // Looked at once the channel is back: neither the request nor a cancel for it was kept and
  // delivered later.
  EXPECT_TRUE(page_->messages().empty());
}

TEST_F(RelayHttpTest, TheThirtyThirdConnectionIsClosedAtOnce) {
  const std::uint16_t port = start();
  std::vector<std::unique_ptr<RawClient>> open;
  // Fills every slot with clients that connect and send nothing, as an idle connection takes a
  // slot too.
  for (int i = 0; i < 32; ++i) {
    open.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(open.back()->connected());
  }
  RawClient extra(port);
  const auto started = Clock::now();
  EXPECT_EQ(extra.read_until_closed(5s), "") << "closed without an answer";
  EXPECT_LT(Clock::now() - started, 5s);
  // Samples the first, a middle and the last one, to show that the extra client did not push out
  // an older connection.
  for (int i : {0, 15, 31}) EXPECT_TRUE(open[i]->quiet_for(200ms)) << "connection " << i << " stays open";

  open.front()->close();
  HttpReply served;
  // The relay notices the closed client in its own time. Until then new connections are turned
  // away without an answer, so the loop tries again; those tries are not counted, which is why a
  // single request is expected below.
  for (const auto until = Clock::now() + 10s; Clock::now() < until && !served.answered;) {
    served = round_trip(port, http_request("GET", "/mcp", agent_headers(port)), 2s);
  }
  EXPECT_EQ(served.status, 405u) << "a closed connection's slot serves again";
  EXPECT_EQ(stats()["requests"], 1) << "turned-away connections are not counted";
}

TEST_F(RelayHttpTest, IdleAndHalfSentHeadsAreClosedAfterTheHeaderTimeOut) {
  RelaySettings settings;
  settings.header_read_timeout = 500ms;
  const std::uint16_t port = start_with(settings);
  std::vector<std::unique_ptr<RawClient>> open;
  const auto started = Clock::now();
  for (int i = 0; i < 32; ++i) {
    open.push_back(std::make_unique<RawClient>(port));
    // Every second client sends a head without the blank line that ends it. Both kinds must be
    // closed, so sending a few bytes does not win a client more time.
    if (i % 2) open.back()->send("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n");
  }
  for (auto& client : open) EXPECT_EQ(client->read_until_closed(20s), "") << "closed without an answer";
  // Slightly below the 500 ms set above, to allow for timer rounding. It shows that the clients
  // were closed by the time-out and not straight away.
  EXPECT_GE(Clock::now() - started, 450ms);
  const HttpReply served = round_trip(port, http_request("GET", "/mcp", agent_headers(port)));
  EXPECT_EQ(served.status, 405u) << "every slot is free again";
  EXPECT_EQ(stats()["requests"], 1);
}

TEST_F(RelayHttpTest, ABodyThatArrivesTooSlowlyIsRefused) {
  RelaySettings settings;
  settings.body_read_timeout = 500ms;
  const std::uint16_t port = start_with(settings);
  RawClient agent(port);
  const auto started = Clock::now();
  // The head is whole and announces 10 bytes, but the last 7 are cut off, so the relay waits for a
  // body of which only 3 bytes arrive.
  ASSERT_TRUE(agent.send(post(port, "0123456789").substr(0, post(port, "0123456789").size() - 7)));
  expect_own_answer(agent.read_reply(), 400, "bad request");
  EXPECT_GE(Clock::now() - started, 450ms);
  EXPECT_EQ(stats()["rejectedBad"], 1);
  expect_counters_add_up();
}

TEST_F(RelayHttpTest, HeadsLargerThanTheReadBufferNeverReachTheHandler) {
  const std::uint16_t port = start();
  // 40,000 bytes in one header are more than the 32,768 that a head may take, while the 30,000
  // below leave room for the other lines.
  const std::string big = http_request("GET", "/mcp", {"Host: 127.0.0.1:" + std::to_string(port), "X-Big: " + std::string(40'000, 'a')});
  const HttpReply refused = round_trip(port, big);
  EXPECT_FALSE(refused.answered) << refused.raw.substr(0, 200);
  const std::string fits =
      http_request("GET", "/mcp", {"Host: 127.0.0.1:" + std::to_string(port), "X-Big: " + std::string(30'000, 'a')});
  // Neither request has a token, so the 401 shows that this head was read in full and went through
  // the checks.
  EXPECT_EQ(round_trip(port, fits).status, 401u) << "heads up to 32 KiB are read";
  EXPECT_EQ(stats()["requests"], 1);
}

TEST_F(RelayHttpTest, OneRequestPerConnection) {
  const std::uint16_t port = start();
  const std::string get = http_request("GET", "/mcp", agent_headers(port));
  // Both requests go out in one piece, so the second is already waiting when the first is
  // answered; it must be neither answered nor counted.
  const HttpReply reply = round_trip(port, get + get);
  EXPECT_EQ(reply.status, 405u);
  // The search starts at 1 to step over the status line at the very start, so it finds only a
  // second one.
  EXPECT_EQ(reply.raw.find("HTTP/1.1", 1), std::string::npos) << "a single answer, then the close";
  EXPECT_EQ(stats()["requests"], 1);
}

TEST_F(RelayHttpTest, AnExpectingClientIsToldToContinue) {
  const std::uint16_t port = start();
  answer_at_once(200, "fine");
  const std::string request = post(port, "{\"a\":1}", {"Expect: 100-continue"});
  // The 4 takes in the blank line, so the first part is exactly the head and the body can be held
  // back.
  const std::size_t head = request.find("\r\n\r\n") + 4;
  RawClient agent(port);
  ASSERT_TRUE(agent.send(request.substr(0, head)));
  // Nothing of the body has been sent yet, so this interim answer can only come from reading the
  // head. A relay that waited in silence would leave such a client stuck until one side gave up.
  EXPECT_EQ(agent.read_some(10s), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(agent.send(request.substr(head)));
  const HttpReply reply = agent.read_reply();
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "fine");
  EXPECT_EQ(page_->messages().at(0)["body"], "{\"a\":1}");
}

TEST_F(RelayHttpTest, ARefusedClientThatIsStillSendingIsNotReset) {
  // Closing with request bytes unread would reset the connection: a client still uploading gets a
  // send failure instead of the answer. The relay keeps reading for a while after answering.
  const std::uint16_t port = start(limits(1024));
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port);
  // 256 KiB is far over the limit of 1024 and equals the 16 pieces of 16 KiB sent below, so the
  // client keeps exactly to the length it announced.
  const std::string length = "Content-Length: " + std::to_string(256 * 1024);
  struct Case {
    std::string name;
    std::string head;
    std::string status_line;
  };
  const std::vector<Case> cases = {
      {"unknown token", http_request("POST", "/mcp", {host, "Authorization: Bearer wrong-token", length}),
       "HTTP/1.1 401"},
      {"declared too large", http_request("POST", "/mcp", {host, std::string("Authorization: Bearer ") + kToken, length}),
       "HTTP/1.1 413"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawClient agent(port);
    ASSERT_TRUE(agent.send(c.head));
    // Twelve characters cover the version and the status, such as "HTTP/1.1 401". Nothing has been
    // sent after the head, so the relay decided on the head alone.
    EXPECT_EQ(agent.read_some(10s).substr(0, 12), c.status_line) << "answered before the body";
    bool sent = true;
    for (int i = 0; i < 16 && sent; ++i) {
      sent = agent.send(std::string(16 * 1024, 'x'));
      // A reset shows up only on a later send, so the short pauses give one time to arrive while
      // there are still pieces to go.
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(sent) << "the connection was reset while the client was sending";
    // Ends the client's side, after which the relay has nothing more to read and is expected to
    // close within the 5 seconds.
    agent.shutdown_write();
    EXPECT_TRUE(agent.read_until_closed(5s)) << "then closed";
  }
}

}  // namespace
}  // namespace zunta::relay
