// HS256 access tokens: the only algorithm we sign with and the only one we accept.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace zunta::backend::jwt {

std::string sign(const nlohmann::json& claims, std::string_view secret);

enum class Failure { malformed, bad_signature, expired, bad_claims };

struct Verified {
  nlohmann::json claims;  // the payload object, with an integer exp in the future
};

// Accepts only a three-part compact token with {"alg":"HS256"}, a matching signature, an integer
// `exp` after `now` and a `role` of anon or authenticated (the roles requests may take).
std::variant<Verified, Failure> verify(std::string_view token, std::string_view secret, std::int64_t now);

const char* describe(Failure failure);

}  // namespace zunta::backend::jwt
