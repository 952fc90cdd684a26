// /auth/v1: accounts, sessions with rotating refresh tokens, recovery and confirmation links
// through the outbox. Answers follow the GoTrue wire protocol that supabase-js speaks.
#pragma once

#include <string>
#include <string_view>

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
  std::string issue_access_token(const std::string& user_json, const std::string& session_id, std::int64_t now);
  std::string default_redirect() const;
  std::string link(const std::string& token, const char* type) const;

  const Settings& settings_;
  db::Pools& admin_;
  boost::asio::any_io_executor blocking_;
  Outbox outbox_;
  std::string public_url_;
};

}  // namespace zunta::backend::auth
