/*
 * Answers the auth endpoints: sign-up, password and refresh grants, the signed-in user, logout,
 * recovery and one-time links. handle wraps route, which picks one coroutine per path and method;
 * each checks its input first, then leases a connection from the pool of the request's own loop.
 * Every way of signing in ends in mint, which stores a refresh token's hash and signs an access
 * token naming the session. Callers commit before they answer or send mail, so no token leaves the
 * server before its row exists. Password hashing runs on the blocking pool, and no connection may
 * be held across it.
 */
#include "auth/auth_api.hpp"

#include <nlohmann/json.hpp>
#include <variant>

#include "auth/identity.hpp"
#include "auth/rules.hpp"
#include "blocking.hpp"
#include "core/crypto.hpp"
#include "core/ids.hpp"
#include "core/json_input.hpp"
#include "core/jwt.hpp"
#include "core/limits.hpp"
#include "errors.hpp"
#include "http/query_string.hpp"

namespace zunta::backend::auth {

using nlohmann::json;
using http::Request;
using http::Response;
namespace net = boost::asio;

namespace {

// Code and message are each written under two names, so clients reading either field find them.
Response auth_error(int status, const std::string& code, const std::string& message) {
  Response r = Response::json(status, {{"code", code}, {"error_code", code}, {"msg", message}, {"message", message}});
  return r;
}

// The usual error fields plus a weak_password object with the reasons. The text spells out 6
// characters, so it has to change together with limits::kPasswordMinLength, which check_password
// compares against.
Response weak_password() {
  json body = {{"code", "weak_password"},
               {"error_code", "weak_password"},
               {"msg", "Password should be at least 6 characters."},
               {"message", "Password should be at least 6 characters."},
               {"weak_password", {{"reasons", {"length"}}, {"message", "Password should be at least 6 characters."}}}};
  return Response::json(422, body);
}

Response invalid_email() {
  return auth_error(400, "email_address_invalid", "Unable to validate email address: invalid format");
}

// The request body as a JSON object, or the error to answer.
std::variant<json, Response> body_object(const Request& request, std::size_t max_depth) {
  // An empty body counts as an empty object, so the endpoint's own check for missing fields gives
  // the answer.
  if (request.body.empty()) return json::object();
  auto parsed = json_input::parse(request.body, max_depth);
  if (parsed.fault == json_input::Fault::too_deep) {
    return auth_error(400, "validation_failed", json_input::too_deep_message(max_depth));
  }
  // Arrays, strings, numbers and null are refused here, so callers can look up keys without
  // checking the type again.
  if (!parsed.value.is_object()) return auth_error(400, "validation_failed", "The request body must be a JSON object");
  // The move is needed because a member of a local is not moved implicitly on return; without it
  // the whole document would be copied.
  return std::move(parsed.value);
}

// Returns a pointer into body, valid only while that document lives. Null covers both a missing
// key and a value that is not a string.
const std::string* string_field(const json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// Password checks shared by sign-up and update: the caller answers the returned error.
std::optional<Response> check_password(const std::string& password) {
  // This limit counts bytes and comes first, so the length count and the later hashing work on
  // bounded input. A password of exactly the limit passes.
  if (password.size() > limits::kPasswordMaxBytes) {
    return auth_error(422, "validation_failed", "Password cannot be longer than 1024 bytes");
  }
  if (password_length(password) < limits::kPasswordMinLength) return weak_password();
  return std::nullopt;
}

// The `data` field as JSON text: nullopt when absent or null, or the error to answer.
std::variant<std::optional<std::string>, Response> metadata_field(const json& body) {
  const auto it = body.find("data");
  if (it == body.end() || it->is_null()) return std::nullopt;
  // The size is measured on the re-serialized text, so whitespace in the request does not count
  // towards the limit.
  std::string text = it->dump();
  if (!it->is_object() || text.size() > limits::kMetadataMaxBytes) {
    return auth_error(400, "validation_failed", "User metadata must be a JSON object of at most 16 KiB");
  }
  return std::optional<std::string>(std::move(text));
}

// Encoding keeps characters such as & and = inside a value from splitting the fragment of a
// redirect.
std::string fragment_value(const std::string& text) { return http::percent_encode(text); }

}  // namespace

// What a successful sign-in or refresh hands back. refresh_token is the raw value, which exists
// only here and in the answer, since the database keeps its hash.
struct AuthApi::Session {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;
  json user;

  // expires_in must be the same setting mint used for expires_at: minted at 1000 with a lifetime
  // of 3600, the answer says expires_at 4600 and expires_in 3600.
  json to_json(int expires_in) const {
    return {{"access_token", access_token}, {"token_type", "bearer"},       {"expires_in", expires_in},
            {"expires_at", expires_at},     {"refresh_token", refresh_token}, {"user", user}};
  }
};

// public_url may still be empty here; serve passes an empty one and sets the real address once the
// API port is bound.
AuthApi::AuthApi(const Settings& settings, db::Pools& admin, net::any_io_executor blocking, std::string public_url)
    : settings_(settings),
      admin_(admin),
      blocking_(std::move(blocking)),
      outbox_(settings.outbox_dir),
      public_url_(std::move(public_url)) {}

// Runs route and turns database refusals into a 400 in the auth error shape. Errors that are
// rethrown leave without the version header.
net::awaitable<Response> AuthApi::handle(const Request& request, std::string_view path) {
  Response r;
  try {
    r = co_await route(request, path);
  } catch (const db::Error& e) {
    // A value the database refuses (text it cannot store in JSON, say) is the caller's to fix;
    // faults of the server itself still end as 500.
    if (e.unavailable() || status_for(e, false) >= 500) throw;
    r = auth_error(400, "validation_failed", std::string("The database refused a value of this request: ") + e.what());
  }
  // Set after the catch, so refusals carry the header just as successes do.
  r.set("X-Supabase-Api-Version", "2024-01-01");
  co_return r;
}

// Path and method must both match exactly, so a known path with the wrong method ends in the 404
// too.
net::awaitable<Response> AuthApi::route(const Request& request, std::string_view path) {
  Response r;
  const std::string& m = request.method;
  if (path == "/signup" && m == "POST") r = co_await signup(request);
  else if (path == "/token" && m == "POST") r = co_await token(request);
  else if (path == "/user" && m == "GET") r = co_await get_user(request);
  else if (path == "/user" && m == "PUT") r = co_await update_user(request);
  else if (path == "/logout" && m == "POST") r = co_await logout(request);
  else if (path == "/recover" && m == "POST") r = co_await recover(request);
  else if (path == "/verify" && m == "GET") r = co_await verify_link(request);
  else if (path == "/verify" && m == "POST") r = co_await verify_otp(request);
  else if (path == "/health" && m == "GET") r = Response::json(200, {{"name", "zunta-auth"}, {"description", "ok"}});
  else r = auth_error(404, "not_found", "No auth endpoint answers " + m + " " + std::string(path));
  co_return r;
}

// sub, role and session_id are what token_caller reads back, so they must stay in step with it.
// The metadata is copied into the token, so a later change shows only in tokens issued after it.
// at throws if the user document lacks a field.
std::string AuthApi::issue_access_token(const json& user, const std::string& session_id, std::int64_t now) {
  const json claims = {{"iss", public_url_ + "/auth/v1"},
                       {"sub", user.at("id")},
                       {"aud", "authenticated"},
                       {"exp", now + settings_.access_token_seconds},
                       {"iat", now},
                       {"email", user.at("email")},
                       {"phone", ""},
                       {"app_metadata", user.at("app_metadata")},
                       {"user_metadata", user.at("user_metadata")},
                       {"role", "authenticated"},
                       {"aal", "aal1"},
                       {"amr", json::array({{{"method", "password"}, {"timestamp", now}}})},
                       {"session_id", session_id},
                       {"is_anonymous", false}};
  return jwt::sign(claims, settings_.jwt_secret);
}

// Starts a new session for a user whose identity is already proven, and mints its first refresh
// token, which has no parent. It does not commit: the caller must do so before handing out the
// result. The id is taken by value because a coroutine may outlive the temporaries passed to it.
net::awaitable<AuthApi::Session> AuthApi::open_session(db::Transaction& tx, std::string user_id) {
  const auto session = co_await tx.exec("insert into auth.sessions (user_id) values ($1) returning id", db::params(user_id));
  const std::string session_id(session.get(0, 0));
  co_await tx.exec("update auth.users set last_sign_in_at = now() where id = $1", db::params(user_id));
  co_return co_await mint(tx, session_id, user_id, db::Param());
}

// Issues one refresh token and one access token for an existing session. parent is the id of the
// refresh token being replaced, or null for the first in a session. Like open_session, it leaves
// the commit to the caller.
net::awaitable<AuthApi::Session> AuthApi::mint(db::Transaction& tx, std::string session_id, std::string user_id,
                                               db::Param parent) {
  Session s;
  s.refresh_token = crypto::random_token(32);
  // Only the hash is stored, so the table alone does not yield usable tokens; refresh_grant hashes
  // the presented token to find this row.
  co_await tx.exec("insert into auth.refresh_tokens (token_hash, session_id, user_id, parent) values ($1, $2, $3, $4)",
                   db::params(crypto::sha256_hex(s.refresh_token), session_id, user_id, parent));
  // Read after the caller's updates, as a separate statement: a function in RETURNING would still
  // see the row before an update.
  const auto user = co_await tx.exec("select auth.user_json($1)::text", db::params(user_id));
  s.user = json::parse(user.get(0, 0));
  // One clock reading serves both the answer's expires_at and the token's exp claim, so the two
  // agree.
  const std::int64_t now = unix_now();
  s.expires_at = now + settings_.access_token_seconds;
  s.access_token = issue_access_token(s.user, session_id, now);
  co_return s;
}

// Creates a token for a mailed link and returns the raw value, storing its hash. The redirect is
// stored with it, so redeeming uses the address accepted at request time and not one taken from
// the link. The database clock sets the expiry, the same clock redeem compares with.
net::awaitable<std::string> AuthApi::one_time_token(db::Transaction& tx, std::string user_id, std::string kind,
                                                    std::string redirect) {
  std::string token = crypto::random_token(32);
  co_await tx.exec(
      "insert into auth.one_time_tokens (token_hash, user_id, kind, redirect_to, expires_at) "
      "values ($1, $2, $3, $4, now() + make_interval(secs => $5::int))",
      db::params(crypto::sha256_hex(token), user_id, kind, redirect, std::to_string(settings_.one_time_token_seconds)));
  co_return token;
}

// The first entry of the allow list doubles as the default. An empty result means none is
// configured, and callers must handle that before building a Location.
std::string AuthApi::default_redirect() const {
  return settings_.redirect_allow_list.empty() ? std::string() : settings_.redirect_allow_list.front();
}

// An absent parameter falls back to the default, while one that is present but not allowed is an
// error and is not silently replaced.
std::variant<std::string, Response> AuthApi::redirect_target(const Request& request) const {
  const std::string* asked = http::find_param(request.params, "redirect_to");
  if (!asked) return default_redirect();
  if (!redirect_allowed(*asked, settings_.redirect_allow_list)) {
    return auth_error(400, "validation_failed", "redirect_to is not an allowed address");
  }
  return *asked;
}

// Leads to verify_link, which a browser can open without the API key. The token is encoded; type
// goes in as it is, so pass only plain words.
std::string AuthApi::link(const std::string& token, const char* type) const {
  return public_url_ + "/auth/v1/verify?token=" + http::percent_encode(token) + "&type=" + type;
}

// --- sign-up -----------------------------------------------------------------------------------------

net::awaitable<Response> AuthApi::signup(const Request& request) {
  // All input checks come before the hashing, so a request that will be refused anyway does not
  // take a blocking thread or a connection.
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const json& body = std::get<json>(parsed);
  const std::string* email_text = string_field(body, "email");
  const std::string* password = string_field(body, "password");
  if (!email_text || !password) co_return auth_error(400, "validation_failed", "Signup requires an email and a password");
  const auto email = normalize_email(*email_text);
  if (!email) co_return invalid_email();
  if (auto refusal = check_password(*password)) co_return *refusal;
  auto metadata = metadata_field(body);
  if (auto* r = std::get_if<Response>(&metadata)) co_return *r;
  // Absent metadata is stored as an empty object rather than null, which lets update_user merge
  // into it later.
  const std::string metadata_text = std::get<std::optional<std::string>>(metadata).value_or("{}");
  auto target = redirect_target(request);
  if (auto* r = std::get_if<Response>(&target)) co_return *r;
  const std::string redirect = std::get<std::string>(target);
  const bool confirm = settings_.require_email_confirmation;
  // With confirmation on, the mailed link needs an address to return to; without one the account
  // could be created but the link would lead nowhere.
  if (confirm && redirect.empty()) co_return auth_error(500, "unexpected_failure", "No confirmation address is configured");

  // The password is copied into the task, which runs on another thread. The connection is acquired
  // only after the hash is ready.
  auto hashing = [pw = *password] { return crypto::hash_password(pw); };
  const std::string hash = co_await on_blocking_pool(blocking_, std::move(hashing));
  auto lease = co_await admin_.at(request.loop).acquire();
  db::Transaction tx(*lease);
  // The conflict clause lets the database decide between simultaneous sign-ups with one address:
  // exactly one gets a row back, the other gets none and no error. With confirm set,
  // email_confirmed_at stays null until the link is opened.
  const auto inserted = co_await tx.exec(
      "insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at) "
      "values ($1, $2, $3::jsonb, case when $4::boolean then null else now() end) "
      "on conflict (email) do nothing returning id", db::params(*email, hash, metadata_text, confirm ? "true" : "false"));
  if (inserted.rows() == 0) {
    if (!confirm) co_return auth_error(422, "user_already_exists", "User already registered");
    // With confirmation on, a taken address answers like a new one but with no identities, so the
    // answer does not reveal more than the client needs to say "address taken".
    const auto fake = co_await tx.exec(
        "select jsonb_build_object('id', gen_random_uuid(), 'aud', 'authenticated', 'role', 'authenticated', "
        "'email', $1::text, 'phone', '', 'app_metadata', jsonb_build_object('provider', 'email', 'providers', "
        "jsonb_build_array('email')), 'user_metadata', '{}'::jsonb, 'identities', '[]'::jsonb, 'created_at', now(), "
        "'updated_at', now(), 'is_anonymous', false)::text", db::params(*email));
    // Nothing was inserted, so leaving without a commit loses nothing. The id in this answer is
    // random and belongs to no account.
    co_return Response::json_text(200, std::string(fake.get(0, 0)));
  }
  const std::string user_id(inserted.get(0, 0));
  // Without confirmation the sign-up is also a sign-in: the account and its first session are
  // committed together or not at all.
  if (!confirm) {
    const Session s = co_await open_session(tx, user_id);
    co_await tx.commit();
    co_return Response::json(200, s.to_json(settings_.access_token_seconds));
  }
  const std::string token = co_await one_time_token(tx, user_id, std::string("signup"), redirect);
  const auto user = co_await tx.exec("select auth.user_json($1)::text", db::params(user_id));
  co_await tx.commit();
  // Sent after the commit, so a mailed link does not point to a token whose insert failed.
  outbox_.send(*email, "Conferma il tuo account Zunta",
               "Per confermare il tuo indirizzo email apri questo collegamento (vale una sola volta):\r\n\r\n" +
                   link(token, "signup") + "\r\n\r\nSe non hai creato tu l'account, ignora questo messaggio.\r\n",
               "signup");
  co_return Response::json_text(200, std::string(user.get(0, 0)));
}

// --- tokens ------------------------------------------------------------------------------------------

net::awaitable<Response> AuthApi::token(const Request& request) {
  // The grant type comes from the query string, not from the body; anything missing or different
  // falls through to the error.
  const std::string* grant = http::find_param(request.params, "grant_type");
  if (grant && *grant == "password") co_return co_await password_grant(request);
  if (grant && *grant == "refresh_token") co_return co_await refresh_grant(request);
  co_return auth_error(400, "validation_failed", "Unsupported grant_type");
}

net::awaitable<Response> AuthApi::password_grant(const Request& request) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const json& body = std::get<json>(parsed);
  const std::string* email_text = string_field(body, "email");
  const std::string* password = string_field(body, "password");
  if (!email_text || !password) co_return auth_error(400, "validation_failed", "Sign-in requires an email and a password");
  const auto email = normalize_email(*email_text);
  // One answer for a malformed or unknown address, an overlong password and a wrong one, so the
  // reply does not tell which it was.
  const auto refused = [] { return auth_error(400, "invalid_credentials", "Invalid login credentials"); };
  if (!email || password->size() > limits::kPasswordMaxBytes) co_return refused();

  std::optional<std::string> user_id;
  std::string stored;
  bool confirmed = false;
  {
    // The inner block ends the lease before the password check below, which is why the columns are
    // copied into locals declared outside it.
    auto lease = co_await admin_.at(request.loop).acquire();
    const auto found = co_await lease->run(
        "select id, encrypted_password, email_confirmed_at is not null from auth.users where email = $1", db::params(*email));
    if (found.rows() == 1) {
      user_id = std::string(found.get(0, 0));
      stored = std::string(found.get(0, 1));
      confirmed = found.boolean(0, 2);
    }
  }
  // argon2id runs with no connection held: it takes longer than many whole requests.
  if (!user_id) {
    // An unknown address still pays for a password check, so the response time does not reveal
    // that no account exists. The result is thrown away.
    auto burning = [pw = *password] {
      crypto::verify_password_dummy(pw);
      return true;
    };
    co_await on_blocking_pool(blocking_, std::move(burning));
    co_return refused();
  }
  auto checking = [pw = *password, stored] { return crypto::verify_password(pw, stored); };
  const bool matches = co_await on_blocking_pool(blocking_, std::move(checking));
  if (!matches) co_return refused();
  // Checked only after the password matched, so only someone who knows the password learns that
  // the address is unconfirmed.
  if (!confirmed) co_return auth_error(400, "email_not_confirmed", "Email not confirmed");
  // A second lease, since the first was returned before hashing. The session row and its refresh
  // token are committed as one.
  auto lease = co_await admin_.at(request.loop).acquire();
  db::Transaction tx(*lease);
  const Session s = co_await open_session(tx, *user_id);
  co_await tx.commit();
  co_return Response::json(200, s.to_json(settings_.access_token_seconds));
}

net::awaitable<Response> AuthApi::refresh_grant(const Request& request) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const std::string* token = string_field(std::get<json>(parsed), "refresh_token");
  if (!token || token->empty()) co_return auth_error(400, "validation_failed", "A refresh_token is required");
  const auto not_found = [] {
    return auth_error(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  };
  // Overlong values are answered like unknown tokens, without hashing them or asking the database.
  if (token->size() > 200) co_return not_found();

  auto lease = co_await admin_.at(request.loop).acquire();
  db::Transaction tx(*lease);
  // The row lock makes two refreshes with one token take turns: the second sees it rotated.
  const auto row = co_await tx.exec(
      "select id, session_id, user_id, revoked_at is not null, "
      "coalesce(now() - revoked_at < make_interval(secs => $2::int), false) "
      "from auth.refresh_tokens where token_hash = $1 for update", db::params(crypto::sha256_hex(*token), std::to_string(settings_.refresh_reuse_seconds)));
  if (row.rows() == 0) co_return not_found();
  const std::string id(row.get(0, 0)), session_id(row.get(0, 1)), user_id(row.get(0, 2));
  // Column 3 tells whether the token was already rotated, column 4 whether that was within
  // refresh_reuse_seconds. With a window of 10, a token revoked 4 seconds ago gives true and true,
  // one revoked 15 seconds ago true and false. A token never revoked has a null time, which
  // coalesce turns into false.
  const bool revoked = row.boolean(0, 3);
  const bool just_rotated = row.boolean(0, 4);
  if (revoked && !just_rotated) {
    // A token used again long after rotation may have leaked: end the whole session.
    co_await tx.exec("delete from auth.sessions where id = $1", db::params(session_id));
    // The commit has to come before the error answer, otherwise the deletion of the session would
    // not last.
    co_await tx.commit();
    co_return auth_error(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  // Inside the reuse window revoked_at is left as it is, so the window runs from the first
  // rotation and repeated use does not extend it. A client that lost the first answer can thus
  // retry and get another token.
  if (!revoked) co_await tx.exec("update auth.refresh_tokens set revoked_at = now() where id = $1", db::params(id));
  co_await tx.exec("update auth.sessions set refreshed_at = now() where id = $1", db::params(session_id));
  // The presented token becomes the parent, so two refreshes within the window give two tokens
  // with the same parent.
  const Session s = co_await mint(tx, session_id, user_id, db::Param(id));
  co_await tx.commit();
  co_return Response::json(200, s.to_json(settings_.access_token_seconds));
}

// --- the signed-in user --------------------------------------------------------------------------------

namespace {

// The caller of /user or /logout from the access token: the user and the session it names.
using Caller = std::variant<std::pair<std::string, std::string>, Response>;

// The token's own checks, which need no database.
Caller token_caller(const Request& request, const Settings& settings) {
  // Shared by /user and /logout. It proves only that the token is genuine and names a user's
  // session; whether that session still exists is for session_exists to say.
  const std::string_view token = bearer_token(request);
  if (token.empty()) return auth_error(401, "no_authorization", "This endpoint requires a Bearer token");
  auto verified = jwt::verify(token, settings.jwt_secret, unix_now());
  if (auto* failure = std::get_if<jwt::Failure>(&verified)) {
    return auth_error(401, "bad_jwt", std::string("invalid JWT: ") + jwt::describe(*failure));
  }
  const json& claims = std::get<jwt::Verified>(verified).claims;
  const auto sid = claims.find("session_id");
  // Other roles may be signed with the same secret but name no user. The end check must come
  // before is_string, which dereferences the iterator.
  if (claims.at("role") != "authenticated" || sid == claims.end() || !sid->is_string()) {
    return auth_error(401, "bad_jwt", "invalid JWT: not a user's access token");
  }
  // The order is user id, then session id. Callers read first and second by position, so keep it.
  return std::make_pair(claims.at("sub").get<std::string>(), sid->get<std::string>());
}

// Separate from the 401 answers above: the token itself is valid, but its session has been ended.
Response session_not_found() {
  return auth_error(403, "session_not_found", "Session from session_id claim in JWT does not exist");
}

net::awaitable<bool> session_exists(db::Connection& conn, std::string user_id, std::string session_id) {
  // Compared as uuids so the lookup uses the key; ids of any other shape name no session.
  if (!is_uuid(user_id) || !is_uuid(session_id)) co_return false;
  // Both ids must match, so a session belonging to another user counts as missing. The parameters
  // are in the opposite order to the function's arguments.
  const auto found = co_await conn.run("select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid",
                                       db::params(session_id, user_id));
  co_return found.rows() > 0;
}

// The token's checks and then its session, which must still exist unless `session_optional`.
net::awaitable<Caller> caller_of(const Request& request, const Settings& settings, db::Connection& conn,
                                 bool session_optional) {
  // The token is checked first, so a bad one costs no query on the connection the caller already
  // holds.
  Caller caller = token_caller(request, settings);
  if (std::holds_alternative<Response>(caller)) co_return caller;
  const auto ids = std::get<0>(caller);
  // logout makes the session optional, so signing out again after the session has ended still
  // succeeds instead of answering 403.
  if (!session_optional) {
    const bool exists = co_await session_exists(conn, ids.first, ids.second);
    if (!exists) co_return session_not_found();
  }
  co_return caller;
}

}  // namespace

net::awaitable<Response> AuthApi::get_user(const Request& request) {
  auto lease = co_await admin_.at(request.loop).acquire();
  auto caller = co_await caller_of(request, settings_, *lease, false);
  if (auto* r = std::get_if<Response>(&caller)) co_return *r;
  const auto user = co_await lease->run("select auth.user_json($1)::text", db::params(std::get<0>(caller).first));
  // Covers both no row and a null document, so a missing account is not sent back as an empty
  // user.
  if (user.rows() == 0 || user.is_null(0, 0)) co_return auth_error(403, "user_not_found", "User from sub claim in JWT does not exist");
  co_return Response::json_text(200, std::string(user.get(0, 0)));
}

// Changes metadata, email and password in one statement. Fields the body leaves out stay null
// parameters, which the SQL turns into "keep the old value". With a new password the work splits
// into two leases, with the hashing between them.
net::awaitable<Response> AuthApi::update_user(const Request& request) {
  // The token first: nothing of the body is read for a caller who is not signed in.
  const Caller caller = token_caller(request, settings_);
  if (auto* r = std::get_if<Response>(&caller)) co_return *r;
  const std::string user_id = std::get<0>(caller).first;
  const std::string session_id = std::get<0>(caller).second;

  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const json& body = std::get<json>(parsed);
  auto metadata_or = metadata_field(body);
  if (auto* r = std::get_if<Response>(&metadata_or)) co_return *r;
  // metadata_field's optional string is the same type as db::Param, so an absent field goes
  // straight through as an SQL null.
  const db::Param metadata = std::get<db::Param>(metadata_or);
  db::Param email, hash;
  // A null email means no change, but a present value of any other type is refused as an invalid
  // address.
  if (const auto it = body.find("email"); it != body.end() && !it->is_null()) {
    const auto normalized = it->is_string() ? normalize_email(it->get<std::string>()) : std::nullopt;
    if (!normalized) co_return invalid_email();
    email = *normalized;
  }
  const std::string* password = string_field(body, "password");
  if (password) {
    if (auto refusal = check_password(*password)) co_return *refusal;
  }

  // Held in an optional so that it can be given back before the hashing and taken again
  // afterwards.
  std::optional<db::Pool::Lease> lease;
  lease.emplace(co_await admin_.at(request.loop).acquire());
  // Comes before any hashing, so a token whose session has ended does not cost a password check.
  const bool exists = co_await session_exists(**lease, user_id, session_id);
  if (!exists) co_return session_not_found();
  if (password) {
    const auto current = co_await (*lease)->run("select encrypted_password from auth.users where id = $1", db::params(user_id));
    // Stays empty when the account is gone; the comparison is then skipped and the update below
    // finds no row.
    const std::string stored = current.rows() == 1 ? std::string(current.get(0, 0)) : std::string();
    // argon2id runs with no connection held: it takes longer than many whole requests.
    lease.reset();
    bool same = false;
    if (!stored.empty()) {
      auto checking = [pw = *password, stored] { return crypto::verify_password(pw, stored); };
      same = co_await on_blocking_pool(blocking_, std::move(checking));
    }
    if (same) {
      co_return auth_error(422, "same_password", "New password should be different from the old password.");
    }
    auto hashing = [pw = *password] { return crypto::hash_password(pw); };
    hash = co_await on_blocking_pool(blocking_, std::move(hashing));
    // From here the lease is held again whichever branch ran, as the update below relies on it.
    lease.emplace(co_await admin_.at(request.loop).acquire());
  }
  try {
    // The || operator merges top-level keys: stored {"a":1,"b":2} with {"b":3} becomes
    // {"a":1,"b":3}, and nested objects are replaced whole. Keys cannot be removed this way, only
    // overwritten.
    const auto updated = co_await (*lease)->run(
        "update auth.users set raw_user_meta_data = raw_user_meta_data || coalesce($2::jsonb, '{}'), "
        "email = coalesce($3, email), encrypted_password = coalesce($4, encrypted_password), updated_at = now() "
        "where id = $1", db::params(user_id, metadata, email, hash));
    // The account may have been deleted while the password was being hashed, so the affected count
    // is checked again here.
    if (updated.affected() == 0) co_return auth_error(403, "user_not_found", "User from sub claim in JWT does not exist");
    const auto user = co_await (*lease)->run("select auth.user_json($1)::text", db::params(user_id));
    co_return Response::json_text(200, std::string(user.get(0, 0)));
  } catch (const db::Error& e) {
    // 23505 is PostgreSQL's unique violation: the new address already belongs to another account.
    // Leaving this to the constraint avoids a gap between a lookup and the update. Other errors go
    // on to handle.
    if (e.sqlstate() == "23505") {
      co_return auth_error(422, "email_exists", "A user with this email address has already been registered");
    }
    throw;
  }
}

net::awaitable<Response> AuthApi::logout(const Request& request) {
  // A missing scope means global. An unknown value is refused before a connection is taken, so a
  // misspelt scope does not end every session.
  const std::string* scope_param = http::find_param(request.params, "scope");
  const std::string scope = scope_param ? *scope_param : "global";
  if (scope != "global" && scope != "local" && scope != "others") {
    co_return auth_error(400, "validation_failed", "scope must be global, local or others");
  }
  auto lease = co_await admin_.at(request.loop).acquire();
  auto caller = co_await caller_of(request, settings_, *lease, true);
  if (auto* r = std::get_if<Response>(&caller)) co_return *r;
  const auto& [user_id, session_id] = std::get<0>(caller);
  if (!is_uuid(user_id) || !is_uuid(session_id)) co_return Response::empty(204);  // no session of that shape exists
  // local ends the session of this token, others ends all of the user's sessions except it, and
  // global ends them all. Each statement also filters on the user id, so it cannot reach another
  // account's sessions.
  if (scope == "local") {
    co_await lease->run("delete from auth.sessions where id = $1::uuid and user_id = $2::uuid", db::params(session_id, user_id));
  } else if (scope == "others") {
    co_await lease->run("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid", db::params(user_id, session_id));
  } else {
    co_await lease->run("delete from auth.sessions where user_id = $1::uuid", db::params(user_id));
  }
  // The same answer whether or not a row was deleted, so repeating a logout is harmless.
  co_return Response::empty(204);
}

// --- recovery and links ---------------------------------------------------------------------------

net::awaitable<Response> AuthApi::recover(const Request& request) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const std::string* email_text = string_field(std::get<json>(parsed), "email");
  // A missing or non-string email is treated like a malformed one.
  const auto email = email_text ? normalize_email(*email_text) : std::nullopt;
  if (!email) co_return invalid_email();
  auto target = redirect_target(request);
  if (auto* r = std::get_if<Response>(&target)) co_return *r;
  const std::string redirect = std::get<std::string>(target);
  // Checked before the account lookup, so this error does not depend on whether the address has an
  // account.
  if (redirect.empty()) co_return auth_error(500, "unexpected_failure", "No recovery address is configured");

  auto lease = co_await admin_.at(request.loop).acquire();
  db::Transaction tx(*lease);
  const auto user = co_await tx.exec("select id from auth.users where email = $1", db::params(*email));
  // Unknown addresses answer the same, so the call does not tell which addresses have accounts.
  if (user.rows() == 1) {
    const std::string token = co_await one_time_token(tx, std::string(user.get(0, 0)), std::string("recovery"), redirect);
    // The token must be stored before the mail with its link goes out.
    co_await tx.commit();
    outbox_.send(*email, "Reimposta la password di Zunta",
                 "Hai chiesto di reimpostare la password del tuo account Zunta.\r\n\r\n"
                 "Apri questo collegamento per sceglierne una nuova (vale una sola volta):\r\n\r\n" +
                     link(token, "recovery") + "\r\n\r\nSe non sei stato tu, ignora questo messaggio.\r\n",
                 "recovery");
  }
  co_return Response::json(200, json::object());
}

namespace {

// The successful result of redeem; a plain string in its place means failure and carries the
// address to send the browser back to.
struct Redeemed {
  std::string user_id;
  std::string redirect_to;
};

// Spends a one-time token: nullopt with the token's redirect (if the token exists) when it is
// unknown, used or expired. Other unused tokens of the same kind for that account end with it.
net::awaitable<std::variant<Redeemed, std::string>> redeem(db::Transaction& tx, std::string token, std::string kind) {
  // The lock makes two uses of one link take turns, so the second finds used_at set. The kind is
  // part of the lookup: a signup token does not pass as a recovery one.
  const auto row = co_await tx.exec(
      "select user_id, redirect_to, used_at is null and expires_at > now() from auth.one_time_tokens "
      "where token_hash = $1 and kind = $2 for update", db::params(crypto::sha256_hex(token), kind));
  if (row.rows() == 0) co_return std::string();
  // The token exists but is spent or expired. Its stored address is returned so the error reaches
  // the page that asked for the link; an unknown token gives an empty string instead.
  if (!row.boolean(0, 2)) co_return std::string(row.get(0, 1));
  Redeemed r{std::string(row.get(0, 0)), std::string(row.get(0, 1))};
  // Marks the redeemed token along with its unused siblings. The caller commits, so the token
  // counts as spent only if the session that follows is stored too.
  co_await tx.exec("update auth.one_time_tokens set used_at = now() where user_id = $1 and kind = $2 and used_at is null", db::params(r.user_id, kind));
  // coalesce keeps the first confirmation time if the address was already confirmed.
  if (kind == "signup") {
    co_await tx.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) where id = $1", db::params(r.user_id));
  }
  co_return r;
}

}  // namespace

net::awaitable<Response> AuthApi::verify_link(const Request& request) {
  const std::string* token = http::find_param(request.params, "token");
  const std::string* type = http::find_param(request.params, "type");
  // Only these two kinds can be redeemed, and type is later copied into the redirect as it stands,
  // so this check also limits what can appear there.
  if (!token || !type || (*type != "recovery" && *type != "signup") || token->size() > 200) {
    co_return auth_error(400, "validation_failed", "Verify requires a token and a type of recovery or signup");
  }
  auto lease = co_await admin_.at(request.loop).acquire();
  db::Transaction tx(*lease);
  auto outcome = co_await redeem(tx, *token, *type);
  if (auto* back = std::get_if<std::string>(&outcome)) {
    // An unknown token has no stored address, so the default one is used; if that is empty too,
    // the error is answered as JSON.
    const std::string target = back->empty() ? default_redirect() : *back;
    if (target.empty()) co_return auth_error(403, "otp_expired", "Email link is invalid or has expired");
    co_await tx.commit();
    // 303 makes the browser fetch the target with GET. The error travels in the fragment, after
    // the #, which browsers do not send to the server of that page.
    Response r = Response::empty(303);
    r.set("Location", target + "#error=access_denied&error_code=otp_expired&error_description=" +
                          fragment_value("Email link is invalid or has expired"));
    co_return r;
  }
  const Redeemed redeemed = std::get<Redeemed>(outcome);
  // Opening the link signs the user in. The spent token and the new session share one transaction,
  // so a failure between them leaves the link usable.
  const Session s = co_await open_session(tx, redeemed.user_id);
  co_await tx.commit();
  Response r = Response::empty(303);
  // The page receives the same session values as the JSON answers, except for the user document,
  // and reads them from the fragment. type tells it whether this was a recovery or a sign-up.
  r.set("Location", redeemed.redirect_to + "#access_token=" + fragment_value(s.access_token) +
                        "&expires_at=" + std::to_string(s.expires_at) +
                        "&expires_in=" + std::to_string(settings_.access_token_seconds) +
                        "&refresh_token=" + fragment_value(s.refresh_token) + "&token_type=bearer&type=" + *type);
  co_return r;
}

// The JSON counterpart of verify_link: same tokens and same redeem, but the session or the error
// comes back in the body and the stored redirect is ignored.
net::awaitable<Response> AuthApi::verify_otp(const Request& request) {
  auto parsed = body_object(request, static_cast<std::size_t>(settings_.max_json_depth));
  if (auto* r = std::get_if<Response>(&parsed)) co_return *r;
  const json& body = std::get<json>(parsed);
  // Despite its name, the field must hold the raw token from the link, since redeem hashes
  // whatever it receives.
  const std::string* token = string_field(body, "token_hash");
  const std::string* type = string_field(body, "type");
  if (!token || !type || (*type != "recovery" && *type != "signup") || token->size() > 200) {
    co_return auth_error(400, "validation_failed", "Verify requires a token_hash and a type of recovery or signup");
  }
  auto lease = co_await admin_.at(request.loop).acquire();
  db::Transaction tx(*lease);
  auto outcome = co_await redeem(tx, *token, *type);
  // Any string means failure here, whether or not it holds an address. redeem has written nothing
  // in that case, so no commit is needed.
  if (std::holds_alternative<std::string>(outcome)) {
    co_return auth_error(403, "otp_expired", "Email link is invalid or has expired");
  }
  const Session s = co_await open_session(tx, std::get<Redeemed>(outcome).user_id);
  co_await tx.commit();
  co_return Response::json(200, s.to_json(settings_.access_token_seconds));
}

}  // namespace zunta::backend::auth
