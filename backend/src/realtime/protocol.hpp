// The realtime wire form as supabase-js 2.109 speaks it (Phoenix channels): frames in and out, the
// join configuration, the topics we serve and the database-change bindings we accept. Pure: no
// sockets, no database; every JSON from outside goes through json_input with the depth bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zunta::backend::realtime {

// vsn 1.0.0: JSON objects, no binary. vsn 2.0.0: JSON arrays, binary broadcasts in (kind 3) and out
// (kind 4).
enum class Vsn { v1, v2 };

// The `vsn` query value; none (Phoenix's own default) is 1.0.0; any other value is refused.
std::optional<Vsn> parse_vsn(const std::string* value);

using Ref = std::optional<std::string>;

// A broadcast's content as it travels: the user event, its payload (JSON text, or raw bytes for a
// binary payload) and optional metadata (JSON text, empty for none).
struct BroadcastBody {
  std::string event;
  std::string payload;
  bool payload_is_json = true;
  std::string meta;
};

struct Message {
  Ref join_ref;
  Ref ref;
  std::string topic;
  std::string event;
  nlohmann::json payload;
  // Set for broadcasts (a binary kind 3 frame, or a JSON frame of event "broadcast").
  std::optional<BroadcastBody> broadcast;
};

enum class Fault { none, malformed, too_deep, unsupported_binary };

struct Decoded {
  Fault fault = Fault::none;
  Message message;
};

Decoded decode_text(std::string_view text, Vsn vsn, std::size_t max_depth);
Decoded decode_binary(std::string_view bytes, Vsn vsn, std::size_t max_depth);

// One outgoing frame around a payload that may be shared between receivers: head + body + tail.
struct Framing {
  std::string head;
  std::string tail;
};

Framing framing(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, std::string_view event);
std::string frame(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, std::string_view event,
                  std::string_view payload_json);
std::string reply_ok(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, const nlohmann::json& response);
std::string reply_error(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, std::string_view reason);

// The JSON body of a broadcast frame ({"type":"broadcast","event":…,"payload":…[,"meta":…]}).
std::string broadcast_json(const BroadcastBody& body);
// A binary kind 4 frame (vsn 2 only): the way a raw payload reaches a client.
std::string broadcast_binary(std::string_view topic, const BroadcastBody& body);

// Topics are "realtime:" and a channel name; the channels we serve name a cloud project.
inline constexpr std::string_view kTopicPrefix = "realtime:";
std::optional<std::string> channel_of(std::string_view topic);
// project-events:<uuid> or project-presence:<uuid>, the uuid in lower case. Who may join is the
// database's decision (realtime.can_join); this only keeps other names away from it.
bool served_channel(std::string_view channel);

// The only table whose inserts are published, and the columns a binding may filter on.
inline constexpr std::string_view kChangeSchema = "public";
inline constexpr std::string_view kChangeTable = "project_change_events";

struct Binding {
  std::string event;   // "*" or "INSERT"
  std::string schema;
  std::string table;
  std::optional<std::string> filter;  // as the client sent it, echoed in the reply
  std::string column;  // of the eq filter, empty without one
  std::string value;
};

struct JoinConfig {
  bool broadcast_self = false;
  bool broadcast_ack = false;
  bool presence_enabled = false;
  std::string presence_key;
  bool is_private = false;  // recorded, never trusted: access goes by topic
  std::vector<Binding> bindings;
  std::optional<std::string> access_token;
};

// The join payload, or the reason it is refused (a binding we cannot serve is refused, never
// ignored).
std::variant<JoinConfig, std::string> parse_join(const nlohmann::json& payload, std::size_t max_bindings);

// Whether an inserted row (typed JSON of the table's row) reaches a binding.
bool binding_matches(const Binding& binding, const nlohmann::json& record);

// The `data` of a postgres_changes frame for an inserted row.
std::string change_data(std::string_view record_json, std::string_view commit_timestamp);

// The binding list of a join's ok reply: each binding as sent, with its server id.
nlohmann::json bindings_reply(const std::vector<Binding>& bindings, const std::vector<std::int64_t>& ids);

}  // namespace zunta::backend::realtime
