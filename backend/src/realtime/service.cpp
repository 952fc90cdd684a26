/*
 * Runs the realtime channels: it admits sockets, answers their messages, takes broadcasts over
 * REST and publishes inserted change events. A decoded Message enters handle(), the hub decides
 * who is concerned, and dispatch() hands the resulting frames to the sockets. Joins and token
 * changes first ask the database whether the identity may use the channel, so they run as
 * coroutines. Notifications from the listener are queued and published one by one from the first
 * loop: read the row, find matching channels, check their accounts, deliver. When the listener is
 * lost, channels with bindings are ended so that their clients join again.
 */
#include "realtime/service.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <iostream>
#include <map>

#include "auth/identity.hpp"
#include "core/crypto.hpp"
#include "core/json_input.hpp"
#include "core/limits.hpp"
#include "realtime/socket.hpp"

namespace zunta::backend::realtime {

using nlohmann::json;
namespace net = boost::asio;

namespace {

// Notifications with any other start are skipped by publish_change; what follows the prefix is
// used as the event id.
constexpr std::string_view kChangePrefix = "project_change_events:";
// The identity of one account's check, local to the implicit transaction of the pipeline.
const char* kIdentitySql =
    "select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
    "set_config('transaction_read_only', 'on', true)";
// Asks as one identity by trying to read the row, whereas kVisibleToSql takes the claims of many
// accounts and answers with an array in the same order.
const char* kVisibleSql = "select exists (select 1 from public.project_change_events e where e.id = $1::uuid)";
const char* kVisibleToSql = "select realtime.event_visible_to($1::uuid, $2::text[])";

// A text[] literal of the given texts, each quoted and escaped.
std::string text_array(const std::vector<db::Identity>& identities) {
  // Claims are JSON and full of quotes, commas and braces, so each element is quoted and its
  // quotes and backslashes are escaped. The claims {"sub":"a"} become the element
  // "{\"sub\":\"a\"}". The order of the identities is kept, as the answers are matched by
  // position.
  std::string out = "{";
  for (std::size_t i = 0; i < identities.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (const char c : identities[i].claims) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  out += '}';
  return out;
}

// `{t,f,…}` as booleans; fewer or other values than expected answer none (nothing is sent).
std::vector<bool> booleans(std::string_view text, std::size_t count) {
  // With a count of 2, {t,f} gives true and false, while {t} gives false twice. An element other
  // than t, NULL included, counts as false, and the result has `count` entries in every case.
  std::vector<bool> out;
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::vector<bool>(count, false);
  text = text.substr(1, text.size() - 2);
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    out.push_back(item == "t");
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  if (out.size() != count) return std::vector<bool>(count, false);
  return out;
}
const char* kCanJoinSql = "select realtime.can_join($1)";
// The row once, as the clients get it, with the columns bindings filter on and its commit time.
const char* kEventSql =
    "select row_to_json(e)::text, "
    "json_build_object('id', e.id, 'project_id', e.project_id, 'project_revision', e.project_revision, "
    "  'previous_revision', e.previous_revision, 'actor_id', e.actor_id, 'client_id', e.client_id, "
    "  'client_type', e.client_type, 'event_type', e.event_type, 'change_source', e.change_source)::text, "
    "to_char(e.created_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') "
    "from public.project_change_events e where e.id = $1::uuid";

// The same text goes under both keys, so a client may read either one.
http::Response refusal(int status, const std::string& message) {
  return http::Response::json(status, {{"message", message}, {"error", message}});
}

}  // namespace

Service::Service(const Settings& settings, db::Pools& requests, db::Pools& admin, std::vector<net::any_io_executor> loops,
                 net::any_io_executor blocking)
    : settings_(settings), requests_(requests), admin_(admin), loops_(std::move(loops)), blocking_(std::move(blocking)),
      hub_(limits::kRealtimeChannelsPerConnection) {
  db::ConnectionOptions options = db::request_connection(settings_);
  options.application_name = "zunta-backend-realtime";
  db::Listener::Events events;
  // Both callbacks hold a plain `this`, so the service must outlive any call the listener makes.
  // The listener is given the first loop, where publish_changes runs too, and `loops` must
  // therefore not be empty.
  events.notification = [this](std::string payload) { notified(std::move(payload)); };
  events.lost = [this] { listener_lost(); };
  listener_ = std::make_shared<db::Listener>(options, "zunta_realtime", loops_.front(), blocking_, std::move(events));
}

void Service::start() { listener_->start(); }

std::uint64_t Service::queue_limit() const {
  // Zero or a negative setting means the built-in limit, not an unlimited queue.
  return settings_.realtime_queue_bytes > 0 ? static_cast<std::uint64_t>(settings_.realtime_queue_bytes)
                                            : limits::kRealtimeQueueBytes;
}

std::optional<http::Response> Service::check_upgrade(const http::Request& head) const {
  const std::string* key = http::find_param(head.params, "apikey");
  // The comparison takes constant time so that response times do not tell how much of a guessed
  // key was right.
  if (!key || !crypto::equal_constant_time(*key, settings_.publishable_key)) {
    return refusal(401, "Invalid API key: send the publishable key of this server as the apikey parameter");
  }
  if (!parse_vsn(http::find_param(head.params, "vsn"))) return refusal(400, "Unsupported vsn: 1.0.0 and 2.0.0 are served");
  return std::nullopt;
}

void Service::accept(net::ip::tcp::socket socket, boost::beast::http::request<boost::beast::http::empty_body> request,
                     const http::Request& head, std::size_t loop) {
  // The optional is read without a test, so check_upgrade must have passed for this same request
  // head.
  const Vsn vsn = *parse_vsn(http::find_param(head.params, "vsn"));
  // The pointer made here is a temporary: the socket lives on only through references taken while
  // start() runs.
  std::make_shared<Socket>(std::move(socket), vsn, loop, *this)->start(std::move(request));
}

void Service::dispatch(Deliveries deliveries) {
  // Called with what the hub has already returned, so the hub's lock is not held here. The
  // receivers may belong to other loops, hence post() and not send().
  for (auto& d : deliveries) d.to->post(std::move(d.frame));
}

// Each path ends by calling next() once, which tells the caller that this message is done. For a
// join or a token change that happens only when the coroutine has finished, so a caller that waits
// for next() keeps a socket's messages in order.
void Service::handle(const std::shared_ptr<Socket>& socket, Message m, std::function<void()> next) {
  const Vsn vsn = socket->vsn();
  if (m.topic == "phoenix") {
    if (m.event == "heartbeat") socket->send(reply_ok(vsn, m.join_ref, m.ref, m.topic, json::object()));
    // The phoenix topic belongs to the connection itself and needs no join; events other than
    // heartbeat get no answer.
    return next();
  }
  if (m.event == "phx_join" || m.event == "access_token") {
    auto work = m.event == "phx_join" ? join(socket, std::move(m)) : switch_token(socket, std::move(m));
    // The exception is logged and goes no further, so next() still runs after a failed join and
    // the socket is not left waiting.
    net::co_spawn(socket->executor(), std::move(work), [next = std::move(next)](std::exception_ptr error) {
      if (error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          std::cerr << "[realtime] a join failed: " << e.what() << std::endl;
        }
      }
      next();
    });
    return;
  }
  // The join_ref is compared as well as the topic, so a late message from an earlier join of the
  // same topic does not act on the new one.
  if (!hub_.joined(socket->id(), m.topic, m.join_ref)) {
    socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic, "unmatched topic"));
    return next();
  }
  if (m.event == "phx_leave") {
    // The hub gives up the membership before the reply goes out, so the client hears ok only after
    // it has left.
    Deliveries leaves = hub_.leave(socket->id(), m.topic);
    socket->send(reply_ok(vsn, m.join_ref, m.ref, m.topic, json::object()));
    dispatch(std::move(leaves));
  } else if (m.event == "presence") {
    presence(socket, m);
  } else if (m.event == "broadcast") {
    broadcast(socket, m);
  } else {
    socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic, "unknown event " + m.event));
  }
  next();
}

void Service::presence(const std::shared_ptr<Socket>& socket, const Message& m) {
  const Vsn vsn = socket->vsn();
  const auto event = m.payload.find("event");
  const std::string what = event != m.payload.end() && event->is_string() ? event->get<std::string>() : "";
  if (what == "untrack") {
    Deliveries diff = hub_.untrack(socket->id(), m.topic);
    socket->send(reply_ok(vsn, m.join_ref, m.ref, m.topic, json::object()));
    return dispatch(std::move(diff));
  }
  // A missing event, or one that is not text, was read as empty above and is refused here too.
  if (what != "track") return socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic, "unknown presence event"));
  const auto payload = m.payload.find("payload");
  const json meta = payload == m.payload.end() ? json::object() : *payload;
  // The limit applies to the compact JSON text, not to the bytes the client sent; a payload of
  // exactly the limit still passes.
  if (meta.dump(-1, ' ', false, json::error_handler_t::replace).size() > limits::kRealtimePresenceBytes) {
    return socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic,
                                    "a presence payload may hold at most " + std::to_string(limits::kRealtimePresenceBytes) + " bytes"));
  }
  auto tracked = hub_.track(socket->id(), m.topic, meta);
  if (auto* reason = std::get_if<std::string>(&tracked)) return socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic, *reason));
  socket->send(reply_ok(vsn, m.join_ref, m.ref, m.topic, json::object()));
  dispatch(std::move(std::get<Deliveries>(tracked)));
}

void Service::broadcast(const std::shared_ptr<Socket>& socket, const Message& m) {
  const Vsn vsn = socket->vsn();
  if (!m.broadcast) return socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic, "a broadcast names its event"));
  auto deliveries = hub_.broadcast(socket->id(), m.topic, *m.broadcast);
  // handle() has already checked the membership, but the hub's lock was released in between, so
  // the channel may be gone by now.
  if (!deliveries) return socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic, "unmatched topic"));
  // The acknowledgement the client waits for when its channel asked for `ack`; harmless otherwise.
  socket->send(reply_ok(vsn, m.join_ref, m.ref, m.topic, json::object()));
  dispatch(std::move(*deliveries));
}

// The parameters are taken by value because the coroutine suspends, and references to a caller's
// temporaries could dangle by then. The connection comes from the pool of the given loop.
net::awaitable<bool> Service::may_join(std::size_t loop, db::Identity identity, std::string channel) {
  auto lease = co_await requests_.at(loop).acquire();
  std::string sql = kCanJoinSql;
  db::Params params = db::params(std::move(channel));
  const db::Result r = co_await db::RequestTx::read_once(*lease, std::move(identity), std::move(sql), std::move(params));
  // No row or a null answer counts as a refusal.
  co_return r.rows() == 1 && !r.is_null(0, 0) && r.boolean(0, 0);
}

// The checks run from cheap to costly: name, payload, room, token and listener before the one
// database query. Each refusal sends a single error reply and leaves the hub untouched, so an
// earlier join of the topic stays in force.
net::awaitable<void> Service::join(std::shared_ptr<Socket> socket, Message m) {
  const Vsn vsn = socket->vsn();
  const auto refuse = [&](const std::string& reason) { socket->send(reply_error(vsn, m.join_ref, m.ref, m.topic, reason)); };
  const auto channel = channel_of(m.topic);
  if (!channel || !served_channel(*channel)) {
    refuse("Unauthorized: there is no channel " + m.topic);
    co_return;
  }
  auto parsed = parse_join(m.payload, limits::kRealtimeBindingsPerJoin);
  if (auto* reason = std::get_if<std::string>(&parsed)) {
    refuse(*reason);
    co_return;
  }
  JoinConfig config = std::move(std::get<JoinConfig>(parsed));
  if (!hub_.has_room(socket->id(), m.topic)) {
    refuse("a connection may join at most " + std::to_string(limits::kRealtimeChannelsPerConnection) + " channels");
    co_return;
  }
  // A join without a token is passed on as empty text, and token_identity decides what that means.
  const std::string token = config.access_token.value_or("");
  auto who = auth::token_identity(token, settings_, auth::unix_now());
  if (auto* failure = std::get_if<jwt::Failure>(&who)) {
    refuse(std::string("Unauthorized: ") + jwt::describe(*failure));
    co_return;
  }
  auth::TokenIdentity identity = std::move(std::get<auth::TokenIdentity>(who));
  // Joining while changes cannot be followed would miss them silently: the client retries instead.
  if (!config.bindings.empty() && !listener_->listening()) {
    refuse("database changes cannot be followed at the moment; try again");
    co_return;
  }
  bool allowed = false;
  bool unavailable = false;
  try {
    db::Identity as = identity.identity;
    std::string name = *channel;
    allowed = co_await may_join(socket->loop(), std::move(as), std::move(name));
  } catch (const db::Error& e) {
    // Only an outage gets the "try again" reply. With any other database error `allowed` stays
    // false and the client is told it has no access.
    unavailable = e.unavailable();
  }
  if (unavailable) {
    refuse("the database is not available; try again");
    co_return;
  }
  if (!allowed) {
    refuse("Unauthorized: you do not have access to this channel");
    co_return;
  }
  // Topic and join_ref are copied, not moved, because the replies below still need them.
  MemberSpec spec{m.topic, m.join_ref, std::move(config), std::move(identity.identity), identity.expires_at};
  auto joined = hub_.join(socket, socket->info(), std::move(spec));
  // Room was checked before the wait for the database, so the hub has the last word and may still
  // refuse here.
  if (auto* reason = std::get_if<std::string>(&joined)) {
    refuse(*reason);
    co_return;
  }
  auto& done = std::get<Hub::Joined>(joined);
  // The client gets its ok with the binding ids first, then the presence snapshot; the leaves of a
  // replaced join go to the others last.
  socket->send(reply_ok(vsn, m.join_ref, m.ref, m.topic, {{"postgres_changes", done.bindings}}));
  if (done.presence_state) socket->send(*done.presence_state);
  dispatch(std::move(done.others));
}

net::awaitable<void> Service::switch_token(std::shared_ptr<Socket> socket, Message m) {
  // A token for a channel that is not joined is ignored without a reply.
  if (!hub_.joined(socket->id(), m.topic, m.join_ref)) co_return;
  const auto token_field = m.payload.find("access_token");
  // A missing token, or one that is not text, becomes empty and goes through the same check as any
  // other.
  const std::string token = token_field != m.payload.end() && token_field->is_string() ? token_field->get<std::string>() : "";
  auto who = auth::token_identity(token, settings_, auth::unix_now());
  if (std::holds_alternative<jwt::Failure>(who)) {
    dispatch(hub_.end_channel(socket->id(), m.topic));
    co_return;
  }
  auth::TokenIdentity identity = std::move(std::get<auth::TokenIdentity>(who));
  bool allowed = false;
  try {
    db::Identity as = identity.identity;
    // The optional can be read directly: a joined topic went through channel_of in join() and so
    // has the prefix.
    std::string name = *channel_of(m.topic);
    allowed = co_await may_join(socket->loop(), std::move(as), std::move(name));
  } catch (const db::Error&) {
    allowed = false;  // not confirmed: the channel ends and the client joins again
  }
  // set_identity answers false if the channel ended during the database wait. The old identity
  // stays in use until this call, so a refused token is never stored.
  if (!allowed || !hub_.set_identity(socket->id(), m.topic, identity.identity, identity.expires_at)) {
    dispatch(hub_.end_channel(socket->id(), m.topic));
    co_return;
  }
  // Without a ref the client has nothing to match a reply to, so none is sent.
  if (m.ref) socket->send(reply_ok(socket->vsn(), m.join_ref, m.ref, m.topic, json::object()));
}

void Service::tick(const std::shared_ptr<Socket>& socket) {
  // expired() returns its own list of topics, so ending channels inside the loop does not disturb
  // the iteration.
  for (const auto& topic : hub_.expired(socket->id(), auth::unix_now())) dispatch(hub_.end_channel(socket->id(), topic));
}

void Service::closed(std::uint64_t socket) { dispatch(hub_.remove_socket(socket)); }

// Nothing is sent until every message has been checked: if the third of five names a forbidden
// channel, the first two are not delivered either. `request` is held by reference across the
// waits, so the caller must keep it alive until the coroutine ends.
net::awaitable<http::Response> Service::handle(const http::Request& request, std::string_view path) {
  if (path != "/api/broadcast") co_return refusal(404, "Nothing answers /realtime/v1" + std::string(path));
  if (request.method != "POST") co_return refusal(405, "Broadcasts are sent with POST");
  auto who = auth::request_identity(request, settings_, auth::unix_now());
  if (auto* failure = std::get_if<jwt::Failure>(&who)) co_return refusal(401, jwt::describe(*failure));
  const db::Identity identity = std::get<db::Identity>(who);
  const std::size_t depth = static_cast<std::size_t>(settings_.max_json_depth);
  auto body = json_input::parse(request.body, depth);
  if (body.fault == json_input::Fault::too_deep) co_return refusal(400, json_input::too_deep_message(depth));
  const json& value = body.value;
  const auto messages = value.is_object() ? value.find("messages") : value.end();
  // The order of the tests matters: the iterator is read only after the value is known to be an
  // object that has the key.
  if (body.fault != json_input::Fault::none || !value.is_object() || messages == value.end() || !messages->is_array()) {
    co_return refusal(400, "The body must be {\"messages\": [{\"topic\", \"event\", \"payload\"}, …]}");
  }
  if (messages->size() > limits::kRealtimeBroadcastMessages) {
    co_return refusal(400, "At most " + std::to_string(limits::kRealtimeBroadcastMessages) + " messages per request");
  }
  std::vector<std::pair<std::string, BroadcastBody>> out;
  // Remembers the decision per channel, so twenty messages on one channel cost one query.
  std::map<std::string, bool> checked;
  for (const auto& item : *messages) {
    const auto topic = item.is_object() ? item.find("topic") : item.end();
    const auto event = item.is_object() ? item.find("event") : item.end();
    if (!item.is_object() || topic == item.end() || !topic->is_string() || event == item.end() || !event->is_string()) {
      co_return refusal(400, "Each message names its topic and event");
    }
    const std::string channel = topic->get<std::string>();
    if (!checked.count(channel)) {
      bool allowed = false;
      if (served_channel(channel)) {
        try {
          db::Identity as = identity;
          std::string name = channel;
          allowed = co_await may_join(request.loop, std::move(as), std::move(name));
        } catch (const db::Error& e) {
          // An outage is passed on to the caller instead of being reported as a missing right;
          // other database errors leave the channel forbidden and end in 403.
          if (e.unavailable()) throw;
        }
      }
      checked[channel] = allowed;
    }
    if (!checked[channel]) co_return refusal(403, "Unauthorized: you may not broadcast on " + channel);
    const auto payload = item.find("payload");
    BroadcastBody b;
    b.event = event->get<std::string>();
    b.payload = payload == item.end() ? "{}" : payload->dump(-1, ' ', false, json::error_handler_t::replace);
    // Topics in the body are bare channel names, while the hub knows them with the prefix that
    // sockets use.
    out.emplace_back(std::string(kTopicPrefix) + channel, std::move(b));
  }
  for (const auto& [topic, b] : out) {
    if (auto deliveries = hub_.broadcast(std::nullopt, topic, b)) dispatch(std::move(*deliveries));
  }
  // 202 says the messages were accepted, also when nobody is on the channel.
  co_return http::Response::json(202, json::object());
}

// --- Database changes ---------------------------------------------------------------------------

void Service::notified(std::string payload) {
  // pending_ and publishing_ are used here without a lock, so this must run on the first loop, the
  // one publish_changes is spawned on.
  pending_.push_back(std::move(payload));
  if (publishing_) return;
  publishing_ = true;
  net::co_spawn(loops_.front(), publish_changes(), net::detached);
}

// Events are published strictly one after another, which keeps them in the order of their
// notifications. Those that arrive during a wait join the queue and are taken by the same loop.
net::awaitable<void> Service::publish_changes() {
  while (!pending_.empty()) {
    std::string next = std::move(pending_.front());
    pending_.pop_front();
    try {
      co_await publish_change(std::move(next));
    } catch (const std::exception& e) {
      // The event has already left the queue, so a failure drops it without a retry and the next
      // one goes ahead.
      std::cerr << "[realtime] a change event was not published: " << e.what() << std::endl;
    }
  }
  // There is no suspension between finding the queue empty and clearing the flag, so a
  // notification is either seen by the loop above or starts a new run.
  publishing_ = false;
}

net::awaitable<void> Service::publish_change(std::string payload) {
  if (payload.substr(0, kChangePrefix.size()) != kChangePrefix) co_return;
  const std::string event_id = payload.substr(kChangePrefix.size());
  std::string record, columns_text, at;
  {
    auto lease = co_await admin_.at(0).acquire();
    std::string sql = kEventSql;
    db::Params params = db::params(event_id);
    const db::Result row = co_await lease->run(std::move(sql), std::move(params));
    // The row may be gone by the time it is read; then there is nothing to publish. The values are
    // copied out because the result and its connection end with this block.
    if (row.rows() != 1) co_return;
    record = std::string(row.get(0, 0));
    columns_text = std::string(row.get(0, 1));
    at = std::string(row.get(0, 2));
  }
  // With exceptions off, bad JSON gives a discarded value, which the object test below turns away.
  const json columns = json::parse(columns_text, nullptr, false);
  if (!columns.is_object()) co_return;
  const auto candidates = hub_.change_candidates(columns);
  // One check per account: every channel of that account sees the row or none does.
  std::map<std::string, std::vector<const Hub::Candidate*>> by_account;
  for (const auto& c : candidates) {
    // Channels without an account are left out. The pointers refer into `candidates`, which must
    // stay unchanged until deliver_change has run.
    if (!c.account.empty()) by_account[c.account].push_back(&c);
  }
  if (by_account.empty()) co_return;

  std::vector<const std::vector<const Hub::Candidate*>*> groups;
  std::vector<db::Identity> identities;
  for (const auto& [_, group] : by_account) {
    groups.push_back(&group);
    // Groups and identities grow together, so visible[i] below answers for groups[i]. The first
    // channel's identity stands for its whole account.
    identities.push_back(group.front()->identity);
  }
  std::string checked_id = event_id;
  const std::vector<bool> visible = co_await check_accounts(std::move(checked_id), std::move(identities));
  std::vector<const Hub::Candidate*> shown;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (visible[i]) shown.insert(shown.end(), groups[i]->begin(), groups[i]->end());
  }
  if (shown.empty()) co_return;
  // The row text is built once and shared by all receivers, however many channels match.
  const auto data = std::make_shared<const std::string>(change_data(record, at));
  dispatch(hub_.deliver_change(shown, data));
}

// Answers one boolean per identity, in order, and false wherever the check fails. The list must
// not be empty, since front() is read; publish_change returns early when there are no accounts.
net::awaitable<std::vector<bool>> Service::check_accounts_on(std::size_t loop, std::string event_id, std::vector<db::Identity> identities) {
  std::vector<bool> visible(identities.size(), false);
  auto lease = co_await requests_.at(loop).acquire();
  // The grouped accounts are all signed in (anonymous callers never reach a topic): one identity
  // for the role, then every account's claims in one call.
  db::Statements statements;
  statements.emplace_back(kIdentitySql, db::params(identities.front().role, identities.front().claims));
  statements.emplace_back(kVisibleToSql, db::params(event_id, text_array(identities)));
  bool answered = false;
  try {
    const auto results = co_await lease->pipeline(std::move(statements));
    // Result 0 belongs to the set_config statement; the visibility array is result 1.
    const db::Result& r = results.at(1);
    if (r.rows() == 1 && !r.is_null(0, 0)) {
      // An array of the wrong shape or length turns into all false and still counts as answered,
      // so the single checks below do not run for it.
      visible = booleans(r.get(0, 0), identities.size());
      answered = true;
    }
  } catch (const db::Error&) {
    answered = false;
  }
  if (!answered) {
    // One account's failure must not decide for the others: each is asked alone.
    for (std::size_t i = 0; i < identities.size(); ++i) {
      try {
        db::Identity as = identities[i];
        std::string sql = kVisibleSql;
        db::Params params = db::params(event_id);
        // These checks run one after another on the connection already held, so the slow path
        // takes no further connection from the pool.
        const db::Result r = co_await db::RequestTx::read_once(*lease, std::move(as), std::move(sql), std::move(params));
        visible[i] = r.rows() == 1 && r.boolean(0, 0);
      } catch (const db::Error&) {
        visible[i] = false;
      }
    }
  }
  co_return visible;
}

net::awaitable<std::vector<bool>> Service::check_accounts(std::string event_id, std::vector<db::Identity> identities) {
  // Many accounts are split over the loops' pools, so their checks run on several connections at
  // once; each share is one pipeline.
  constexpr std::size_t kPerShare = 32;
  // Rounds up to shares of at most 32 while there are loops enough. 100 accounts on 8 loops give 4
  // shares of 25; on 2 loops they give 2 shares of 50. Up to 32 accounts stay in one share.
  const std::size_t shares = std::max<std::size_t>(1, std::min(loops_.size(), (identities.size() + kPerShare - 1) / kPerShare));
  if (shares == 1) co_return co_await check_accounts_on(0, std::move(event_id), std::move(identities));
  struct Gathering {
    std::vector<bool> visible;
    std::size_t left;
    net::steady_timer all_in;
  };
  // The timer never fires by itself: it serves as a signal that the last share cancels. The struct
  // is shared because the completion handlers use it from outside this coroutine.
  auto gathering = std::make_shared<Gathering>(Gathering{std::vector<bool>(identities.size(), false), shares,
                                                         net::steady_timer(loops_.front(), net::steady_timer::time_point::max())});
  const std::size_t per_share = (identities.size() + shares - 1) / shares;
  for (std::size_t k = 0; k < shares; ++k) {
    const std::size_t from = k * per_share;
    const std::size_t to = std::min(identities.size(), from + per_share);
    std::vector<db::Identity> share(identities.begin() + static_cast<std::ptrdiff_t>(from), identities.begin() + static_cast<std::ptrdiff_t>(to));
    auto home = loops_.front();
    // Each share gets its own copy of the id and its accounts, as it runs on another loop while
    // this function goes on.
    net::co_spawn(loops_[k], check_accounts_on(k, event_id, std::move(share)),
                  [gathering, home, from](std::exception_ptr error, std::vector<bool> answer) {
                    // Answers are posted back to the first loop, so `visible` and `left` are
                    // changed in one place without a lock. Writing from several threads would be a
                    // data race even at different indexes, because vector<bool> packs its bits.
                    net::post(home, [gathering, from, error, answer = std::move(answer)] {
                      if (!error) {
                        for (std::size_t i = 0; i < answer.size(); ++i) gathering->visible[from + i] = answer[i];
                      }
                      // A share that threw is counted too and its accounts stay false; otherwise
                      // the wait below would never end.
                      if (--gathering->left == 0) gathering->all_in.cancel();
                    });
                  });
  }
  boost::system::error_code ec;
  // The cancel arrives as an error code, which is expected and ignored. Nothing suspends between
  // spawning the shares and this wait, so on a single-threaded first loop the cancel cannot come
  // before the wait has begun and be lost.
  co_await gathering->all_in.async_wait(net::redirect_error(net::use_awaitable, ec));
  co_return gathering->visible;
}

// Rows inserted while nobody listens would be missed silently, so the channels end instead. join()
// refuses new bindings until the listener is back.
void Service::listener_lost() { dispatch(hub_.end_change_channels()); }

}  // namespace zunta::backend::realtime
