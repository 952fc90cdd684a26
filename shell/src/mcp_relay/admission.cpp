/*
 * Decides, one question at a time, whether a request may pass and which of its parts go on to the
 * page. The functions keep no state between calls; only the token check reads shared state, the
 * digest list in RelayShared. Ambiguous input is refused, not repaired: a second host header, an
 * overflowing number or a list of two codings gives a negative result. Turning such results into
 * HTTP answers and counting them is left to the caller.
 */
#include "mcp_relay/admission.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <limits>
#include <unordered_map>

#include "framework/text.hpp"
#include "mcp_relay/limits.hpp"

namespace zunta::relay {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The only header of that name, or nullopt when there is none or more than one.
std::optional<std::string_view> single(const HeaderPairs& headers, std::string_view name) {
  // A duplicate is treated like a missing header, so a request cannot carry two values and have
  // one of them picked.
  std::optional<std::string_view> found;
  for (const auto& pair : headers) {
    if (pair.first != name) continue;
    if (found) return std::nullopt;
    found = pair.second;
  }
  return found;
}

// Reads 1 to `max_digits` ASCII digits (leading zeros allowed) as an unsigned number.
std::optional<std::uint64_t> decimal(std::string_view text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently. With value
    // 1844674407370955161, digit 5 still fits as the largest 64-bit number, while digit 6 lowers
    // the bound to 1844674407370955160 and is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool token_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(c) || c == '-' || c == '_';
}

// Never forwarded to the page: framing, hop-by-hop, and what would let the page act as the agent's
// browser (cookies, credentials, origin).
constexpr std::array<std::string_view, 13> kNotForwarded = {
    "te",         "host",       "cookie",        "origin",         "expect",            "upgrade",
    "trailer",    "connection", "keep-alive",    "authorization",  "content-length",    "transfer-encoding",
    "proxy-authorization"};

bool forwardable_name(std::string_view name) {
  for (auto skipped : kNotForwarded) {
    if (name == skipped) return false;
  }
  return true;
}

}  // namespace

bool visible_ascii(std::string_view text) {
  for (unsigned char c : text) {
    if ((c < 32 || c > 126) && c != '\t') return false;
  }
  return true;
}

// Walks the text one sequence at a time: the lead byte sets how many bytes follow and narrows the
// range of the second one, which is where overlong forms, surrogates and values past the last code
// point show up. Empty text is valid.
bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t extra = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;   // overlong
      if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;   // overlong
      if (c == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      // Covers stray continuation bytes 80 to BF, the leads C0 and C1 that could only start
      // overlong forms, and F5 upwards.
      return false;
    }
    // Guards the reads of p[1] and beyond. For E2 82 at the end of the text, two bytes remain and
    // extra is 2, so the cut-off sequence is refused.
    if (static_cast<std::size_t>(end - p) <= extra) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i <= extra; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += extra + 1;
  }
  return true;
}

bool relay_host_header(const HeaderPairs& headers, std::uint16_t port) {
  const auto host = single(headers, "host");
  if (!host || !visible_ascii(*host)) return false;
  const std::string value = fw::ascii_lower(*host);
  for (std::string_view prefix : {"127.0.0.1:", "localhost:", "[::1]:"}) {
    // A bare prefix such as "localhost:" is skipped here and ends in false, as does a host with no
    // port at all.
    if (value.size() <= prefix.size() || value.compare(0, prefix.size(), prefix) != 0) continue;
    // Five digits hold any port, and the number is compared before any narrowing, so 70000 cannot
    // wrap round to a real port. "localhost:08080" matches port 8080.
    const auto number = decimal(std::string_view(value).substr(prefix.size()), 5);
    return number && *number == port;
  }
  return false;
}

std::optional<std::string> relay_bearer_token(const HeaderPairs& headers) {
  constexpr std::string_view kScheme = "Bearer ";
  const auto value = single(headers, "authorization");
  if (!value || value->empty() || !visible_ascii(*value)) return std::nullopt;
  // The scheme is matched with exact case and a single space, so "bearer x" is refused; a second
  // space would fail the character check below.
  if (value->substr(0, kScheme.size()) != kScheme) return std::nullopt;
  const std::string_view token = value->substr(kScheme.size());
  if (token.size() < limits::kMinTokenLength || token.size() > limits::kMaxTokenLength) return std::nullopt;
  for (char c : token) {
    if (!token_char(c)) return std::nullopt;
  }
  return std::string(token);
}

Digest sha256(std::string_view bytes) {
  Digest digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
  return digest;
}

bool digest_listed(const Digest& digest, const std::vector<Digest>& digests) {
  // Every entry is compared in full, so the time taken says nothing about which one matched.
  unsigned matched = 0;
  for (const Digest& stored : digests) {
    matched |= static_cast<unsigned>(CRYPTO_memcmp(stored.data(), digest.data(), digest.size()) == 0);
  }
  return matched != 0;
}

bool relay_token_allowed(RelayShared& relay, std::string_view token) {
  const Digest digest = sha256(token);  // before the lock: it is held only for the comparisons
  const auto digests = relay.token_digests.read();
  // If the read yields no list, the token is refused. An empty list also matches nothing.
  return digests && digest_listed(digest, **digests);
}

std::optional<Digest> relay_parse_token_digest(std::string_view text) {
  // Two characters for each digest byte; fixing the length first keeps the indexing below in
  // range.
  if (text.size() != 2 * Digest().size()) return std::nullopt;
  Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = fw::hex_value(text[2 * i]);
    const int low = fw::hex_value(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first character is the high half: "4f" gives 4 << 4 | 15, which is 79.
    digest[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return digest;
}

bool relay_target_is_mcp(std::string_view target) {
  constexpr std::string_view kPath = "/mcp";
  // The whole target is compared, so "/mcp/" and "/mcp?x=1" are both refused.
  if (!target.empty() && target.front() == '/') return target == kPath;
  // Absolute form: scheme "://" authority, then the path and query.
  const auto scheme_end = target.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return false;
  const std::string_view rest = target.substr(scheme_end + 3);
  const auto path = rest.find_first_of("/?#");
  if (path == std::string_view::npos || path == 0) return false;
  return rest.substr(path) == kPath;
}

BodyFraming relay_body_framing(const HeaderPairs& headers) {
  constexpr BodyFraming kInvalid{BodyFraming::Kind::invalid};
  std::optional<std::uint64_t> length;
  std::vector<std::string_view> codings;
  bool transfer_encoding = false;
  for (const auto& pair : headers) {
    if (pair.first == "content-length") {
      std::string_view text = pair.second;
      if (!visible_ascii(text)) return kInvalid;
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      // The digit limit is effectively off, so leading zeros are accepted at any length and only
      // the overflow test bounds the value.
      const auto bytes = decimal(text, std::numeric_limits<std::size_t>::max());
      // Repeats are compared as numbers: "5" and "+05" agree, "5" and "6" make the framing
      // invalid.
      if (!bytes || (length && *length != *bytes)) return kInvalid;
      length = bytes;
    } else if (pair.first == "transfer-encoding") {
      transfer_encoding = true;
      std::string_view rest = pair.second;
      for (;;) {
        const auto comma = rest.find(',');
        // Without a comma, substr takes the whole remainder. Empty items are kept, so "chunked,"
        // yields two codings and is refused below.
        codings.push_back(fw::trim_blanks(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
  }
  if (transfer_encoding) {
    // Each transfer-encoding header adds at least one item, and the size test comes before
    // front(), so front() always has an element. Two headers that both say "chunked" are refused
    // too.
    if (length || codings.size() != 1 || fw::ascii_lower(codings.front()) != "chunked") return kInvalid;
    return {BodyFraming::Kind::chunked};
  }
  if (length) return {BodyFraming::Kind::length, *length};
  return {};
}

HeaderPairs relay_forward_headers(const HeaderPairs& headers) {
  // The header map's own order: names by first appearance, each name's values together.
  std::vector<std::pair<std::string_view, std::vector<std::string_view>>> groups;
  // Both the index keys and the groups are views into the caller's headers, which must stay
  // unchanged until the copies below are made.
  std::unordered_map<std::string_view, std::size_t> index;
  for (const auto& pair : headers) {
    const auto found = index.find(pair.first);
    if (found == index.end()) {
      index.emplace(pair.first, groups.size());
      groups.push_back({pair.first, {pair.second}});
    } else {
      groups[found->second].second.push_back(pair.second);
    }
  }
  HeaderPairs forwarded;
  for (const auto& group : groups) {
    if (!forwardable_name(group.first)) continue;
    for (std::string_view value : group.second) {
      if (!visible_ascii(value)) continue;
      // The limit counts pairs, not names, so a name with many values can be cut off partway.
      // Values dropped as unprintable do not count. Without a cut, a:1, b:2, a:3 comes out as a:1,
      // a:3, b:2.
      if (forwarded.size() == limits::kMaxForwardedHeaders) return forwarded;
      forwarded.emplace_back(std::string(group.first), std::string(value));
    }
  }
  return forwarded;
}

}  // namespace zunta::relay
