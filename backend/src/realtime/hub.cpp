/*
 * Keeps who has joined which channel and works out which message goes to which socket, without
 * sending anything itself. Two maps mirror each other: topics_ leads from a topic to its members
 * by socket id, by_socket_ from a socket id to its topics, and both change under one mutex. The
 * methods that change or query channels take the lock, and messages come back as Deliveries for
 * the caller to send; find, drop and the presence helpers do not lock and expect it to be held.
 * Database changes go in two steps, change_candidates and then deliver_change, with the lock
 * released in between.
 */
#include "realtime/hub.hpp"

namespace zunta::backend::realtime {

using nlohmann::json;

namespace {

// Replaces invalid UTF-8 instead of throwing, so bad text from one client cannot break a delivery.
std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

Hub::Member* Hub::find(std::uint64_t socket, const std::string& topic) {
  const auto t = topics_.find(topic);
  if (t == topics_.end()) return nullptr;
  const auto m = t->second.find(socket);
  return m == t->second.end() ? nullptr : &m->second;
}

const Hub::Member* Hub::find(std::uint64_t socket, const std::string& topic) const {
  return const_cast<Hub*>(this)->find(socket, topic);
}

bool Hub::has_room(std::uint64_t socket, const std::string& topic) const {
  std::lock_guard lock(mutex_);
  const auto it = by_socket_.find(socket);
  if (it == by_socket_.end()) return max_channels_ > 0;
  // Joining a topic again replaces the old membership, so it fits even at the limit.
  return it->second.count(topic) > 0 || it->second.size() < max_channels_;
}

bool Hub::joined(std::uint64_t socket, const std::string& topic, const Ref& join_ref) const {
  std::lock_guard lock(mutex_);
  const Member* m = find(socket, topic);
  // A push names its join; one of an older join of the topic is not this channel's.
  return m && (!join_ref || !m->join_ref || *join_ref == *m->join_ref);
}

json Hub::metas_of(const Tracked& tracked) { return {{"metas", json::array({tracked.meta})}}; }

// Includes everyone tracked, whether or not they enabled presence themselves. Two sockets tracking
// under the key "a" end up as one entry with two metas.
std::string Hub::presence_state(const std::string& topic, const Member& to) const {
  json state = json::object();
  const auto t = topics_.find(topic);
  if (t != topics_.end()) {
    for (const auto& [_, member] : t->second) {
      if (!member.tracked) continue;
      json& entry = state[member.tracked->key];
      if (!entry.is_object()) entry = {{"metas", json::array()}};
      entry["metas"].push_back(member.tracked->meta);
    }
  }
  return frame(to.info.vsn, to.join_ref, std::nullopt, topic, "presence_state", dump(state));
}

Deliveries Hub::presence_diff(const std::string& topic, const json& joins, const json& leaves) const {
  Deliveries out;
  const auto t = topics_.find(topic);
  if (t == topics_.end()) return out;
  // The body is serialized once and shared; only the head and tail are built per member, from its
  // version and join_ref.
  const auto body = std::make_shared<const std::string>(dump(json{{"joins", joins}, {"leaves", leaves}}));
  for (const auto& [_, member] : t->second) {
    if (!member.config.presence_enabled) continue;
    Framing f = framing(member.info.vsn, member.join_ref, std::nullopt, topic, "presence_diff");
    out.push_back({member.socket, Outgoing{std::move(f.head), body, std::move(f.tail), false}});
  }
  return out;
}

// Returns the presence leave for the remaining members. The member is erased before the diff is
// built, so it is not told of its own leaving; an emptied topic is erased afterwards, because
// presence_diff looks it up.
Deliveries Hub::drop(std::uint64_t socket, const std::string& topic) {
  const auto t = topics_.find(topic);
  if (t == topics_.end()) return {};
  const auto m = t->second.find(socket);
  if (m == t->second.end()) return {};
  std::optional<Tracked> tracked = std::move(m->second.tracked);
  t->second.erase(m);
  if (auto s = by_socket_.find(socket); s != by_socket_.end()) {
    s->second.erase(topic);
    if (s->second.empty()) by_socket_.erase(s);
  }
  Deliveries out;
  if (tracked) out = presence_diff(topic, json::object(), {{tracked->key, metas_of(*tracked)}});
  if (t->second.empty()) topics_.erase(t);
  return out;
}

std::variant<Hub::Joined, std::string> Hub::join(const std::shared_ptr<Socket>& socket, SocketInfo info, MemberSpec spec) {
  std::lock_guard lock(mutex_);
  auto& topics = by_socket_[info.id];
  if (!topics.count(spec.topic) && topics.size() >= max_channels_) {
    // The lookup above may have created an empty set, which must not stay behind for a refused
    // socket.
    if (topics.empty()) by_socket_.erase(info.id);
    return "a connection may join at most " + std::to_string(max_channels_) + " channels";
  }
  Joined out;
  // A rejoin ends the old membership first. This can erase the by_socket_ entry, so the reference
  // topics is not used after it and the insert below looks the entry up again.
  out.others = drop(info.id, spec.topic);
  Member member;
  member.socket = socket;
  member.info = info;
  member.join_ref = spec.join_ref;
  // Without a key from the client each member gets its own, so unnamed members are not merged into
  // one presence entry.
  member.presence_key = spec.config.presence_key.empty() ? "k" + std::to_string(next_ref_++) : spec.config.presence_key;
  // Ids run parallel to the bindings: binding_ids[i] belongs to bindings[i], which
  // change_candidates relies on.
  for (std::size_t i = 0; i < spec.config.bindings.size(); ++i) member.binding_ids.push_back(next_binding_id_++);
  member.identity = std::move(spec.identity);
  member.expires_at = spec.expires_at;
  member.generation = next_generation_++;
  member.config = std::move(spec.config);
  out.bindings = bindings_reply(member.config.bindings, member.binding_ids);
  by_socket_[info.id].insert(spec.topic);
  Member& placed = topics_[spec.topic][info.id] = std::move(member);
  if (placed.config.presence_enabled) out.presence_state = presence_state(spec.topic, placed);
  return out;
}

Deliveries Hub::leave(std::uint64_t socket, const std::string& topic) {
  std::lock_guard lock(mutex_);
  return drop(socket, topic);
}

Deliveries Hub::end_channel(std::uint64_t socket, const std::string& topic) {
  std::lock_guard lock(mutex_);
  const Member* m = find(socket, topic);
  if (!m) return {};
  Deliveries out;
  // Built before drop(), which destroys the member m points to.
  out.push_back({m->socket, Outgoing::text(frame(m->info.vsn, m->join_ref, m->join_ref, topic, "phx_error", "{}"))});
  for (auto& d : drop(socket, topic)) out.push_back(std::move(d));
  return out;
}

Deliveries Hub::remove_socket(std::uint64_t socket) {
  std::lock_guard lock(mutex_);
  Deliveries out;
  const auto it = by_socket_.find(socket);
  if (it == by_socket_.end()) return out;
  // A copy, because drop() erases from the set, and finally the set itself, while this loop runs.
  const std::set<std::string> topics = it->second;
  for (const auto& topic : topics) {
    for (auto& d : drop(socket, topic)) out.push_back(std::move(d));
  }
  by_socket_.erase(socket);
  return out;
}

std::variant<Deliveries, std::string> Hub::track(std::uint64_t socket, const std::string& topic, const json& payload) {
  std::lock_guard lock(mutex_);
  Member* m = find(socket, topic);
  if (!m) return std::string("the channel is not joined");
  if (!payload.is_object()) return std::string("a presence payload must be an object");
  json meta = payload;
  // Client values under these keys are discarded; phx_ref is set below from the hub's own counter.
  meta.erase("phx_ref");
  meta.erase("phx_ref_prev");
  Tracked next{m->presence_key, std::to_string(next_ref_++), std::move(meta)};
  next.meta["phx_ref"] = next.ref;
  json leaves = json::object();
  // An update goes out as one diff: when ref 5 is replaced by 6, leaves holds the meta with 5 and
  // joins the one with 6. The old meta must be read before it is overwritten.
  if (m->tracked) leaves[m->tracked->key] = metas_of(*m->tracked);
  const json joins = {{next.key, metas_of(next)}};
  m->tracked = std::move(next);
  return presence_diff(topic, joins, leaves);
}

Deliveries Hub::untrack(std::uint64_t socket, const std::string& topic) {
  std::lock_guard lock(mutex_);
  Member* m = find(socket, topic);
  if (!m || !m->tracked) return {};
  const Tracked gone = std::move(*m->tracked);
  m->tracked.reset();
  return presence_diff(topic, json::object(), {{gone.key, metas_of(gone)}});
}

// Without from, the message comes from no member and goes to the whole topic. Nullopt says that
// the sender has not joined, while an empty list only says that nobody is to receive it.
std::optional<Deliveries> Hub::broadcast(std::optional<std::uint64_t> from, const std::string& topic, const BroadcastBody& body) {
  std::lock_guard lock(mutex_);
  const Member* sender = from ? find(*from, topic) : nullptr;
  if (from && !sender) return std::nullopt;
  Deliveries out;
  const auto t = topics_.find(topic);
  if (t == topics_.end()) return out;
  std::shared_ptr<const std::string> json_body;
  std::shared_ptr<const std::string> binary;
  for (const auto& [id, member] : t->second) {
    if (sender && id == *from && !sender->config.broadcast_self) continue;
    if (!body.payload_is_json) {
      // Raw bytes travel only in binary frames, which vsn 1 clients do not read.
      if (member.info.vsn != Vsn::v2) continue;
      if (!binary) binary = std::make_shared<const std::string>(broadcast_binary(topic, body));
      out.push_back({member.socket, Outgoing{{}, binary, {}, true}});
      continue;
    }
    if (!json_body) json_body = std::make_shared<const std::string>(broadcast_json(body));
    Framing f = framing(member.info.vsn, member.join_ref, std::nullopt, topic, "broadcast");
    out.push_back({member.socket, Outgoing{std::move(f.head), json_body, std::move(f.tail), false}});
  }
  return out;
}

bool Hub::set_identity(std::uint64_t socket, const std::string& topic, const db::Identity& identity,
                       std::optional<std::int64_t> expires_at) {
  std::lock_guard lock(mutex_);
  Member* m = find(socket, topic);
  if (!m) return false;
  m->identity = identity;
  m->expires_at = expires_at;
  // A new generation makes deliver_change skip candidates collected under the old identity.
  m->generation = next_generation_++;
  return true;
}

std::vector<std::string> Hub::expired(std::uint64_t socket, std::int64_t now) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  const auto it = by_socket_.find(socket);
  if (it == by_socket_.end()) return out;
  for (const auto& topic : it->second) {
    const Member* m = find(socket, topic);
    // The bound is inclusive: an expiry of 100 counts as expired when now is 100. Topics are only
    // listed here, not left.
    if (m && m->expires_at && *m->expires_at <= now) out.push_back(topic);
  }
  return out;
}

std::vector<Hub::Candidate> Hub::change_candidates(const json& record) const {
  std::lock_guard lock(mutex_);
  std::vector<Candidate> out;
  for (const auto& [topic, members] : topics_) {
    for (const auto& [id, member] : members) {
      if (member.config.bindings.empty()) continue;
      // Copies the identity and generation, so the result stays usable after the lock is released.
      // With binding ids 7, 8 and 9, of which the first and last match, ids becomes 7 and 9.
      Candidate c{id, topic, member.generation, member.identity.user_id.value_or(""), member.identity, {}};
      for (std::size_t i = 0; i < member.config.bindings.size(); ++i) {
        if (binding_matches(member.config.bindings[i], record)) c.ids.push_back(member.binding_ids[i]);
      }
      if (!c.ids.empty()) out.push_back(std::move(c));
    }
  }
  return out;
}

Deliveries Hub::deliver_change(const std::vector<const Candidate*>& visible, const std::shared_ptr<const std::string>& data) const {
  std::lock_guard lock(mutex_);
  Deliveries out;
  for (const Candidate* c : visible) {
    const Member* m = find(c->socket, c->topic);
    // A channel that rejoined or changed its identity since the check is not the one checked.
    if (!m || m->generation != c->generation) continue;
    std::string ids = "[";
    for (std::size_t i = 0; i < c->ids.size(); ++i) ids += (i ? "," : "") + std::to_string(c->ids[i]);
    ids += "]";
    Framing f = framing(m->info.vsn, m->join_ref, std::nullopt, c->topic, "postgres_changes");
    // Wraps the shared text per member: {"ids":[7,9],"data": comes first, then data, then the
    // closing brace. The data must already be JSON, as it is inserted unchanged.
    out.push_back({m->socket, Outgoing{f.head + "{\"ids\":" + ids + ",\"data\":", data, "}" + f.tail, false}});
  }
  return out;
}

Deliveries Hub::end_change_channels() {
  std::lock_guard lock(mutex_);
  // Collected first, since drop() changes the maps that the loop below walks.
  std::vector<std::pair<std::uint64_t, std::string>> ending;
  for (const auto& [topic, members] : topics_) {
    for (const auto& [id, member] : members) {
      if (!member.config.bindings.empty()) ending.emplace_back(id, topic);
    }
  }
  Deliveries out;
  for (const auto& [id, topic] : ending) {
    const Member* m = find(id, topic);
    if (!m) continue;
    out.push_back({m->socket, Outgoing::text(frame(m->info.vsn, m->join_ref, m->join_ref, topic, "phx_error", "{}"))});
    for (auto& d : drop(id, topic)) out.push_back(std::move(d));
  }
  return out;
}

bool Hub::has_bindings(std::uint64_t socket, const std::string& topic) const {
  std::lock_guard lock(mutex_);
  const Member* m = find(socket, topic);
  return m && !m->config.bindings.empty();
}

}  // namespace zunta::backend::realtime
