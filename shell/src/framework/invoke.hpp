#pragma once
// One command call from the page: its name, arguments (a JSON object or raw bytes), request headers,
// the calling window, and the resolver through which exactly one answer goes back.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "framework/acl.hpp"
#include "framework/state.hpp"

namespace zunta::fw {

using Bytes = std::vector<std::uint8_t>;

// Request headers with names lower-cased on entry, so look-ups ignore case.
class Headers {
 public:
  Headers() = default;
  void add(std::string_view name, std::string_view value);
  std::optional<std::string_view> get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// What the bridge writes back for one call.
struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The host's side of one pending call. send() may be called from any thread, at most once.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  virtual void send(Response response) = 0;
};

// The host's side of one web view, as channels see it. post() may be called from any thread; it
// answers false once the web view is gone.
class ChannelTarget {
 public:
  virtual ~ChannelTarget() = default;
  virtual bool post(std::uint32_t channel_id, std::uint64_t seq, std::string json_text) = 0;
};

// Answers a call exactly once. Copies share one state; whichever answers first wins, later answers
// are ignored, and a call that nobody answered is rejected when the last copy goes away.
class InvokeResolver {
 public:
  InvokeResolver(std::string command, std::shared_ptr<ReplySink> sink);

  void resolve(const nlohmann::json& value) const;
  // For answers whose key order is part of their form.
  void resolve_ordered(const nlohmann::ordered_json& value) const;
  void resolve_bytes(Bytes bytes) const;
  void reject(std::string_view message) const;
  bool answered() const;

 private:
  struct Shared {
    std::string command;
    std::shared_ptr<ReplySink> sink;
    std::atomic<bool> done{false};
    ~Shared();
    bool claim() { return !done.exchange(true); }
  };
  std::shared_ptr<Shared> shared_;
};

// Native end of a page Channel: ordered messages to one page channel, sendable from any thread.
class Channel {
 public:
  Channel(std::uint32_t id, std::shared_ptr<ChannelTarget> target);

  std::uint32_t id() const { return state_->id; }
  // Hands one message to the web view. False only when the web view is gone; true says nothing
  // about whether the page is listening.
  bool send(const nlohmann::json& message) const;
  bool send_text(std::string json_text) const;

  // Parses the page's channel reference ("__CHANNEL__:<id>").
  static std::optional<std::uint32_t> parse_reference(const nlohmann::json& value);

 private:
  struct State {
    std::uint32_t id;
    std::shared_ptr<ChannelTarget> target;
    std::mutex mutex;  // sequence numbers follow the order of send() calls
    std::uint64_t next_seq = 0;
  };
  std::shared_ptr<State> state_;
};

using InvokeBody = std::variant<nlohmann::json, Bytes>;

struct Invoke {
  std::string command;
  std::string window_label;
  InvokeBody body;
  Headers headers;
  InvokeResolver resolver;
  std::shared_ptr<ChannelTarget> webview;  // where channels passed in the arguments deliver
  const StateRegistry* states = nullptr;    // the application's managed state
  const acl::Grant* grant = nullptr;        // the capability that let the call through (its scope)

  // The managed state object of type T (shared, so a task may keep it).
  template <class T>
  std::shared_ptr<T> state() const {
    return states ? states->try_get<T>() : nullptr;
  }

  const nlohmann::json* json() const { return std::get_if<nlohmann::json>(&body); }
  const Bytes* bytes() const { return std::get_if<Bytes>(&body); }
  Bytes* bytes() { return std::get_if<Bytes>(&body); }

  // A Channel for a channel reference found in the arguments, or nullopt when `value` is not one.
  std::optional<Channel> channel(const nlohmann::json& value) const;
};

// Response builders shared by the resolver and the bridge's own refusals.
Response json_response(const nlohmann::json& value);
Response json_response(const nlohmann::ordered_json& value);
Response bytes_response(const Bytes& bytes);
Response error_response(std::string_view message);

}  // namespace zunta::fw
