/*
 * Parses semantic versions and puts them in order of precedence. Parsing cuts the text from the
 * right, first the build part after '+', then the pre-release after '-', and leaves three numbers.
 * The build part is checked but not kept, so versions differing only there compare as equal.
 * Comparison relies on parsing having refused empty pre-release parts and numeric ones with
 * leading zeros.
 */
#include "updater/version.hpp"

#include <charconv>

namespace zunta::updater {

namespace {

bool numeric(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part without leading zeros that fits in 64 bits.
std::optional<std::uint64_t> number(std::string_view s) {
  // "0" is accepted and "01" is not. A value beyond 64 bits makes from_chars report an error,
  // which also gives nullopt.
  if (!numeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Keeps empty parts, so "1..2" gives "1", "" and "2" and the callers can refuse the gap. Empty
// text gives one empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  // Must come before the search for '-', as the build part may contain one: in "1.0.0+a-b" there
  // is no pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.')) {
      if (part.empty()) return std::nullopt;
      for (char c : part) {
        if (!identifier_char(c)) return std::nullopt;
      }
    }
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // Cuts at the first '-', so later ones stay in the pre-release: "1.0.0-x-y" gives "x-y".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  Version v;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  if (!pre.empty()) {
    for (const auto part : split(pre, '.')) {
      if (part.empty()) return std::nullopt;
      for (char c : part) {
        if (!identifier_char(c)) return std::nullopt;
      }
      if (numeric(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
      v.pre.emplace_back(part);
    }
  }
  return v;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (a.pre.empty() && b.pre.empty()) return std::strong_ordering::equal;
  // A release ranks above its own pre-releases: 1.2.0 is greater than 1.2.0-rc.1.
  if (a.pre.empty()) return std::strong_ordering::greater;
  if (b.pre.empty()) return std::strong_ordering::less;
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const auto& x = a.pre[i];
    const auto& y = b.pre[i];
    const bool xn = numeric(x), yn = numeric(y);
    if (xn && yn) {
      // Numeric identifiers compare by value: longer means larger (no leading zeros).
      if (auto c = x.size() <=> y.size(); c != 0) return c;
      if (auto c = x <=> y; c != 0) return c;
    } else if (xn != yn) {
      // A numeric identifier ranks below one with letters or hyphens, so "1" comes before "alpha".
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // With all shared parts equal, the longer list is greater: "rc" comes before "rc.1".
  return a.pre.size() <=> b.pre.size();
}

}  // namespace zunta::updater
