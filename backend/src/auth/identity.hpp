// Who a REST, file-service or realtime caller runs as, from its token (for HTTP, the Authorization
// header): no token, or the publishable key itself, is `anon`; anything else must be one of our
// access tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "core/jwt.hpp"
#include "core/settings.hpp"
#include "db/db.hpp"
#include "http/message.hpp"

namespace zunta::backend::auth {

// The identity of requests without a user's token.
db::Identity anonymous_identity();

struct TokenIdentity {
  db::Identity identity;
  std::optional<std::int64_t> expires_at;  // the token's exp; none for anon
};

// The one check of a token, for every front.
std::variant<TokenIdentity, jwt::Failure> token_identity(std::string_view token, const Settings& settings,
                                                         std::int64_t now);

std::variant<db::Identity, jwt::Failure> request_identity(const http::Request& request, const Settings& settings,
                                                          std::int64_t now);

// The bearer token of an Authorization header, or "".
std::string_view bearer_token(const http::Request& request);

std::int64_t unix_now();

}  // namespace zunta::backend::auth
