// The realtime wire form: frames in (vsn 1 objects, vsn 2 arrays, binary kind 3), frames out, the
// join configuration and the bindings we serve or refuse.
#include <gtest/gtest.h>

#include "realtime/protocol.hpp"

namespace zunta::backend::realtime {
namespace {

using nlohmann::json;

std::string kind3(const std::string& jr, const std::string& ref, const std::string& topic, const std::string& event,
                  const std::string& meta, unsigned encoding, const std::string& payload) {
  std::string out{static_cast<char>(3),
                  static_cast<char>(jr.size()),
                  static_cast<char>(ref.size()),
                  static_cast<char>(topic.size()),
                  static_cast<char>(event.size()),
                  static_cast<char>(meta.size()),
                  static_cast<char>(encoding)};
  return out + jr + ref + topic + event + meta + payload;
}

TEST(RealtimeProtocol, DecodesBothVersionsAndTheirBroadcasts) {
  const auto v2 = decode_text(R"(["1","2","realtime:t","broadcast",{"type":"broadcast","event":"e","payload":{"a":1}}])", Vsn::v2, 64);
  ASSERT_EQ(v2.fault, Fault::none);
  EXPECT_EQ(v2.message.join_ref, "1");
  EXPECT_EQ(v2.message.ref, "2");
  ASSERT_TRUE(v2.message.broadcast);
  EXPECT_EQ(v2.message.broadcast->event, "e");
  EXPECT_EQ(v2.message.broadcast->payload, R"({"a":1})");

  const auto v1 = decode_text(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"8","join_ref":null})", Vsn::v1, 64);
  ASSERT_EQ(v1.fault, Fault::none);
  EXPECT_FALSE(v1.message.join_ref);
  EXPECT_EQ(v1.message.event, "heartbeat");

  const auto binary = decode_binary(kind3("1", "7", "realtime:t", "cursor", "", 1, R"({"x":1})"), Vsn::v2, 64);
  ASSERT_EQ(binary.fault, Fault::none);
  EXPECT_EQ(binary.message.topic, "realtime:t");
  EXPECT_EQ(binary.message.ref, "7");
  EXPECT_EQ(binary.message.broadcast->payload, R"({"x":1})");
  const auto raw = decode_binary(kind3("", "", "realtime:t", "blob", "", 0, std::string("\0\xff", 2)), Vsn::v2, 64);
  ASSERT_EQ(raw.fault, Fault::none);
  EXPECT_FALSE(raw.message.broadcast->payload_is_json);
  EXPECT_FALSE(raw.message.join_ref);
}

TEST(RealtimeProtocol, RefusesWhatIsNoFrame) {
  struct Case {
    const char* label;
    Decoded decoded;
    Fault fault;
  };
  const Case cases[] = {
      {"four elements", decode_text(R"([null,"1","phoenix","heartbeat"])", Vsn::v2, 64), Fault::malformed},
      {"an object in vsn 2", decode_text(R"({"topic":"t","event":"e","payload":{}})", Vsn::v2, 64), Fault::malformed},
      {"an array in vsn 1", decode_text(R"([null,"1","t","e",{}])", Vsn::v1, 64), Fault::malformed},
      {"a payload that is no object", decode_text(R"([null,"1","t","e",[]])", Vsn::v2, 64), Fault::malformed},
      {"a ref that is an object", decode_text(R"([{},"1","t","e",{}])", Vsn::v2, 64), Fault::malformed},
      {"nesting past the bound", decode_text(R"([null,"1","t","e",{"a":[[[[1]]]]}])", Vsn::v2, 4), Fault::too_deep},
      {"binary in vsn 1", decode_binary(kind3("", "", "t", "e", "", 1, "{}"), Vsn::v1, 64), Fault::unsupported_binary},
      {"binary kind 4", decode_binary(std::string("\x04\x01\x01\x00\x01te{}", 9), Vsn::v2, 64), Fault::unsupported_binary},
      {"lengths past the end", decode_binary(std::string("\x03\x09\x00\x01\x01\x00\x01te", 9), Vsn::v2, 64), Fault::malformed},
      {"an encoding of 2", decode_binary(kind3("", "", "t", "e", "", 2, "{}"), Vsn::v2, 64), Fault::malformed},
      {"a JSON payload that is not", decode_binary(kind3("", "", "t", "e", "", 1, "{"), Vsn::v2, 64), Fault::malformed},
      {"metadata that is no object", decode_binary(kind3("", "", "t", "e", "[1]", 1, "{}"), Vsn::v2, 64), Fault::malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(c.decoded.fault, c.fault) << c.label;
}

TEST(RealtimeProtocol, FramesAndBroadcastsOut) {
  EXPECT_EQ(frame(Vsn::v2, "3", std::nullopt, "realtime:t", "presence_state", "{}"), R"(["3",null,"realtime:t","presence_state",{}])");
  EXPECT_EQ(json::parse(frame(Vsn::v1, std::nullopt, "9", "phoenix", "phx_reply", "{}")),
            json({{"join_ref", nullptr}, {"ref", "9"}, {"topic", "phoenix"}, {"event", "phx_reply"}, {"payload", json::object()}}));
  EXPECT_EQ(reply_error(Vsn::v2, "1", "1", "realtime:t", "no"), R"(["1","1","realtime:t","phx_reply",{"response":{"reason":"no"},"status":"error"}])");
  // Bytes that are not UTF-8 in a topic from a binary frame do not stop the frame.
  EXPECT_NO_THROW(frame(Vsn::v2, std::nullopt, std::nullopt, std::string("realtime:\xff", 10), "broadcast", "{}"));
  const BroadcastBody body{"cursor", R"({"x":1})", true, ""};
  EXPECT_EQ(broadcast_json(body), R"({"type":"broadcast","event":"cursor","payload":{"x":1}})");
  EXPECT_EQ(broadcast_binary("realtime:t", body), std::string("\x04\x0a\x06\x00\x01", 5) + "realtime:tcursor{\"x\":1}");
}

TEST(RealtimeProtocol, ServesProjectChannelsOnly) {
  EXPECT_EQ(channel_of("realtime:project-events:x"), "project-events:x");
  EXPECT_FALSE(channel_of("project-events:x"));
  EXPECT_TRUE(served_channel("project-events:10000000-0000-4000-8000-000000000001"));
  EXPECT_TRUE(served_channel("project-presence:10000000-0000-4000-8000-000000000001"));
  for (const char* name : {"project-chat:10000000-0000-4000-8000-000000000001", "project-events:10000000-0000-4000-8000-00000000000A",
                           "project-events:10000000-0000-4000-8000-0000000000011", "project-events:", ""}) {
    EXPECT_FALSE(served_channel(name)) << name;
  }
}

TEST(RealtimeProtocol, ReadsJoinsAndRefusesBindingsItCannotServe) {
  const json join = json::parse(R"({"config":{"broadcast":{"self":true},"presence":{"key":"k","enabled":true},"private":true,
    "postgres_changes":[{"event":"INSERT","schema":"public","table":"project_change_events","filter":"project_id=eq.p1"},
                        {"event":"*","schema":"public","table":"project_change_events"}]},"access_token":"t"})");
  const auto parsed = parse_join(join, 16);
  ASSERT_TRUE(std::holds_alternative<JoinConfig>(parsed));
  const auto& config = std::get<JoinConfig>(parsed);
  EXPECT_TRUE(config.broadcast_self);
  EXPECT_FALSE(config.broadcast_ack);
  EXPECT_EQ(config.presence_key, "k");
  EXPECT_EQ(config.access_token, "t");
  ASSERT_EQ(config.bindings.size(), 2u);
  EXPECT_EQ(bindings_reply(config.bindings, {1000, 1001}),
            json::parse(R"([{"id":1000,"event":"INSERT","schema":"public","table":"project_change_events","filter":"project_id=eq.p1"},
                            {"id":1001,"event":"*","schema":"public","table":"project_change_events"}])"));
  EXPECT_TRUE(binding_matches(config.bindings[0], {{"project_id", "p1"}}));
  EXPECT_FALSE(binding_matches(config.bindings[0], {{"project_id", "p2"}}));
  EXPECT_TRUE(binding_matches(config.bindings[1], {{"project_id", "p2"}}));

  const auto binding = [](const char* extra) {
    return json::parse(std::string(R"({"config":{"postgres_changes":[{"event":"INSERT","schema":"public","table":"project_change_events")") + extra + "}]}}");
  };
  for (const char* refused : {R"(,"filter":"project_id=ilike.p1")", R"(,"filter":"project_id=neq.p1")", R"(,"filter":"project_id=eq.a,client_id=eq.b")",
                              R"(,"filter":"name=eq.x")", R"(,"filter":"project_id")", R"(,"filter":7)", R"(,"select":["id"])"}) {
    EXPECT_TRUE(std::holds_alternative<std::string>(parse_join(binding(refused), 16))) << refused;
  }
  EXPECT_TRUE(std::holds_alternative<std::string>(
      parse_join(json::parse(R"({"config":{"postgres_changes":[{"event":"INSERT","schema":"public","table":"projects"}]}})"), 16)));
  EXPECT_TRUE(std::holds_alternative<std::string>(
      parse_join(json::parse(R"({"config":{"postgres_changes":[{"event":"UPDATE","schema":"public","table":"project_change_events"}]}})"), 16)));
  EXPECT_TRUE(std::holds_alternative<std::string>(parse_join(binding(""), 0)));
}

TEST(RealtimeProtocol, ParsesVsn) {
  EXPECT_EQ(parse_vsn(nullptr), Vsn::v1);
  const std::string two = "2.0.0", one = "1.0.0", three = "3.0.0";
  EXPECT_EQ(parse_vsn(&two), Vsn::v2);
  EXPECT_EQ(parse_vsn(&one), Vsn::v1);
  EXPECT_FALSE(parse_vsn(&three));
}

}  // namespace
}  // namespace zunta::backend::realtime
