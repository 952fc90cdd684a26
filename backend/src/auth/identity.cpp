/*
 * Turns a request's Authorization header into the identity its database work runs as.
 * request_identity passes the bearer text to token_identity, which answers anon or verifies a JWT
 * and copies out its role, claims and expiry. A verification failure comes back as the variant's
 * other alternative. Nothing is kept between calls, and the caller supplies the clock.
 */
#include "auth/identity.hpp"

#include <chrono>

#include "core/crypto.hpp"

namespace zunta::backend::auth {

std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string_view bearer_token(const http::Request& request) {
  std::string_view value = request.header("authorization");
  if (value.size() < 7) return {};
  const std::string_view scheme = value.substr(0, 7);
  // Any other scheme or spelling, such as "Basic " or "BEARER ", yields an empty view, which
  // token_identity treats as anon.
  if (scheme != "Bearer " && scheme != "bearer ") return {};
  value.remove_prefix(7);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value;
}

db::Identity anonymous_identity() { return {"anon", R"({"role":"anon"})", std::nullopt}; }

std::variant<TokenIdentity, jwt::Failure> token_identity(std::string_view token, const Settings& settings,
                                                         std::int64_t now) {
  if (token.empty() || crypto::equal_constant_time(token, settings.publishable_key)) {
    return TokenIdentity{anonymous_identity(), std::nullopt};
  }
  auto verified = jwt::verify(token, settings.jwt_secret, now);
  if (auto* failure = std::get_if<jwt::Failure>(&verified)) return *failure;
  auto& claims = std::get<jwt::Verified>(verified).claims;
  TokenIdentity out;
  // at() throws on a missing claim, so the payload must carry role and exp, and sub when the role
  // is authenticated. Other roles leave user_id unset even if sub is present.
  out.identity.role = claims.at("role").get<std::string>();
  out.identity.claims = claims.dump();
  if (out.identity.role == "authenticated") out.identity.user_id = claims.at("sub").get<std::string>();
  out.expires_at = claims.at("exp").get<std::int64_t>();
  return out;
}

std::variant<db::Identity, jwt::Failure> request_identity(const http::Request& request, const Settings& settings,
                                                          std::int64_t now) {
  auto who = token_identity(bearer_token(request), settings, now);
  if (auto* failure = std::get_if<jwt::Failure>(&who)) return *failure;
  return std::move(std::get<TokenIdentity>(who).identity);
}

}  // namespace zunta::backend::auth
