// Who is on which topic: every joined channel of every socket, its identity, its presence meta and
// its database-change bindings. Sockets live on different event loops, so the hub is shared under
// one mutex; it only decides and builds frames, and the caller hands them to the sockets after the
// lock is released (each socket writes on its own loop).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "db/db.hpp"
#include "realtime/protocol.hpp"

namespace zunta::backend::realtime {

// One frame for one socket: head + shared body + tail, so a large payload is not copied per receiver.
struct Outgoing {
  std::string head;
  std::shared_ptr<const std::string> body;
  std::string tail;
  bool binary = false;

  std::size_t size() const { return head.size() + (body ? body->size() : 0) + tail.size(); }
  static Outgoing text(std::string frame) { return Outgoing{std::move(frame), nullptr, {}, false}; }
};

class Socket;

struct Delivery {
  std::shared_ptr<Socket> to;
  Outgoing frame;
};
using Deliveries = std::vector<Delivery>;

// What a socket knows of itself that the hub needs.
struct SocketInfo {
  std::uint64_t id;
  Vsn vsn;
};

struct MemberSpec {
  std::string topic;
  Ref join_ref;
  JoinConfig config;
  db::Identity identity;
  std::optional<std::int64_t> expires_at;
};

class Hub {
 public:
  explicit Hub(std::size_t max_channels_per_socket) : max_channels_(max_channels_per_socket) {}

  // Whether one more channel fits (a rejoin of a topic the socket holds always fits).
  bool has_room(std::uint64_t socket, const std::string& topic) const;
  bool joined(std::uint64_t socket, const std::string& topic, const Ref& join_ref) const;

  struct Joined {
    nlohmann::json bindings;                 // for the ok reply, in binding order
    std::optional<std::string> presence_state;  // the frame, when presence is on
    Deliveries others;                       // leaves of a replaced join
  };
  // Replaces the socket's earlier join of the topic (its presence meta leaves).
  std::variant<Joined, std::string> join(const std::shared_ptr<Socket>& socket, SocketInfo info, MemberSpec spec);

  Deliveries leave(std::uint64_t socket, const std::string& topic);
  // The channel ends with phx_error to its socket (the client rejoins).
  Deliveries end_channel(std::uint64_t socket, const std::string& topic);
  Deliveries remove_socket(std::uint64_t socket);

  std::variant<Deliveries, std::string> track(std::uint64_t socket, const std::string& topic, const nlohmann::json& payload);
  Deliveries untrack(std::uint64_t socket, const std::string& topic);

  // None when the sender has not joined the topic. `from` none: the REST fallback, which has no
  // socket and reaches everyone.
  std::optional<Deliveries> broadcast(std::optional<std::uint64_t> from, const std::string& topic, const BroadcastBody& body);

  // Switches the identity of a joined channel; false when it is no longer joined.
  bool set_identity(std::uint64_t socket, const std::string& topic, const db::Identity& identity,
                    std::optional<std::int64_t> expires_at);
  std::vector<std::string> expired(std::uint64_t socket, std::int64_t now) const;

  // A channel whose bindings an inserted row matches, with what its delivery needs.
  struct Candidate {
    std::uint64_t socket;
    std::string topic;
    std::uint64_t generation;
    std::string account;  // the user id: rows are checked once per account
    db::Identity identity;
    std::vector<std::int64_t> ids;
  };
  std::vector<Candidate> change_candidates(const nlohmann::json& record) const;
  // Frames for the candidates whose account may see the row, unless their channel changed meanwhile.
  Deliveries deliver_change(const std::vector<const Candidate*>& visible, const std::shared_ptr<const std::string>& data) const;
  // The listener was lost: every channel with bindings ends with phx_error.
  Deliveries end_change_channels();
  bool has_bindings(std::uint64_t socket, const std::string& topic) const;

 private:
  struct Tracked {
    std::string key;
    std::string ref;
    nlohmann::json meta;  // the payload with its phx_ref
  };
  struct Member {
    std::shared_ptr<Socket> socket;
    SocketInfo info;
    Ref join_ref;
    JoinConfig config;
    std::string presence_key;
    std::vector<std::int64_t> binding_ids;
    db::Identity identity;
    std::optional<std::int64_t> expires_at;
    std::optional<Tracked> tracked;
    std::uint64_t generation = 0;
  };
  using Members = std::map<std::uint64_t, Member>;

  Member* find(std::uint64_t socket, const std::string& topic);
  const Member* find(std::uint64_t socket, const std::string& topic) const;
  // Removes a member, answering the leave diff for the others.
  Deliveries drop(std::uint64_t socket, const std::string& topic);
  Deliveries presence_diff(const std::string& topic, const nlohmann::json& joins, const nlohmann::json& leaves) const;
  std::string presence_state(const std::string& topic, const Member& to) const;
  static nlohmann::json metas_of(const Tracked& tracked);

  mutable std::mutex mutex_;
  std::size_t max_channels_;
  std::map<std::string, Members> topics_;
  std::map<std::uint64_t, std::set<std::string>> by_socket_;
  std::int64_t next_binding_id_ = 1000;
  std::uint64_t next_ref_ = 1;
  std::uint64_t next_generation_ = 1;
};

}  // namespace zunta::backend::realtime
