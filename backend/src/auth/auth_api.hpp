// /auth/v1: accounts, sessions with rotating refresh tokens, recovery and confirmation links
// through the outbox. Answers follow the GoTrue wire protocol that supabase-js speaks.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "auth/outbox.hpp"
#include "core/settings.hpp"
#include "db/db.hpp"
#include "http/message.hpp"

namespace zunta::backend::auth {

class AuthApi {
 public:
  AuthApi(const Settings& settings, db::Pools& admin, boost::asio::any_io_executor blocking, std::string public_url);

  // `path` is what follows /auth/v1.
  boost::asio::awaitable<http::Response> handle(const http::Request& request, std::string_view path);
  // The address mail links and the token issuer start with, known once the port is bound.
  void set_public_url(std::string url) { public_url_ = std::move(url); }

 private:
  struct Session;

  boost::asio::awaitable<http::Response> route(const http::Request& request, std::string_view path);
  boost::asio::awaitable<http::Response> signup(const http::Request& request);
  boost::asio::awaitable<http::Response> token(const http::Request& request);
  boost::asio::awaitable<http::Response> password_grant(const http::Request& request);
  boost::asio::awaitable<http::Response> refresh_grant(const http::Request& request);
  boost::asio::awaitable<http::Response> get_user(const http::Request& request);
  boost::asio::awaitable<http::Response> update_user(const http::Request& request);
  boost::asio::awaitable<http::Response> logout(const http::Request& request);
  boost::asio::awaitable<http::Response> recover(const http::Request& request);
  boost::asio::awaitable<http::Response> verify_link(const http::Request& request);
  boost::asio::awaitable<http::Response> verify_otp(const http::Request& request);

  boost::asio::awaitable<Session> open_session(db::Transaction& tx, std::string user_id);
  // A refresh token (rotated from `parent`, if any) and an access token for an existing session.
  boost::asio::awaitable<Session> mint(db::Transaction& tx, std::string session_id, std::string user_id, db::Param parent);
  std::string issue_access_token(const nlohmann::json& user, const std::string& session_id, std::int64_t now);
  // Records a single-use link token of `kind` ("signup" or "recovery") and answers the token.
  // Callers pass values of the parameters' own types: GCC 12 mishandles converted arguments here.
  boost::asio::awaitable<std::string> one_time_token(db::Transaction& tx, std::string user_id, std::string kind,
                                                     std::string redirect);
  std::string default_redirect() const;
  // The request's redirect_to if allowed, the default without one, or the refusal to answer.
  std::variant<std::string, http::Response> redirect_target(const http::Request& request) const;
  std::string link(const std::string& token, const char* type) const;

  const Settings& settings_;
  db::Pools& admin_;
  boost::asio::any_io_executor blocking_;
  Outbox outbox_;
  std::string public_url_;
};

}  // namespace zunta::backend::auth
