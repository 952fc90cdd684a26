/*
 * Turns client frames into Messages and builds the text and binary frames that go back, for both
 * wire versions. decode_text and decode_binary end in the same Message, so callers need not know
 * which form arrived, and a usable broadcast also gets its BroadcastBody. Text frames pass through
 * framing(), which leaves a gap for a payload that is already JSON text. parse_join and
 * parse_binding check what a join asks for, and binding_matches later holds inserted rows against
 * the accepted bindings. No state is kept between calls.
 */
#include "realtime/protocol.hpp"

#include <array>
#include <cctype>

#include "core/json_input.hpp"

namespace zunta::backend::realtime {

using nlohmann::json;

namespace {

// JSON text of a string from outside: bytes that are not UTF-8 become U+FFFD instead of throwing.
std::string quote(std::string_view text) {
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// A missing ref is written as bare null, while an empty string stays "" and is a different value
// to the client.
std::string ref_text(const Ref& ref) { return ref ? quote(*ref) : "null"; }

// A ref as clients send it: a string, or null (Phoenix never sends numbers, but they do no harm).
bool read_ref(const json& value, Ref& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  if (value.is_string()) {
    out = value.get<std::string>();
    return true;
  }
  // The number 7 is kept as text and goes back as "7" in replies. A fraction such as 1.5 is no
  // integer and makes the whole frame malformed.
  if (value.is_number_integer()) {
    out = value.dump();
    return true;
  }
  return false;
}

// A JSON broadcast names its user event and carries a payload (absent: an empty object).
void read_json_broadcast(Message& m) {
  // The early returns leave m.broadcast unset while the frame itself stays valid;
  // Service::broadcast then answers that a broadcast names its event.
  if (m.event != "broadcast" || !m.payload.is_object()) return;
  const auto event = m.payload.find("event");
  if (event == m.payload.end() || !event->is_string()) return;
  BroadcastBody body;
  body.event = event->get<std::string>();
  const auto payload = m.payload.find("payload");
  body.payload = payload == m.payload.end() ? "{}" : payload->dump(-1, ' ', false, json::error_handler_t::replace);
  const auto meta = m.payload.find("meta");
  // A meta that is not an object is dropped without failing the message.
  if (meta != m.payload.end() && meta->is_object()) body.meta = meta->dump(-1, ' ', false, json::error_handler_t::replace);
  m.broadcast = std::move(body);
}

// These names must match the keys that kEventSql in service.cpp puts in its second column. A name
// listed here but absent there would be accepted in a filter and then match no row, since
// binding_matches takes a missing key as no match.
const std::array<std::string_view, 9> kFilterColumns = {"id", "project_id", "project_revision", "previous_revision",
                                                        "actor_id", "client_id", "client_type", "event_type",
                                                        "change_source"};

// Takes only the 8-4-4-4-12 form in lower-case hex. Upper case is refused, not folded, so a
// project has one spelling of its channel name.
bool is_uuid_lower(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// Only a JSON true counts: a missing key, null, 1 or the text "true" all read as false.
bool flag(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Answers the reason for a refusal, so nullopt means the binding was accepted and `out` is filled.
std::optional<std::string> parse_binding(const json& item, Binding& out) {
  if (!item.is_object()) return "a postgres_changes binding must be an object";
  if (item.contains("select")) return "postgres_changes with a column selection are not supported";
  const auto text_of = [&](const char* key) -> std::optional<std::string> {
    const auto it = item.find(key);
    if (it == item.end() || it->is_null()) return std::nullopt;
    // A value of the wrong type becomes empty text, which fails the comparisons below just as a
    // missing one does.
    if (!it->is_string()) return std::string();
    return it->get<std::string>();
  };
  out.event = text_of("event").value_or("");
  out.schema = text_of("schema").value_or("");
  out.table = text_of("table").value_or("");
  if (out.event != "*" && out.event != "INSERT") {
    return "postgres_changes event \"" + out.event + "\" is not published: only INSERT (or *)";
  }
  if (out.schema != kChangeSchema || out.table != kChangeTable) {
    return "postgres_changes on " + out.schema + "." + out.table + " are not published: only public.project_change_events";
  }
  const auto filter_value = item.find("filter");
  if (filter_value == item.end() || filter_value->is_null()) return std::nullopt;
  if (!filter_value->is_string()) return "a postgres_changes filter must be text";
  const std::string filter = filter_value->get<std::string>();
  if (filter.empty()) {
    // An empty filter is stored so that the reply can echo it, but column stays empty and the
    // binding takes every row.
    out.filter = filter;
    return std::nullopt;
  }
  const auto equals = filter.find('=');
  // Without an equals sign the position is npos and column holds the whole text. The npos test
  // below must come before the substr at equals + 1, which would wrap round to 0.
  const std::string column = filter.substr(0, equals);
  bool known = false;
  for (const auto c : kFilterColumns) known = known || c == column;
  if (equals == std::string::npos || !known) return "postgres_changes filter \"" + filter + "\" names no column that can be filtered";
  const std::string_view rest = std::string_view(filter).substr(equals + 1);
  if (rest.substr(0, 3) != "eq.") return "postgres_changes filter \"" + filter + "\" is not supported: only column=eq.value";
  // For project_revision=eq.42 the column is project_revision, rest is "eq.42" and value is "42".
  const std::string_view value = rest.substr(3);
  if (value.find(',') != std::string_view::npos) return "postgres_changes filter \"" + filter + "\" holds several filters: not supported";
  out.filter = filter;
  out.column = column;
  out.value = std::string(value);
  return std::nullopt;
}

}  // namespace

std::optional<Vsn> parse_vsn(const std::string* value) {
  // A null pointer means the parameter was absent; a parameter that is present but empty is
  // refused.
  if (!value || *value == "1.0.0") return Vsn::v1;
  if (*value == "2.0.0") return Vsn::v2;
  return std::nullopt;
}

Decoded decode_text(std::string_view text, Vsn vsn, std::size_t max_depth) {
  Decoded out;
  auto parsed = json_input::parse(text, max_depth);
  if (parsed.fault == json_input::Fault::too_deep) {
    out.fault = Fault::too_deep;
    return out;
  }
  json& v = parsed.value;
  Message& m = out.message;
  // Malformed is the answer from here on, so each early return reports it, and only the last step
  // sets none.
  out.fault = Fault::malformed;
  if (vsn == Vsn::v2) {
    // The array holds join_ref, ref, topic, event and payload in that order, and a missing or
    // extra element is refused.
    if (!v.is_array() || v.size() != 5) return out;
    if (!read_ref(v[0], m.join_ref) || !read_ref(v[1], m.ref) || !v[2].is_string() || !v[3].is_string()) return out;
    m.topic = v[2].get<std::string>();
    m.event = v[3].get<std::string>();
    m.payload = std::move(v[4]);
  } else {
    if (!v.is_object()) return out;
    const auto topic = v.find("topic");
    const auto event = v.find("event");
    if (topic == v.end() || !topic->is_string() || event == v.end() || !event->is_string()) return out;
    const auto ref = v.find("ref");
    const auto join_ref = v.find("join_ref");
    // In the object form a ref may be absent and then stays none; only a ref of the wrong type
    // fails.
    if ((ref != v.end() && !read_ref(*ref, m.ref)) || (join_ref != v.end() && !read_ref(*join_ref, m.join_ref))) return out;
    m.topic = topic->get<std::string>();
    m.event = event->get<std::string>();
    const auto payload = v.find("payload");
    m.payload = payload == v.end() ? json::object() : std::move(*payload);
  }
  if (!m.payload.is_object()) return out;
  read_json_broadcast(m);
  out.fault = Fault::none;
  return out;
}

Decoded decode_binary(std::string_view bytes, Vsn vsn, std::size_t max_depth) {
  Decoded out;
  out.fault = Fault::unsupported_binary;
  // Until the first byte proves to be kind 3 the fault is unsupported_binary; after that a bad
  // frame counts as malformed.
  if (vsn != Vsn::v2 || bytes.empty() || static_cast<unsigned char>(bytes[0]) != 3) return out;
  out.fault = Fault::malformed;
  if (bytes.size() < 7) return out;
  // The cast through unsigned char matters: where char is signed, a length byte of 200 would turn
  // negative and then become a huge size_t.
  const auto len = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])); };
  const std::size_t join_ref_len = len(1), ref_len = len(2), topic_len = len(3), event_len = len(4), meta_len = len(5);
  const unsigned encoding = static_cast<unsigned char>(bytes[6]);
  if (encoding > 1) return out;
  std::size_t at = 7;
  // One check covers all five parts, so take() cannot run past the end. With lengths 1, 1, 10, 4
  // and 0 the payload starts at byte 23, and a frame of exactly 23 bytes has an empty payload.
  if (bytes.size() < at + join_ref_len + ref_len + topic_len + event_len + meta_len) return out;
  // Each call moves `at` forward, so the parts must be taken in wire order.
  const auto take = [&](std::size_t n) {
    const std::string_view part = bytes.substr(at, n);
    at += n;
    return std::string(part);
  };
  Message& m = out.message;
  // A length of zero means no ref, not an empty one, so replies carry null.
  if (join_ref_len > 0) m.join_ref = take(join_ref_len);
  if (ref_len > 0) m.ref = take(ref_len);
  m.topic = take(topic_len);
  m.event = "broadcast";
  BroadcastBody body;
  body.event = take(event_len);
  const std::string meta = take(meta_len);
  const std::string_view payload = bytes.substr(at);
  if (!meta.empty()) {
    auto parsed = json_input::parse(meta, max_depth);
    if (parsed.fault == json_input::Fault::too_deep) out.fault = Fault::too_deep;
    if (parsed.fault != json_input::Fault::none || !parsed.value.is_object()) return out;
    body.meta = parsed.value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
  if (encoding == 1) {
    auto parsed = json_input::parse(payload, max_depth);
    if (parsed.fault == json_input::Fault::too_deep) out.fault = Fault::too_deep;
    if (parsed.fault != json_input::Fault::none) return out;
    // Dumping the parsed value again guarantees valid JSON text, which broadcast_json needs
    // because it pastes the payload in unquoted.
    body.payload = parsed.value.dump(-1, ' ', false, json::error_handler_t::replace);
  } else {
    body.payload = std::string(payload);
    body.payload_is_json = false;
  }
  // The event and content live in m.broadcast; payload is still made an object so that lookups in
  // it work as for a text frame.
  m.payload = json::object();
  m.broadcast = std::move(body);
  out.fault = Fault::none;
  return out;
}

// Builds everything around the payload. For vsn 2 with refs "1" and "2" the head is
// ["1","2","topic","event", and the tail is ], so head, JSON text and tail join into one valid
// frame.
Framing framing(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, std::string_view event) {
  if (vsn == Vsn::v2) {
    return {"[" + ref_text(join_ref) + "," + ref_text(ref) + "," + quote(topic) + "," + quote(event) + ",", "]"};
  }
  return {"{\"join_ref\":" + ref_text(join_ref) + ",\"ref\":" + ref_text(ref) + ",\"topic\":" + quote(topic) +
              ",\"event\":" + quote(event) + ",\"payload\":",
          "}"};
}

std::string frame(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, std::string_view event,
                  std::string_view payload_json) {
  Framing f = framing(vsn, join_ref, ref, topic, event);
  f.head.append(payload_json);
  f.head.append(f.tail);
  // The explicit move is needed because a member of a local is not moved on return by itself.
  return std::move(f.head);
}

std::string reply_ok(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, const json& response) {
  const json payload = {{"status", "ok"}, {"response", response}};
  return frame(vsn, join_ref, ref, topic, "phx_reply", payload.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string reply_error(Vsn vsn, const Ref& join_ref, const Ref& ref, std::string_view topic, std::string_view reason) {
  const json payload = {{"status", "error"}, {"response", {{"reason", std::string(reason)}}}};
  return frame(vsn, join_ref, ref, topic, "phx_reply", payload.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The payload is pasted in as it stands, so the body must hold JSON text (payload_is_json true);
// raw bytes would break the frame.
std::string broadcast_json(const BroadcastBody& body) {
  std::string out = "{\"type\":\"broadcast\",\"event\":" + quote(body.event) + ",\"payload\":" + body.payload;
  if (!body.meta.empty()) out += ",\"meta\":" + body.meta;
  out += "}";
  return out;
}

// Five header bytes come first: kind, topic length, event length, meta length and encoding (1
// JSON, 0 raw). A 10-byte topic, a 4-byte event, no meta and a raw payload give 4, 10, 4, 0, 0.
// The payload has no length and runs to the end of the frame.
std::string broadcast_binary(std::string_view topic, const BroadcastBody& body) {
  std::string out;
  out.reserve(5 + topic.size() + body.event.size() + body.meta.size() + body.payload.size());
  out.push_back(static_cast<char>(4));
  out.push_back(static_cast<char>(topic.size() & 0xff));
  out.push_back(static_cast<char>(body.event.size() & 0xff));
  out.push_back(static_cast<char>(body.meta.size() & 0xff));
  out.push_back(static_cast<char>(body.payload_is_json ? 1 : 0));
  out.append(topic.substr(0, 255));
  out.append(std::string_view(body.event).substr(0, 255));
  out.append(std::string_view(body.meta).substr(0, 255));
  out.append(body.payload);
  return out;
}

std::optional<std::string> channel_of(std::string_view topic) {
  // substr shortens its count to the text, so a topic shorter than the prefix just compares
  // unequal. The bare prefix gives an empty channel name, which served_channel refuses.
  if (topic.substr(0, kTopicPrefix.size()) != kTopicPrefix) return std::nullopt;
  return std::string(topic.substr(kTopicPrefix.size()));
}

bool served_channel(std::string_view channel) {
  for (const std::string_view prefix : {std::string_view("project-events:"), std::string_view("project-presence:")}) {
    if (channel.substr(0, prefix.size()) == prefix) return is_uuid_lower(channel.substr(prefix.size()));
  }
  return false;
}

// The variant holds the config or the text of the refusal. A missing or null config is a valid
// join with every option off.
std::variant<JoinConfig, std::string> parse_join(const json& payload, std::size_t max_bindings) {
  JoinConfig out;
  if (!payload.is_object()) return std::string("the join payload must be an object");
  const auto token = payload.find("access_token");
  if (token != payload.end() && !token->is_null()) {
    if (!token->is_string()) return std::string("access_token must be text");
    out.access_token = token->get<std::string>();
  }
  const auto config_it = payload.find("config");
  if (config_it == payload.end() || config_it->is_null()) return out;
  const json& config = *config_it;
  if (!config.is_object()) return std::string("the join config must be an object");
  // Broadcast and presence sections of the wrong type are ignored and keep their defaults, unlike
  // bindings, where a mistake refuses the join.
  if (const auto b = config.find("broadcast"); b != config.end() && b->is_object()) {
    out.broadcast_self = flag(*b, "self");
    out.broadcast_ack = flag(*b, "ack");
  }
  if (const auto p = config.find("presence"); p != config.end() && p->is_object()) {
    out.presence_enabled = flag(*p, "enabled");
    const auto key = p->find("key");
    if (key != p->end() && key->is_string()) out.presence_key = key->get<std::string>();
  }
  out.is_private = flag(config, "private");
  const auto changes = config.find("postgres_changes");
  if (changes == config.end() || changes->is_null()) return out;
  if (!changes->is_array()) return std::string("postgres_changes must be a list");
  if (changes->size() > max_bindings) {
    return "a join may hold at most " + std::to_string(max_bindings) + " postgres_changes bindings";
  }
  for (const auto& item : *changes) {
    Binding binding;
    // One bad binding refuses the whole join, so the accepted list has the client's own order and
    // length, which bindings_reply relies on.
    if (auto refusal = parse_binding(item, binding)) return *refusal;
    out.bindings.push_back(std::move(binding));
  }
  return out;
}

bool binding_matches(const Binding& binding, const json& record) {
  if (binding.event != "*" && binding.event != "INSERT") return false;
  if (binding.column.empty()) return true;
  const auto it = record.find(binding.column);
  if (it == record.end() || it->is_null()) return false;
  if (it->is_string()) return it->get_ref<const std::string&>() == binding.value;
  // Numbers and booleans are compared by their JSON text: a revision of 42 matches the value "42"
  // but not "042".
  if (it->is_number() || it->is_boolean()) return it->dump() == binding.value;
  return false;
}

std::string change_data(std::string_view record_json, std::string_view commit_timestamp) {
  std::string out = "{\"schema\":\"public\",\"table\":\"project_change_events\",\"commit_timestamp\":";
  out += quote(commit_timestamp);
  out += ",\"type\":\"INSERT\",\"columns\":[],\"record\":";
  // The record goes in without quoting, so it must already be JSON text; only the timestamp is
  // escaped.
  out += record_json;
  out += ",\"errors\":null}";
  return out;
}

json bindings_reply(const std::vector<Binding>& bindings, const std::vector<std::int64_t>& ids) {
  json out = json::array();
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    // Ids and bindings are paired by position, and at() throws if there are fewer ids than
    // bindings.
    json item = {{"id", ids.at(i)}, {"event", bindings[i].event}, {"schema", bindings[i].schema}, {"table", bindings[i].table}};
    if (bindings[i].filter) item["filter"] = *bindings[i].filter;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace zunta::backend::realtime
