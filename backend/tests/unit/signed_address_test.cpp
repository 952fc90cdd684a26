#include "core/signed_address.hpp"

#include <gtest/gtest.h>

#include "http/query_string.hpp"

namespace zunta::backend {
namespace {

using signed_address::Action;
using signed_address::Failure;

const std::string kSecret = "file-signing-secret-of-32-characters!";
const std::string kFile = "6f1b1b5e-7a3c-4f0e-9a51-2f2d0c6f9e10";
constexpr std::int64_t kNow = 1'800'000'000;

signed_address::Grant grant(Action action = Action::upload) {
  return {action, kFile, kNow + 600, action == Action::upload ? 1024 : 0, "nonce-abc_123"};
}

http::Params params_of(const std::string& query) { return http::parse_target("/x?" + query)->params; }

std::variant<signed_address::Grant, Failure> check(const std::string& query, Action action = Action::upload,
                                                   const std::string& file = kFile, std::int64_t now = kNow) {
  return signed_address::verify(action, file, params_of(query), kSecret, now);
}

TEST(SignedAddress, AnIssuedAddressVerifiesToItsGrant) {
  const auto result = check(signed_address::query(grant(), kSecret) + "&x-amz-extra=1");
  ASSERT_TRUE(std::holds_alternative<signed_address::Grant>(result));
  const auto& g = std::get<signed_address::Grant>(result);
  EXPECT_EQ(g.max_bytes, 1024);
  EXPECT_EQ(g.nonce, "nonce-abc_123");
  EXPECT_EQ(signed_address::path(Action::upload, kFile), "/object/upload/" + kFile);
  EXPECT_EQ(signed_address::path(Action::brand_download, kFile), "/object/brand-download/" + kFile);
}

TEST(SignedAddress, RefusesChangedExpiredAndMalformedAddresses) {
  const std::string good = signed_address::query(grant(), kSecret);
  const auto replace = [&](const std::string& key, const std::string& value) {
    http::Params p = params_of(good);
    std::string out;
    for (auto& [k, v] : p) out += (out.empty() ? "" : "&") + k + "=" + (k == key ? value : v);
    return out;
  };
  const struct {
    const char* name;
    std::string query;
    Action action;
    std::string file;
    std::int64_t now;
    Failure failure;
  } cases[] = {
      {"a later expiry", replace("expires", std::to_string(kNow + 6000)), Action::upload, kFile, kNow, Failure::bad_signature},
      {"a larger cap", replace("max", "999999"), Action::upload, kFile, kNow, Failure::bad_signature},
      {"another nonce", replace("nonce", "other"), Action::upload, kFile, kNow, Failure::bad_signature},
      {"another signature", replace("sig", std::string(64, '0')), Action::upload, kFile, kNow, Failure::bad_signature},
      {"another file", good, Action::upload, "6f1b1b5e-7a3c-4f0e-9a51-2f2d0c6f9e11", kNow, Failure::bad_signature},
      {"an upload address used to download", good, Action::download, kFile, kNow, Failure::bad_signature},
      {"a file's upload address used for a logo", good, Action::brand_upload, kFile, kNow, Failure::bad_signature},
      {"the moment it expires", good, Action::upload, kFile, kNow + 600, Failure::expired},
      {"a file id that is a path", good, Action::upload, "../../etc/passwd", kNow, Failure::malformed},
      {"a missing signature", good.substr(0, good.find("&sig=")), Action::upload, kFile, kNow, Failure::malformed},
      {"a repeated parameter", good + "&max=1", Action::upload, kFile, kNow, Failure::malformed},
      {"a negative expiry", replace("expires", "-5"), Action::upload, kFile, kNow, Failure::malformed},
      {"a nonce with odd characters", replace("nonce", "a%27b"), Action::upload, kFile, kNow, Failure::malformed},
  };
  for (const auto& c : cases) {
    const auto result = check(c.query, c.action, c.file, c.now);
    ASSERT_TRUE(std::holds_alternative<Failure>(result)) << c.name;
    EXPECT_EQ(std::get<Failure>(result), c.failure) << c.name;
  }
}

}  // namespace
}  // namespace zunta::backend
