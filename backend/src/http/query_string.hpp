// URL handling: splitting a request target and form-decoding its query (the client uses
// URLSearchParams, so '+' is a space), and encoding values we put into addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zunta::backend::http {

using Params = std::vector<std::pair<std::string, std::string>>;

struct Target {
  std::string path;  // percent-decoded
  Params params;     // in order, repeats kept
};

// Nullopt for a malformed percent escape or a path that decodes to control characters.
std::optional<Target> parse_target(std::string_view target);
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);
std::string percent_encode(std::string_view text);

// First value of a parameter, or nullptr.
const std::string* find_param(const Params& params, std::string_view key);

}  // namespace zunta::backend::http
