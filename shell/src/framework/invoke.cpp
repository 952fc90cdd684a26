/*
 * Turns the outcome of a command into one Response for the host and numbers the messages sent over
 * page channels. Each resolver method first claims the shared flag, so only the first answer
 * reaches the sink. If none comes, the destructor of the shared state sends a rejection. Channel
 * copies likewise share one state, which holds the next sequence number.
 */
#include "framework/invoke.hpp"

#include <charconv>

#include "framework/text.hpp"

namespace zunta::fw {

namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

}  // namespace

void Headers::add(std::string_view name, std::string_view value) {
  items_.emplace_back(ascii_lower(name), std::string(value));
}

// With duplicate names the first one added wins. The view points into the stored items, so a later
// add may invalidate it.
std::optional<std::string_view> Headers::get(std::string_view name) const {
  const std::string key = ascii_lower(name);
  for (const auto& [n, v] : items_) {
    if (n == key) return std::string_view(v);
  }
  return std::nullopt;
}

Response json_response(const nlohmann::json& value) {
  // Replace invalid UTF-8 instead of throwing: an answer must always go out.
  return {200, "application/json", value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

// Kept apart from the plain overload because converting to nlohmann::json would sort the keys.
Response json_response(const nlohmann::ordered_json& value) {
  return {200, "application/json", value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Response bytes_response(const Bytes& bytes) {
  return {200, "application/octet-stream", std::string(bytes.begin(), bytes.end())};
}

Response error_response(std::string_view message) {
  return {400, "application/json",
          nlohmann::json(std::string(message))
              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

InvokeResolver::InvokeResolver(std::string command, std::shared_ptr<ReplySink> sink)
    : shared_(std::make_shared<Shared>()) {
  shared_->command = std::move(command);
  shared_->sink = std::move(sink);
}

InvokeResolver::Shared::~Shared() {
  // Runs when the last resolver copy is gone; claim fails here if an answer was already sent.
  if (claim() && sink) {
    sink->send(error_response("command " + command + " ended without an answer"));
  }
}

void InvokeResolver::resolve(const nlohmann::json& value) const {
  if (shared_->claim()) shared_->sink->send(json_response(value));
}

void InvokeResolver::resolve_ordered(const nlohmann::ordered_json& value) const {
  if (shared_->claim()) shared_->sink->send(json_response(value));
}

void InvokeResolver::resolve_bytes(Bytes bytes) const {
  if (shared_->claim()) shared_->sink->send(bytes_response(bytes));
}

void InvokeResolver::reject(std::string_view message) const {
  if (shared_->claim()) shared_->sink->send(error_response(message));
}

bool InvokeResolver::answered() const { return shared_->done.load(); }

Channel::Channel(std::uint32_t id, std::shared_ptr<ChannelTarget> target)
    : state_(std::make_shared<State>()) {
  state_->id = id;
  state_->target = std::move(target);
}

bool Channel::send(const nlohmann::json& message) const {
  return send_text(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool Channel::send_text(std::string json_text) const {
  if (!state_->target) return false;
  // Held across post, so that two threads cannot take the same number or deliver out of order.
  std::lock_guard lock(state_->mutex);
  if (!state_->target->post(state_->id, state_->next_seq, std::move(json_text))) return false;
  // Advanced only after a successful post, so a refused message leaves no gap in the sequence.
  ++state_->next_seq;
  return true;
}

std::optional<std::uint32_t> Channel::parse_reference(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() <= kChannelPrefix.size() || text.compare(0, kChannelPrefix.size(), kChannelPrefix) != 0) {
    return std::nullopt;
  }
  const char* first = text.data() + kChannelPrefix.size();
  const char* last = text.data() + text.size();
  std::uint32_t id = 0;
  auto [ptr, ec] = std::from_chars(first, last, id);
  // The whole remainder must be a non-zero 32-bit number: "__CHANNEL__:7" gives 7, while "7x"
  // stops before the end, "0" is refused and "4294967296" is out of range.
  if (ec != std::errc() || ptr != last || id == 0) return std::nullopt;
  return id;
}

std::optional<Channel> Invoke::channel(const nlohmann::json& value) const {
  auto id = Channel::parse_reference(value);
  if (!id) return std::nullopt;
  // Every call builds a new state counting from 0; copy the returned Channel to continue one
  // sequence.
  return Channel(*id, webview);
}

}  // namespace zunta::fw
