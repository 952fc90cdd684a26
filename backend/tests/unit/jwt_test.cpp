#include "core/jwt.hpp"

#include <gtest/gtest.h>

#include "core/crypto.hpp"

namespace zunta::backend {
namespace {

using nlohmann::json;

const std::string kSecret = "a-secret-of-at-least-thirty-two-characters";
constexpr std::int64_t kNow = 1'800'000'000;

json user_claims() {
  return {{"sub", "00000000-0000-4000-8000-000000000001"}, {"role", "authenticated"}, {"exp", kNow + 60}};
}

std::string b64(const std::string& s) { return crypto::base64url_encode(s); }

// A token with any header and payload text, signed properly with the secret.
std::string token_with(const std::string& header, const std::string& payload, const std::string& secret = kSecret) {
  const std::string input = b64(header) + "." + b64(payload);
  return input + "." + b64(crypto::hmac_sha256(secret, input));
}

TEST(Jwt, SignedTokensVerifyToTheirClaims) {
  const auto verified = jwt::verify(jwt::sign(user_claims(), kSecret), kSecret, kNow);
  ASSERT_TRUE(std::holds_alternative<jwt::Verified>(verified));
  EXPECT_EQ(std::get<jwt::Verified>(verified).claims, user_claims());
  const json anon = {{"role", "anon"}, {"exp", kNow + 1}};
  EXPECT_TRUE(std::holds_alternative<jwt::Verified>(jwt::verify(jwt::sign(anon, kSecret), kSecret, kNow)));
}

TEST(Jwt, RefusesWhatWasNotSignedByUsForThisTime) {
  const std::string good = jwt::sign(user_claims(), kSecret);
  std::string tampered = good;
  const auto dot = tampered.find('.');
  tampered = tampered.substr(0, dot + 1) + b64(json{{"sub", "x"}, {"role", "authenticated"}, {"exp", kNow + 60}}.dump()) +
             tampered.substr(tampered.rfind('.'));
  const auto with = [](json c, const char* key, json value) {
    if (value.is_null()) c.erase(key); else c[key] = value;
    return c.dump();
  };
  const std::string header = R"({"alg":"HS256","typ":"JWT"})";
  const struct {
    const char* name;
    std::string token;
    jwt::Failure failure;
  } cases[] = {
      {"another secret", jwt::sign(user_claims(), "another-secret-of-at-least-thirty-two"), jwt::Failure::bad_signature},
      {"a changed payload", tampered, jwt::Failure::bad_signature},
      {"alg none", b64(R"({"alg":"none"})") + "." + b64(user_claims().dump()) + ".", jwt::Failure::bad_signature},
      {"alg HS512", token_with(R"({"alg":"HS512"})", user_claims().dump()), jwt::Failure::bad_signature},
      {"expiring now", token_with(header, with(user_claims(), "exp", kNow)), jwt::Failure::expired},
      {"expired", token_with(header, with(user_claims(), "exp", kNow - 1)), jwt::Failure::expired},
      {"no expiry", token_with(header, with(user_claims(), "exp", nullptr)), jwt::Failure::bad_claims},
      {"a text expiry", token_with(header, with(user_claims(), "exp", "9999999999")), jwt::Failure::bad_claims},
      {"a fractional expiry", token_with(header, with(user_claims(), "exp", 1.9e9)), jwt::Failure::bad_claims},
      {"a role requests may not take", token_with(header, with(user_claims(), "role", "postgres")), jwt::Failure::bad_claims},
      {"the service role", token_with(header, with(user_claims(), "role", "service_role")), jwt::Failure::bad_claims},
      {"no role", token_with(header, with(user_claims(), "role", nullptr)), jwt::Failure::bad_claims},
      {"a user without subject", token_with(header, with(user_claims(), "sub", nullptr)), jwt::Failure::bad_claims},
      {"two parts", good.substr(0, good.rfind('.')), jwt::Failure::malformed},
      {"four parts", good + ".x", jwt::Failure::malformed},
      {"padding", good + "=", jwt::Failure::malformed},
      {"a payload that is not an object", token_with(header, "[1]"), jwt::Failure::malformed},
      {"a header that is not JSON", token_with("nope", user_claims().dump()), jwt::Failure::malformed},
      {"nothing", "", jwt::Failure::malformed},
  };
  for (const auto& c : cases) {
    const auto result = jwt::verify(c.token, kSecret, kNow);
    ASSERT_TRUE(std::holds_alternative<jwt::Failure>(result)) << c.name;
    EXPECT_EQ(std::get<jwt::Failure>(result), c.failure) << c.name;
  }
}

TEST(Base64Url, RoundTripsEveryTailLengthAndRefusesOtherSpellings) {
  for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xff\xfe\xfd"}) {
    const auto back = crypto::base64url_decode(crypto::base64url_encode(s));
    ASSERT_TRUE(back.has_value()) << s;
    EXPECT_EQ(*back, s);
  }
  EXPECT_EQ(crypto::base64url_encode("\xfb\xff"), "-_8");
  for (const char* bad : {"Zg=", "Z", "Zh", "a+b/", "ab cd"}) {
    EXPECT_FALSE(crypto::base64url_decode(bad).has_value()) << bad;  // "Zh" has stray low bits
  }
}

}  // namespace
}  // namespace zunta::backend
