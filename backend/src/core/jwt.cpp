/*
 * Builds and checks three-part tokens: base64url header, base64url JSON payload and base64url
 * HMAC-SHA256 over the first two joined by a dot. Checking goes from shape to algorithm to
 * signature, and the payload is parsed after the signature has matched. Expiry comes next, then
 * the role and its subject, so the failure returned is the first one met in that order.
 */
#include "core/jwt.hpp"

#include "core/crypto.hpp"

namespace zunta::backend::jwt {

using nlohmann::json;

// dump() throws when a claim holds a string that is not valid UTF-8.
std::string sign(const json& claims, std::string_view secret) {
  static const std::string header = crypto::base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
  std::string input = header + "." + crypto::base64url_encode(claims.dump());
  const std::string mac = crypto::hmac_sha256(secret, input);
  return input + "." + crypto::base64url_encode(mac);
}

std::variant<Verified, Failure> verify(std::string_view token, std::string_view secret, std::int64_t now) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return Failure::malformed;
  const auto second = token.find('.', first + 1);
  // Exactly two dots are accepted: "a.b" and "a.b.c.d" are both malformed.
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return Failure::malformed;
  }
  const auto header_text = crypto::base64url_decode(token.substr(0, first));
  const auto payload_text = crypto::base64url_decode(token.substr(first + 1, second - first - 1));
  const auto signature = crypto::base64url_decode(token.substr(second + 1));
  if (!header_text || !payload_text || !signature) return Failure::malformed;

  const json header = json::parse(*header_text, nullptr, false);
  if (!header.is_object()) return Failure::malformed;
  // The algorithm is fixed here, never taken from the token: "none" or RS256 tricks cannot apply.
  const auto alg = header.find("alg");
  if (alg == header.end() || !alg->is_string() || *alg != "HS256") return Failure::bad_signature;

  // The MAC covers the encoded text as it arrived; dumping the parsed JSON again could change
  // spacing or key order.
  const std::string expected = crypto::hmac_sha256(secret, token.substr(0, second));
  if (!crypto::equal_constant_time(expected, *signature)) return Failure::bad_signature;

  json payload = json::parse(*payload_text, nullptr, false);
  if (!payload.is_object()) return Failure::malformed;
  const auto exp = payload.find("exp");
  if (exp == payload.end() || !exp->is_number_integer()) return Failure::bad_claims;
  // A token whose exp equals `now` has already expired.
  if (exp->get<std::int64_t>() <= now) return Failure::expired;
  const auto role = payload.find("role");
  if (role == payload.end() || !role->is_string() || (*role != "authenticated" && *role != "anon")) {
    return Failure::bad_claims;
  }
  // A signed-in role must name its user; an anon token may go without `sub`.
  if (*role == "authenticated") {
    const auto sub = payload.find("sub");
    if (sub == payload.end() || !sub->is_string() || sub->get_ref<const std::string&>().empty()) {
      return Failure::bad_claims;
    }
  }
  return Verified{std::move(payload)};
}

const char* describe(Failure failure) {
  switch (failure) {
    case Failure::expired: return "JWT expired";
    case Failure::bad_signature: return "JWT signature does not match";
    case Failure::bad_claims: return "JWT claims are not acceptable";
    case Failure::malformed: break;
  }
  return "JWT is malformed";
}

}  // namespace zunta::backend::jwt
