// Shape checks for identifiers that reach file paths or SQL parameters.
#pragma once

#include <string_view>

namespace zunta::backend {

// Canonical lower- or upper-case 8-4-4-4-12 hexadecimal UUID text.
inline bool is_uuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace zunta::backend
