// The relay's rules as plain functions: admission checks, the forwarded headers, the two response
// builders, the channel messages, the counters' JSON and the start limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp_relay/admission.hpp"
#include "mcp_relay/lifecycle.hpp"
#include "mcp_relay/messages.hpp"
#include "mcp_relay/responses.hpp"
#include "support/relay_harness.hpp"

namespace zunta::relay {
namespace {

using json = nlohmann::json;

TEST(RelayRulesTest, HostMustNameALoopbackWithTheRelaysPort) {
  struct Case {
    HeaderPairs headers;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {{{"host", "127.0.0.1:47821"}}, true},
      {{{"host", "localhost:47821"}}, true},
      {{{"host", "LOCALHOST:47821"}}, true},
      {{{"host", "[::1]:47821"}}, true},
      {{{"host", "127.0.0.1:047821"}}, false},  // six digits
      {{{"host", "127.0.0.1:0047821"}}, false},
      {{{"host", "localhost:00080"}}, false},
      {{{"host", "localhost"}}, false},
      {{{"host", "localhost:"}}, false},
      {{{"host", "localhost:47822"}}, false},
      {{{"host", "127.0.0.1:113357"}}, false},  // 47821 + 65536
      {{{"host", "127.0.0.1:47821 "}}, false},
      {{{"host", "127.0.0.2:47821"}}, false},
      {{{"host", "evil.example:47821"}}, false},
      {{{"host", "localhost:4782\x01"}}, false},
      {{{"host", "localhost:47821"}, {"host", "localhost:47821"}}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relay_host_header(c.headers, 47821), c.accepted) << (c.headers.empty() ? "none" : c.headers[0].second);
  }
  EXPECT_TRUE(relay_host_header({{"host", "localhost:08080"}}, 8080)) << "leading zeros within five digits";
}

TEST(RelayRulesTest, BearerTokenShape) {
  const std::string t8(8, 'a'), t200(200, 'Z'), t201(201, 'Z');
  struct Case {
    HeaderPairs headers;
    std::optional<std::string> token;
  };
  const std::vector<Case> cases = {
      {{{"authorization", "Bearer abc-DEF_123"}}, "abc-DEF_123"},
      {{{"authorization", "Bearer " + t8}}, t8},
      {{{"authorization", "Bearer " + t200}}, t200},
      {{{"authorization", "Bearer " + t201}}, std::nullopt},
      {{{"authorization", "Bearer abcdefg"}}, std::nullopt},  // seven
      {{{"authorization", "bearer abcdefgh"}}, std::nullopt},
      {{{"authorization", "BEARER abcdefgh"}}, std::nullopt},
      {{{"authorization", "Bearer  abcdefgh"}}, std::nullopt},
      {{{"authorization", "Bearer abcd.efgh"}}, std::nullopt},
      {{{"authorization", "Bearer abcdéfgh"}}, std::nullopt},
      {{{"authorization", "Basic abcdefgh"}}, std::nullopt},
      {{{"authorization", ""}}, std::nullopt},
      {{{"authorization", "Bearer abcdefgh"}, {"authorization", "Bearer abcdefgh"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relay_bearer_token(c.headers), c.token) << (c.headers.empty() ? "none" : c.headers[0].second);
  }
}

TEST(RelayRulesTest, DigestsAreHexadecimalInEitherCaseAndCompareInFull) {
  const auto lower = relay_parse_token_digest(testsupport::kTokenDigest);
  ASSERT_TRUE(lower);
  std::string upper = testsupport::kTokenDigest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(relay_parse_token_digest(upper), lower);
  EXPECT_EQ(sha256(testsupport::kToken), *lower) << "the published SHA-256 test vector";

  const std::string good = testsupport::kTokenDigest;
  for (const std::string& bad : {good.substr(1), good + "0", "g" + good.substr(1), "\xC3\xA9" + good.substr(2),
                                 " " + good.substr(1), std::string()}) {
    EXPECT_FALSE(relay_parse_token_digest(bad)) << bad;
  }

  Digest other = *lower;
  other[31] ^= 1;
  EXPECT_TRUE(digest_listed(*lower, {other, *lower, other}));
  EXPECT_TRUE(digest_listed(*lower, {*lower, *lower}));
  EXPECT_FALSE(digest_listed(*lower, {other}));
  EXPECT_FALSE(digest_listed(*lower, {}));
}

TEST(RelayRulesTest, OnlyTheMcpPathMatches) {
  for (const char* target : {"/mcp", "http://127.0.0.1:47821/mcp", "http://localhost/mcp"}) {
    EXPECT_TRUE(relay_target_is_mcp(target)) << target;
  }
  for (const char* target : {"/mcp/", "/mcp?x=1", "/MCP", "/", "/mcpx", "//mcp", "mcp", "127.0.0.1:47821", "*",
                             "http://localhost", "http://localhost/mcp?x", "http:///mcp", "://host/mcp", ""}) {
    EXPECT_FALSE(relay_target_is_mcp(target)) << target;
  }
}

TEST(RelayRulesTest, BodyFramingIsALengthOrChunksNeverBoth) {
  using Kind = BodyFraming::Kind;
  struct Case {
    HeaderPairs headers;
    Kind kind;
    std::uint64_t bytes;
  };
  const std::vector<Case> cases = {
      {{}, Kind::none, 0},
      {{{"content-length", "0"}}, Kind::length, 0},
      {{{"content-length", "+12"}}, Kind::length, 12},
      {{{"content-length", "0012"}}, Kind::length, 12},
      {{{"content-length", "18446744073709551615"}}, Kind::length, 18446744073709551615ull},
      {{{"content-length", "18446744073709551616"}}, Kind::invalid, 0},
      {{{"content-length", "5"}, {"content-length", "+5"}}, Kind::length, 5},
      {{{"content-length", "5"}, {"content-length", "6"}}, Kind::invalid, 0},
      {{{"content-length", "5"}, {"content-length", "x"}}, Kind::invalid, 0},
      {{{"content-length", ""}}, Kind::invalid, 0},
      {{{"content-length", "+"}}, Kind::invalid, 0},
      {{{"content-length", "++1"}}, Kind::invalid, 0},
      {{{"content-length", "-1"}}, Kind::invalid, 0},
      {{{"content-length", "1 2"}}, Kind::invalid, 0},
      {{{"content-length", "5, 5"}}, Kind::invalid, 0},
      {{{"content-length", "0x10"}}, Kind::invalid, 0},
      {{{"content-length", "1\x01"}}, Kind::invalid, 0},
      {{{"transfer-encoding", "chunked"}}, Kind::chunked, 0},
      {{{"transfer-encoding", " Chunked "}}, Kind::chunked, 0},
      {{{"transfer-encoding", "gzip, chunked"}}, Kind::invalid, 0},
      {{{"transfer-encoding", "chunked"}, {"transfer-encoding", "chunked"}}, Kind::invalid, 0},
      {{{"transfer-encoding", "identity"}}, Kind::invalid, 0},
      {{{"transfer-encoding", ""}}, Kind::invalid, 0},
      {{{"transfer-encoding", "chunked"}, {"content-length", "5"}}, Kind::invalid, 0},
      {{{"content-length", "5"}, {"transfer-encoding", "chunked"}}, Kind::invalid, 0},
  };
  for (const auto& c : cases) {
    std::string described;
    for (const auto& pair : c.headers) described += pair.first + ": " + pair.second + "; ";
    const auto framing = relay_body_framing(c.headers);
    EXPECT_EQ(framing.kind, c.kind) << described;
    EXPECT_EQ(framing.bytes, c.bytes) << described;
  }
}

TEST(RelayRulesTest, ForwardedHeadersKeepTheMapOrderAndLeaveCredentialsBehind) {
  HeaderPairs headers = {{"x-a", "1"},         {"cookie", "c=1"},     {"x-b", "2"},          {"x-a", "3"},
                        {"authorization", "Bearer t"}, {"host", "h"}, {"origin", "o"},       {"te", "x"},
                        {"expect", "100-continue"},   {"upgrade", "x"}, {"trailer", "x"},    {"connection", "x"},
                        {"keep-alive", "x"},          {"content-length", "1"},               {"transfer-encoding", "x"},
                        {"proxy-authorization", "x"}, {"x-bin", "a\x01"}, {"x-tab", "a\tb"}, {"x-empty", ""},
                        {"x-utf8", "caf\xC3\xA9"}};
  const HeaderPairs expected = {{"x-a", "1"}, {"x-a", "3"}, {"x-b", "2"}, {"x-tab", "a\tb"}, {"x-empty", ""}};
  EXPECT_EQ(relay_forward_headers(headers), expected);

  HeaderPairs many;
  for (int i = 0; i < 70; ++i) {
    many.emplace_back("cookie", "skipped pairs do not count");
    many.emplace_back("x-h" + std::to_string(i), std::to_string(i));
  }
  const auto forwarded = relay_forward_headers(many);
  ASSERT_EQ(forwarded.size(), 64u);
  EXPECT_EQ(forwarded.front(), (std::pair<std::string, std::string>{"x-h0", "0"}));
  EXPECT_EQ(forwarded.back(), (std::pair<std::string, std::string>{"x-h63", "63"}));
  EXPECT_TRUE(relay_forward_headers({}).empty());
}

TEST(RelayRulesTest, Utf8Validation) {
  for (const std::string& good : {std::string(), std::string("plain"), std::string("caf\xC3\xA9"),
                                  std::string("\xE2\x82\xAC"), std::string("\xF0\x9F\x98\x80"),
                                  std::string("\xF4\x8F\xBF\xBF"), std::string("a\0b", 3)}) {
    EXPECT_TRUE(valid_utf8(good)) << good;
  }
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",
                                 "\x80", "ok\xE2\x82"}) {
    EXPECT_FALSE(valid_utf8(bad)) << bad;
  }
}

TEST(RelayRulesTest, OwnAnswersAreSmallJsonWithProtectiveHeaders) {
  const HttpResponse answer = relay_error_response(401, "unauthorized");
  EXPECT_EQ(answer.status, 401);
  EXPECT_EQ(answer.body, R"({"error":"unauthorized"})");
  const HeaderPairs expected = {{"content-type", "application/json"},
                                {"cache-control", "no-store"},
                                {"x-content-type-options", "nosniff"},
                                {"connection", "close"}};
  EXPECT_EQ(answer.headers, expected);
}

TEST(RelayRulesTest, PageRepliesAreCheckedThenFiltered) {
  auto reply = [](std::uint16_t status, HeaderPairs headers, std::string body) {
    return RelayReply{status, std::move(headers), std::move(body)};
  };
  // Size first, then status, then the number of pairs.
  EXPECT_EQ(relay_reply_response(reply(200, {}, "12345"), 5).status, 200);
  EXPECT_EQ(relay_reply_response(reply(200, {}, "12345"), 4).body, R"({"error":"response too large"})");
  EXPECT_EQ(relay_reply_response(reply(100, {}, "12345"), 4).body, R"({"error":"response too large"})");
  for (std::uint16_t status : {0, 100, 199, 1000}) {
    const auto answer = relay_reply_response(reply(status, {}, ""), 10);
    EXPECT_EQ(answer.status, 502) << status;
    EXPECT_EQ(answer.body, R"({"error":"bad reply"})") << status;
  }
  for (std::uint16_t status : {200, 404, 999}) EXPECT_EQ(relay_reply_response(reply(status, {}, ""), 10).status, status);
  EXPECT_EQ(relay_reply_response(reply(200, HeaderPairs(32, {"set-cookie", "x"}), ""), 10).status, 200);
  EXPECT_EQ(relay_reply_response(reply(200, HeaderPairs(33, {"set-cookie", "x"}), ""), 10).body,
            R"({"error":"bad reply"})");

  const HttpResponse relayed = relay_reply_response(
      reply(201,
            {{"Content-Type", "application/json"}, {"X-Mixed-Case", "v"},        {"x-dup", "1"},
             {"Set-Cookie", "a=1"},               {"SET-COOKIE", "b=2"},        {"content-length", "999"},
             {"Access-Control-Allow-Origin", "*"}, {"access-control-anything", "x"}, {"te", "x"},
             {"Upgrade", "x"},                    {"trailer", "x"},             {"Keep-Alive", "x"},
             {"transfer-encoding", "chunked"},    {"proxy-authenticate", "x"},  {"bad name", "x"},
             {"", "x"},                           {"x-newline", "a\nb"},        {"x-del", "a\x7F"},
             {"x-tab", "a\tb"},                   {"x-utf8", "caf\xC3\xA9"},    {"x-dup", "2"},
             {"Cache-Control", "public"},         {"x-content-type-options", "sniff"}, {"Connection", "keep-alive"}},
            "{}"),
      10);
  EXPECT_EQ(relayed.status, 201);
  EXPECT_EQ(relayed.body, "{}");
  const HeaderPairs expected = {{"content-type", "application/json"},
                                {"x-mixed-case", "v"},
                                {"x-dup", "2"},
                                {"x-tab", "a\tb"},
                                {"x-utf8", "caf\xC3\xA9"},
                                {"cache-control", "no-store"},
                                {"x-content-type-options", "nosniff"},
                                {"connection", "close"}};
  EXPECT_EQ(relayed.headers, expected);
}

TEST(RelayRulesTest, ChannelMessagesHaveTheirTypeFirstAndNoWhiteSpace) {
  EXPECT_EQ(relay_message_json(RelayCancelMessage{7}), R"({"type":"cancel","id":7})");
  EXPECT_EQ(relay_message_json(RelayRequestMessage{1, "tok", {}, "a\nb\"c"}),
            R"({"type":"request","id":1,"token":"tok","headers":[],"body":"a\nb\"c"})");
  EXPECT_EQ(relay_message_json(RelayRequestMessage{2, "t", {{"x-b", "1"}, {"a", "2"}}, "caf\xC3\xA9"}),
            "{\"type\":\"request\",\"id\":2,\"token\":\"t\",\"headers\":[[\"x-b\",\"1\"],[\"a\",\"2\"]],\"body\":\"caf\xC3\xA9\"}");
}

TEST(RelayRulesTest, CountersKeepTheirOrder) {
  RelayStats stats;
  stats.cancelled = 12;
  stats.requests = 1;
  EXPECT_EQ(relay_stats_json(stats).dump(),
            R"({"requests":1,"forwarded":0,"rejectedHost":0,"rejectedOrigin":0,"rejectedToken":0,)"
            R"("rejectedMethod":0,"rejectedPath":0,"rejectedSize":0,"rejectedBusy":0,"rejectedBad":0,"timeouts":0,)"
            R"("cancelled":12})");
}

TEST(RelayRulesTest, StartLimitsAreLoweredToTheirCapsAndZeroIsRefused) {
  const RelaySettings settings = relay_settings(4000, {10'000'000, 1, 999'999, 100});
  EXPECT_EQ(settings.max_body_bytes, 1'048'576u);
  EXPECT_EQ(settings.max_response_bytes, 1u);
  EXPECT_EQ(settings.request_timeout, std::chrono::milliseconds(120'000));
  EXPECT_EQ(settings.max_inflight, 16u);
  EXPECT_EQ(settings.listen_port, 4000);
  EXPECT_EQ(settings.header_read_timeout, std::chrono::seconds(10));
  EXPECT_EQ(settings.body_read_timeout, std::chrono::seconds(15));

  const RelaySettings page = relay_settings(47821, {524'288, 2'097'152, 100'000, 8});
  EXPECT_EQ(page.max_body_bytes, 524'288u);
  EXPECT_EQ(page.max_response_bytes, 2'097'152u);
  EXPECT_EQ(page.request_timeout, std::chrono::milliseconds(100'000));
  EXPECT_EQ(page.max_inflight, 8u);

  EXPECT_TRUE(relay_start_allowed(1024, {1, 1, 1, 1}));
  EXPECT_FALSE(relay_start_allowed(1023, {1, 1, 1, 1}));
  EXPECT_FALSE(relay_start_allowed(0, {1, 1, 1, 1}));
  EXPECT_FALSE(relay_start_allowed(1024, {0, 1, 1, 1}));
  EXPECT_FALSE(relay_start_allowed(1024, {1, 0, 1, 1}));
  EXPECT_FALSE(relay_start_allowed(1024, {1, 1, 0, 1}));
  EXPECT_FALSE(relay_start_allowed(1024, {1, 1, 1, 0}));
}

}  // namespace
}  // namespace zunta::relay
