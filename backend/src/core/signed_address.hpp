// Signed file addresses: a path naming the file and a query carrying expiry, size cap, nonce and an
// HMAC over all of them. The signature makes them unforgeable; single use is the database's job
// (the nonce's digest is recorded and consumed there).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zunta::backend::signed_address {

// Project files and brand logos have addresses of their own: one kind's grant never opens the other.
enum class Action { upload, download, brand_upload, brand_download };

struct Grant {
  Action action = Action::download;
  std::string file_id;
  std::int64_t expires = 0;    // seconds since the epoch
  std::int64_t max_bytes = 0;  // upload cap; 0 for downloads
  std::string nonce;
};

// "/object/<action>/<file id>": upload, download, brand-upload, brand-download.
std::string path(Action action, std::string_view file_id);
// "expires=…&max=…&nonce=…&sig=…".
std::string query(const Grant& grant, std::string_view secret);

enum class Failure { malformed, bad_signature, expired };

// The file id comes from the path, the rest from the decoded query parameters.
std::variant<Grant, Failure> verify(Action action, std::string_view file_id,
                                    const std::vector<std::pair<std::string, std::string>>& params,
                                    std::string_view secret, std::int64_t now);

}  // namespace zunta::backend::signed_address
