#pragma once
// The request checks of the relay, as plain functions over a request's parts. Headers come as
// (name, value) pairs in arrival order, names lower-cased.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp_relay/messages.hpp"
#include "mcp_relay/relay_state.hpp"

namespace zunta::relay {

// Bytes 32 to 126 and tab only.
bool visible_ascii(std::string_view text);
bool valid_utf8(std::string_view text);

// Exactly one `host`, naming 127.0.0.1, localhost or [::1] with the relay's port.
bool relay_host_header(const HeaderPairs& headers, std::uint16_t port);

// The token of exactly one well-formed "Bearer <token>" authorization header.
std::optional<std::string> relay_bearer_token(const HeaderPairs& headers);

// SHA-256 of the token compared with every stored digest, all of them, whichever matches.
bool relay_token_allowed(RelayShared& relay, std::string_view token);
Digest sha256(std::string_view bytes);
bool digest_listed(const Digest& digest, const std::vector<Digest>& digests);

// 64 hexadecimal characters, either case.
std::optional<Digest> relay_parse_token_digest(std::string_view text);

// The origin form "/mcp" or an absolute form whose path and query are "/mcp".
bool relay_target_is_mcp(std::string_view target);

// How the body is framed, read from the `content-length` and `transfer-encoding` values as they
// came: a length (digits with one optional leading "+", no overflow; further lengths must read the
// same), chunked (the only coding named), or nothing. Both framings at once, lengths that disagree
// or any other coding are invalid: the relay frames bodies itself and guesses at none of these.
struct BodyFraming {
  enum class Kind { none, length, chunked, invalid } kind = Kind::none;
  std::uint64_t bytes = 0;  // for `length`
};
BodyFraming relay_body_framing(const HeaderPairs& headers);

// The headers the page may see, grouped by name in order of first appearance, at most 64 pairs.
HeaderPairs relay_forward_headers(const HeaderPairs& headers);

}  // namespace zunta::relay
