/*
 * Makes and checks file addresses whose query is bound to an action and a file id by an HMAC.
 * Signing and checking share one function that lays out the fields, so both sides hash the same
 * text. Checking rebuilds the grant from the path and query, signs it again and compares. Nothing
 * is stored here, so a valid address passes repeatedly until it expires.
 */
#include "core/signed_address.hpp"

#include <charconv>

#include "core/crypto.hpp"
#include "core/ids.hpp"

namespace zunta::backend::signed_address {

namespace {

const char* action_name(Action action) {
  switch (action) {
    case Action::upload: return "upload";
    case Action::download: return "download";
    case Action::brand_upload: return "brand-upload";
    case Action::brand_download: return "brand-download";
  }
  return "download";
}

// The field order and the newline between fields are part of the signature: changing either breaks
// addresses already handed out. In verify() neither the id nor the nonce can hold a newline, so
// one field cannot run into the next.
std::string signature(const Grant& grant, std::string_view secret) {
  std::string input = action_name(grant.action);
  input += '\n';
  input += grant.file_id;
  input += '\n';
  input += std::to_string(grant.expires);
  input += '\n';
  input += std::to_string(grant.max_bytes);
  input += '\n';
  input += grant.nonce;
  return crypto::hex(crypto::hmac_sha256(secret, input));
}

// Takes a whole non-negative decimal: "12x" and "-1" fail. The largest 64-bit value has 19 digits,
// and from_chars refuses a 19-digit number above it.
bool parse_int(std::string_view text, std::int64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out >= 0;
}

bool is_token(std::string_view s) {
  if (s.empty() || s.size() > 128) return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string path(Action action, std::string_view file_id) {
  return std::string("/object/") + action_name(action) + "/" + std::string(file_id);
}

// Values are not percent-encoded, so the nonce must keep to the characters is_token() accepts.
std::string query(const Grant& grant, std::string_view secret) {
  return "expires=" + std::to_string(grant.expires) + "&max=" + std::to_string(grant.max_bytes) +
         "&nonce=" + grant.nonce + "&sig=" + signature(grant, secret);
}

std::variant<Grant, Failure> verify(Action action, std::string_view file_id,
                                    const std::vector<std::pair<std::string, std::string>>& params,
                                    std::string_view secret, std::int64_t now) {
  if (!is_uuid(file_id)) return Failure::malformed;
  const std::string* expires = nullptr;
  const std::string* max = nullptr;
  const std::string* nonce = nullptr;
  const std::string* sig = nullptr;
  for (const auto& [key, value] : params) {
    // Finds the pointer this key fills; a null slot means the key is not one of the four.
    const std::string** slot = key == "expires" ? &expires
                               : key == "max"   ? &max
                               : key == "nonce" ? &nonce
                               : key == "sig"   ? &sig
                                                : nullptr;
    if (!slot) continue;  // browsers and proxies may add their own parameters
    if (*slot) return Failure::malformed;  // a repeated parameter could differ from the one signed
    *slot = &value;
  }
  if (!expires || !max || !nonce || !sig) return Failure::malformed;
  Grant grant;
  grant.action = action;
  grant.file_id = std::string(file_id);
  if (!parse_int(*expires, grant.expires) || !parse_int(*max, grant.max_bytes) || !is_token(*nonce)) {
    return Failure::malformed;
  }
  grant.nonce = *nonce;
  // The action and file id come from the request path, so a query copied to another file or action
  // gives a different signature.
  if (!crypto::equal_constant_time(signature(grant, secret), *sig)) return Failure::bad_signature;
  // Checked after the signature, so "expired" is answered for an address that was really signed.
  if (grant.expires <= now) return Failure::expired;
  return grant;
}

}  // namespace zunta::backend::signed_address
