// Account rules without I/O: address shape, password length, redirect allow-list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zunta::backend::auth {

// Trimmed and lower-cased when it looks like one mailbox address; nullopt otherwise.
std::optional<std::string> normalize_email(std::string_view text);

// Characters (UTF-8 code points), as the accounts' minimum length counts them.
std::size_t password_length(std::string_view password);

// Whether a redirect target is one of the allowed addresses or below one: same scheme, host and
// port, and a path under the allowed one. Targets with a fragment, spaces or control characters
// are refused (the session travels in the fragment we append).
bool redirect_allowed(std::string_view target, const std::vector<std::string>& allow_list);

}  // namespace zunta::backend::auth
