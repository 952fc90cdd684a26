/*
 * Decides on mail addresses, password lengths and redirect targets from text alone, with no shared
 * state. Addresses are trimmed, checked part by part and lower-cased. A redirect target and each
 * allow-list entry go through the same split_url, so both sides are compared in one normal form.
 */
#include "auth/rules.hpp"

#include <algorithm>
#include <cctype>

#include "core/limits.hpp"

namespace zunta::backend::auth {

namespace {

bool atom_char(unsigned char c) {
  // Bytes from 0x80 up pass, so UTF-8 mailbox names are accepted without being decoded. '@' is not
  // in the set, which normalize_email relies on.
  return std::isalnum(c) || std::string_view("!#$%&'*+/=?^_`{|}~.-").find(static_cast<char>(c)) != std::string_view::npos ||
         c >= 0x80;
}

bool domain_label_char(unsigned char c) { return std::isalnum(c) || c == '-' || c >= 0x80; }

struct Origin {
  std::string scheme, authority, path;
};

std::optional<Origin> split_url(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  Origin o;
  o.scheme = std::string(url.substr(0, scheme_end));
  std::transform(o.scheme.begin(), o.scheme.end(), o.scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
  const std::string_view rest = url.substr(scheme_end + 3);
  const auto path_start = rest.find_first_of("/?");
  o.authority = std::string(rest.substr(0, path_start));
  if (o.authority.empty() || o.authority.find('@') != std::string::npos) return std::nullopt;
  std::transform(o.authority.begin(), o.authority.end(), o.authority.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  o.path = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
  if (o.path.front() == '?') o.path = "/" + o.path;
  return o;
}

}  // namespace

std::optional<std::string> normalize_email(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty() || text.size() > limits::kEmailMaxLength) return std::nullopt;
  const auto at = text.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= text.size()) return std::nullopt;
  const std::string_view local = text.substr(0, at);
  const std::string_view domain = text.substr(at + 1);
  if (local.size() > 64 || local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  if (!std::all_of(local.begin(), local.end(), [](char c) { return atom_char(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  // At least two labels, none empty, none starting or ending with a hyphen.
  std::size_t start = 0, labels = 0;
  // The <= matters: after the dot of "example.com." start equals the size, and one more pass finds
  // the empty label and refuses it.
  while (start <= domain.size()) {
    const auto dot = domain.find('.', start);
    const std::string_view label = domain.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return std::nullopt;
    if (!std::all_of(label.begin(), label.end(), [](char c) { return domain_label_char(static_cast<unsigned char>(c)); })) {
      return std::nullopt;
    }
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels < 2) return std::nullopt;
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::size_t password_length(std::string_view password) {
  return static_cast<std::size_t>(std::count_if(password.begin(), password.end(), [](char c) {
    // UTF-8 continuation bytes look like 10xxxxxx and are skipped, so "é" (C3 A9) counts once.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

bool redirect_allowed(std::string_view target, const std::vector<std::string>& allow_list) {
  for (unsigned char c : target) {
    // Browsers read a backslash as a slash, so it could make them see another host than split_url
    // does.
    if (c <= 0x20 || c == 0x7f || c == '#' || c == '\\') return false;
  }
  const auto t = split_url(target);
  if (!t) return false;
  for (const auto& entry : allow_list) {
    const auto a = split_url(entry);
    if (!a || a->scheme != t->scheme || a->authority != t->authority) continue;
    const std::string& base = a->path;
    // An entry without a path has base "/", which admits every path on that authority.
    if (t->path.rfind(base, 0) != 0) continue;
    // "/app" admits "/app", "/app/x" and "/app?x", not "/apple".
    if (base.back() == '/' || t->path.size() == base.size() || t->path[base.size()] == '/' || t->path[base.size()] == '?') {
      return true;
    }
  }
  return false;
}

}  // namespace zunta::backend::auth
